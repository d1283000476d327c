; The uninstaller: the installation its folder holds, found by the entry that names the folder,
; handed to filework.exe's uninstall job. Run from its own folder (_?=, as the entry's commands
; run it), whoever started it waits for it and gets its exit code.

Function un.onInit
    SetRegView 64
    !insertmacro OneAtATime
    !insertmacro UnpackFileWork
    !insertmacro GivePath $INSTDIR
    !insertmacro FileWork ${FILEWORK_COMMAND_CANONICAL} ""
    ${If} $Answer != ""
        StrCpy $INSTDIR $Answer
    ${EndIf}
    ; The kind of installation is the one whose entry names this folder.
    !insertmacro GivePath $INSTDIR
    !insertmacro FileWork ${FILEWORK_COMMAND_WHOSE} ""
    ${If} $Answer == "all"
        SetShellVarContext all
        StrCpy $Kind "all"
        !insertmacro IsAdministrator
        ${If} $0 != "Admin"
            ${If} ${Silent}
                !insertmacro Refuse "Per rimuovere Corvessa installato per tutti gli utenti servono i diritti di amministratore."
            ${EndIf}
            Push "_?=$INSTDIR"
            Call un.RunElevated
            !insertmacro Refuse "Senza i diritti di amministratore Corvessa installato per tutti gli utenti non può essere rimosso."
        ${EndIf}
    ${Else}
        SetShellVarContext current
        StrCpy $Kind "user"
    ${EndIf}
    Call un.WaitUntilNotRunning
FunctionEnd

Section "Uninstall"
    ; Only what a setup put there, as its list says: a user's own files stay.
    SetOutPath $TEMP
    !insertmacro GiveVariable SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
    !insertmacro GiveVariable PROGRAM $EXEPATH
    retry:
        !insertmacro GivePath $INSTDIR
        !insertmacro FileWork ${FILEWORK_COMMAND_UNINSTALL} $Kind
        ${If} $Note != ""
            DetailPrint $Note
        ${EndIf}
        ${If} $FileWorkCode = ${FILEWORK_HELD}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "$Answer$\r$\n$\r$\nChiudere quel programma e riprovare, oppure annullare per lasciare Corvessa installato com'è." \
                /SD IDCANCEL IDRETRY retry
            SetErrorLevel ${EXIT_REFUSED}
            Quit
        ${ElseIf} $FileWorkCode = ${FILEWORK_INCOMPLETE}
            DetailPrint $Answer
            MessageBox MB_OK|MB_ICONEXCLAMATION $Answer /SD IDOK
            SetErrorLevel ${EXIT_INCOMPLETE}
            ; The last page says so too: the uninstall was not completed.
            Abort
        ${ElseIf} $FileWorkCode <> ${FILEWORK_DONE}
            ${If} $Answer == ""
                StrCpy $Answer "Non è stato possibile rimuovere Corvessa da $INSTDIR."
            ${EndIf}
            !insertmacro Refuse $Answer
        ${EndIf}
    ; Run from its own folder, the uninstaller cannot remove itself: once it has ended, filework.exe
    ; does (only where the uninstall completed and the list names the uninstaller alone).
    ${If} ${FileExists} "$INSTDIR\uninstall.exe"
        System::Call 'kernel32::GetCurrentProcessId() i.r0'
        !insertmacro GivePath $INSTDIR
        Exec '"$PLUGINSDIR\filework.exe" ${FILEWORK_COMMAND_REMOVE_WHEN_ENDED} $0'
    ${EndIf}
SectionEnd
