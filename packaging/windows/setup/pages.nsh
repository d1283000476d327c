; The setup's own pages: whom to install for, and the folder's check when the folder page is left.

Var ModeGiven         ; "1" where the command line or /S chose whom to install for
Var FolderGiven       ; "1" where /D= named the folder
Var ModeMe
Var ModeAll
Var FolderRefusal     ; why $INSTDIR cannot be Corvessa's folder, or ""
Var NewerInstalled    ; why the kind chosen cannot be installed (a newer version is there), or ""

; Sets $INSTDIR to the folder as the file system names it, and $FolderRefusal to why it cannot be
; Corvessa's ("" where it can): it must be a full path to a folder of its own, new, empty or
; holding this kind's installation, and none of Windows' own folders.
Function CheckFolder
    !insertmacro GivePath $INSTDIR
    !insertmacro FileWork ${FILEWORK_COMMAND_CHECK} "$Kind ${LONGEST_NAME}"
    ${If} $FileWorkCode = ${FILEWORK_DONE}
        StrCpy $INSTDIR $Answer
        StrCpy $FolderRefusal ""
    ${ElseIf} $Note != ""
        StrCpy $FolderRefusal $Note
    ${Else}
        StrCpy $FolderRefusal "Non è possibile verificare la cartella $INSTDIR."
    ${EndIf}
FunctionEnd

Function ModePageShow
    ${If} $ModeGiven == 1
        Abort
    ${EndIf}
    !insertmacro MUI_HEADER_TEXT "Per chi installare" "Scegli se installare Corvessa solo per te o per tutti gli utenti di questo computer."
    nsDialogs::Create 1018
    Pop $0
    ${NSD_CreateRadioButton} 0 0 100% 24u "Solo per &me$\r$\nNon servono i diritti di amministratore."
    Pop $ModeMe
    ${NSD_CreateRadioButton} 0 32u 100% 24u "Per &tutti gli utenti$\r$\nServono i diritti di amministratore."
    Pop $ModeAll
    SendMessage $ModeMe ${BM_SETSTYLE} ${BS_AUTORADIOBUTTON}|${BS_MULTILINE} 0
    SendMessage $ModeAll ${BM_SETSTYLE} ${BS_AUTORADIOBUTTON}|${BS_MULTILINE} 0
    ; The installations already there: each kind's setup leaves the other's alone.
    ReadRegStr $1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
    ReadRegStr $2 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    StrCpy $3 ""
    ${If} $1 != ""
        StrCpy $3 "Corvessa è già installato per te in $1.$\r$\n"
    ${EndIf}
    ${If} $2 != ""
        StrCpy $3 "$3Corvessa è già installato per tutti gli utenti in $2."
    ${EndIf}
    ${If} $3 != ""
        ${NSD_CreateLabel} 0 68u 100% 40u $3
        Pop $0
    ${EndIf}
    ${If} $AllUsers = 1
        ${NSD_Check} $ModeAll
    ${Else}
        ${NSD_Check} $ModeMe
    ${EndIf}
    nsDialogs::Show
FunctionEnd

Function ModePageLeave
    ${NSD_GetState} $ModeAll $0
    ${If} $0 = ${BST_CHECKED}
        StrCpy $AllUsers 1
    ${Else}
        StrCpy $AllUsers 0
    ${EndIf}
    !insertmacro IsAdministrator
    ${If} $AllUsers = 1
    ${AndIf} $0 != "Admin"
        ; The setup starts again with the rights for all users, the folder it was given passed on,
        ; and this one ends with its exit code.
        ${If} $FolderGiven == 1
            Push "/AllUsers /D=$INSTDIR"
        ${Else}
            Push "/AllUsers"
        ${EndIf}
        Call RunElevated
        MessageBox MB_OK|MB_ICONEXCLAMATION "Senza i diritti di amministratore Corvessa può essere installato solo per te."
        Abort
    ${EndIf}
    Call ApplyMode
    ${If} $NewerInstalled != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION $NewerInstalled
        Abort
    ${EndIf}
FunctionEnd

Function FolderPageLeave
    Call CheckFolder
    ${If} $FolderRefusal != ""
        MessageBox MB_OK|MB_ICONEXCLAMATION $FolderRefusal
        Abort
    ${EndIf}
FunctionEnd
