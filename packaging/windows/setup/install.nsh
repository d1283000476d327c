; The setup: whom for and where, from the command line or the pages; then the program unpacked
; into the plug-ins folder and handed to filework.exe's install job.
;
; Silent with /S; /CurrentUser or /AllUsers chooses for whom (without either, /S installs for all
; users where the setup runs with administrator rights, and for the current user elsewhere); /D=
; names the folder, last on the command line. A refusal ends with exit code 2 and nothing changed.

Var InstalledVersion
Var InstalledProgram  ; the corvessa.exe the install job put in place
Var GivenFolder       ; the folder /D= names, as written
Var UserPrograms      ; %LOCALAPPDATA%\Programs

; /D= as the user wrote it, read by filework.exe from the whole command line (filework.h says how).
Function ReadGivenFolder
    System::Call 'kernel32::GetCommandLineW() w.r0'
    !insertmacro GivePath $0
    !insertmacro FileWork ${FILEWORK_COMMAND_GIVEN_FOLDER} ""
    ${If} $FileWorkCode = ${FILEWORK_DONE}
        StrCpy $GivenFolder $Answer
        StrCpy $FolderGiven 1
    ${EndIf}
FunctionEnd

; The kind of installation in $AllUsers: its shell folders and registry, the installation of
; that kind already there, and the folder ($INSTDIR) unless /D= named one. An older setup does not
; replace a newer installation: $NewerInstalled says so, for the caller to refuse (the page whom to
; install for lets the user choose the other kind first).
Function ApplyMode
    ${If} $AllUsers = 1
        SetShellVarContext all
        StrCpy $Kind "all"
    ${Else}
        SetShellVarContext current
        StrCpy $Kind "user"
    ${EndIf}
    ReadRegStr $Installed SHCTX "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $InstalledVersion SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
    ${If} $FolderGiven != 1
        ${If} $Installed != ""
            StrCpy $INSTDIR $Installed
        ${ElseIf} $AllUsers = 1
            StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
        ${Else}
            StrCpy $INSTDIR "$UserPrograms\${PRODUCT}"
        ${EndIf}
    ${EndIf}
    StrCpy $NewerInstalled ""
    ${If} $InstalledVersion != ""
        ${VersionCompare} "$InstalledVersion" "${VERSION}" $0
        ${If} $0 == 1
            StrCpy $NewerInstalled "È già installata una versione più recente di Corvessa ($InstalledVersion) in $Installed.$\r$\nQuesta installazione (${VERSION}) non la modifica."
        ${EndIf}
    ${EndIf}
FunctionEnd

; Says where an installation of the other kind is: this setup leaves it as it is.
Function TellOtherKind
    ${If} $AllUsers = 1
        ReadRegStr $0 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $1 "solo per l'utente attuale"
    ${Else}
        ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        StrCpy $1 "per tutti gli utenti"
    ${EndIf}
    ${If} $0 != ""
        MessageBox MB_OK|MB_ICONINFORMATION "Corvessa è installato anche $1, in $0.$\r$\nQuesta installazione non lo modifica." /SD IDOK
    ${EndIf}
FunctionEnd

Function .onInit
    SetRegView 64
    !insertmacro OneAtATime
    !insertmacro UnpackFileWork
    SetShellVarContext current
    StrCpy $UserPrograms "$LOCALAPPDATA\Programs"
    Call ReadGivenFolder
    ; $INSTDIR takes the folder as the file system names it ("/" as "\", no "\\?\", long names):
    ; NSIS drops from $INSTDIR what its own rules do not allow. One that is no full path is refused
    ; when silent; on the folder page, the user sees what is left of it.
    ${If} $FolderGiven == 1
        !insertmacro GivePath $GivenFolder
        !insertmacro FileWork ${FILEWORK_COMMAND_CANONICAL} ""
        ${If} $Answer != ""
            StrCpy $INSTDIR $Answer
        ${ElseIf} ${Silent}
            ${If} $Note == ""
                !insertmacro FileWork ${FILEWORK_COMMAND_CHECK} "user ${LONGEST_NAME}"
            ${EndIf}
            !insertmacro Refuse $Note
        ${Else}
            StrCpy $INSTDIR $GivenFolder
        ${EndIf}
    ${EndIf}
    ${GetParameters} $R0
    ClearErrors
    ${GetOptions} $R0 "/AllUsers" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 1
    ${EndIf}
    ClearErrors
    ${GetOptions} $R0 "/CurrentUser" $R1
    ${IfNot} ${Errors}
        StrCpy $AllUsers 0
    ${EndIf}
    !insertmacro IsAdministrator
    ${If} $AllUsers != ""
    ${OrIf} ${Silent}
        StrCpy $ModeGiven 1
        ${If} $AllUsers == ""
            ${If} $0 == "Admin"
                StrCpy $AllUsers 1
            ${Else}
                StrCpy $AllUsers 0
            ${EndIf}
        ${EndIf}
        ${If} $AllUsers = 1
        ${AndIf} $0 != "Admin"
            !insertmacro Refuse "Per installare Corvessa per tutti gli utenti servono i diritti di amministratore."
        ${EndIf}
        Call ApplyMode
        ${If} $NewerInstalled != ""
            !insertmacro Refuse $NewerInstalled
        ${EndIf}
        Call TellOtherKind
    ${Else}
        ; What the page whom to install for offers first: the installation already there, else
        ; what the user's rights allow without asking.
        ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
        ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
        ${If} $1 != ""
            StrCpy $AllUsers 0
        ${ElseIf} $2 != ""
        ${OrIf} $0 == "Admin"
            StrCpy $AllUsers 1
        ${Else}
            StrCpy $AllUsers 0
        ${EndIf}
        Call ApplyMode
    ${EndIf}
    ; Silent, the folder is refused here, before anything is written.
    ${If} ${Silent}
        Call CheckFolder
        ${If} $FolderRefusal != ""
            !insertmacro Refuse $FolderRefusal
        ${EndIf}
    ${EndIf}
    Call WaitUntilNotRunning
FunctionEnd

; The shell, asked to open the program, starts it as the user even where the setup runs with
; administrator rights. Its path is the one the install job answered, made of the folder as the
; file system names it: nothing read back from the registry goes onto the command line.
Function StartProgram
    ${If} $InstalledProgram != ""
        Exec '"$WINDIR\explorer.exe" "$InstalledProgram"'
    ${EndIf}
FunctionEnd

!macro UnpackFile path folder source
    SetOutPath "$PLUGINSDIR\payload\program\${folder}"
    File "${source}"
!macroend

Section "Corvessa"
    Call CheckFolder
    ${If} $FolderRefusal != ""
        !insertmacro Refuse $FolderRefusal
    ${EndIf}
    ; It may have been started while the pages were shown.
    Call WaitUntilNotRunning

    ; The new version, unpacked where nothing of the installation is.
    DetailPrint "Preparazione dei file"
    !insertmacro ForEachShippedFile UnpackFile
    SetOutPath "$PLUGINSDIR"
    WriteUninstaller "$PLUGINSDIR\payload\uninstall.exe"

    DetailPrint "Installazione in $INSTDIR"
    !insertmacro GiveVariable PAYLOAD "$PLUGINSDIR\payload"
    !insertmacro GiveVariable SHORTCUT "$SMPROGRAMS\${PRODUCT}.lnk"
    retry:
        !insertmacro GivePath $INSTDIR
        !insertmacro FileWork ${FILEWORK_COMMAND_INSTALL} '$Kind "${VERSION}" "${PUBLISHER}" ${ESTIMATED_SIZE}'
        ${If} $Note != ""
            DetailPrint $Note
        ${EndIf}
        StrCpy $InstalledProgram $Third
        ${If} $FileWorkCode = ${FILEWORK_HELD}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "$Answer$\r$\n$\r$\nChiudere quel programma e riprovare, oppure annullare per lasciare l'installazione presente com'è." \
                /SD IDCANCEL IDRETRY retry
            SetErrorLevel ${EXIT_REFUSED}
            Quit
        ${ElseIf} $FileWorkCode = ${FILEWORK_INCOMPLETE}
            DetailPrint $Answer
            MessageBox MB_OK|MB_ICONEXCLAMATION $Answer /SD IDOK
            SetErrorLevel ${EXIT_INCOMPLETE}
        ${ElseIf} $FileWorkCode <> ${FILEWORK_DONE}
            ${If} $Answer == ""
                StrCpy $Answer "Non è stato possibile installare Corvessa in $INSTDIR."
            ${EndIf}
            !insertmacro Refuse $Answer
        ${EndIf}
SectionEnd
