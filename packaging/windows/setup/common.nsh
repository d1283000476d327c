; What the setup and the uninstaller share: ending with a reason, one at a time, and running
; filework.exe, which each carries in its plug-ins folder.

Var AllUsers          ; "1" for all users, "0" for the current user
Var Kind              ; the same, as filework.exe takes it: "all" or "user"
Var Installed         ; the folder of this kind's installation already there, if any
Var SetupMutex
Var FileWorkCode      ; filework.exe's exit code
Var Answer            ; its first answer
Var Note              ; its second answer
Var Third             ; its third answer

; The setup's and the uninstaller's exit codes: 0 done; 1 cancelled by the user; 2 nothing changed
; (refused, or a file that could not be written or replaced); 3 done, but the files named in the
; message stayed (the list and the entry keep them for the next run).
!define EXIT_REFUSED 2
!define EXIT_INCOMPLETE 3

; Ends the setup or the uninstaller with exit code 2, after saying why unless it is silent.
!macro Refuse text
    MessageBox MB_OK|MB_ICONSTOP "${text}" /SD IDOK
    SetErrorLevel ${EXIT_REFUSED}
    Quit
!macroend

; One setup or uninstaller at a time: a second one would race the first for the same files and
; entry. The mutex lasts as long as any process holds it: this one, and filework.exe while it
; works (it takes the name from CORVESSA_SETUP_MUTEX), even where this one has been ended. One
; that is taken is waited for a few seconds, as an uninstaller's helper holds it a moment after
; the uninstaller itself has ended.
!macro OneAtATime
    System::Call 'kernel32::SetEnvironmentVariableW(w "${FILEWORK_ENV_MUTEX}", w "${SETUP_MUTEX}")'
    StrCpy $2 0
    ${Do}
        System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Global\${SETUP_MUTEX}") p.r0 ?e'
        Pop $1
        ${If} $0 P= 0
            System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Local\${SETUP_MUTEX}") p.r0 ?e'
            Pop $1
        ${EndIf}
        ${If} $1 <> 183 ; ERROR_ALREADY_EXISTS
            ${Break}
        ${EndIf}
        System::Call 'kernel32::CloseHandle(p r0)'
        IntOp $2 $2 + 1
        ${If} $2 >= 20
            !insertmacro Refuse "È già in corso un'installazione o una rimozione di Corvessa.$\r$\nAttendere che finisca, poi riprovare."
        ${EndIf}
        Sleep 500
    ${Loop}
    StrCpy $SetupMutex $0
!macroend

!macro IsAdministrator
    UserInfo::GetAccountType
    Pop $0
!macroend

; Puts filework.exe where FileWork runs it. Its date is of no use there, and would be the build
; folder's, not the build's.
!macro UnpackFileWork
    InitPluginsDir
    SetDateSave off
    File "/oname=$PLUGINSDIR\filework.exe" "${FILEWORK}"
    SetDateSave on
!macroend

; A path goes to filework.exe in its environment, never on its command line, so that no quote in
; it (nor a backslash before one) changes what the command line says: a path a user gave, and one
; read from the registry or the disk alike. NAME is one of protocol.h's variables (PATH, PAYLOAD,
; SHORTCUT, PROGRAM).
!macro GiveVariable name value
    ; Through the stack: written into the call's text, a quote in it would end the argument there.
    Push "${value}"
    System::Call 'kernel32::SetEnvironmentVariableW(w "${FILEWORK_ENV_${name}}", w s)'
!macroend
!macro GivePath path
    !insertmacro GiveVariable PATH "${path}"
!macroend

; Runs filework.exe COMMAND WORDS (filework/protocol.h declares them): $FileWorkCode gets its exit
; code (${FILEWORK_REFUSED} where it could not run), $Answer, $Note and $Third its answers, each
; whole, with its line breaks.
!macro FileWork command words
    ClearErrors
    ExecWait '"$PLUGINSDIR\filework.exe" ${command} "$PLUGINSDIR\answer.txt" ${words}' $FileWorkCode
    ${If} ${Errors}
        StrCpy $FileWorkCode ${FILEWORK_REFUSED}
    ${EndIf}
    StrCpy $Answer ""
    StrCpy $Note ""
    StrCpy $Third ""
    ClearErrors
    FileOpen $0 "$PLUGINSDIR\answer.txt" r
    ${IfNot} ${Errors}
        FileReadUTF16LE $0 $Answer
        FileReadUTF16LE $0 $Note
        FileReadUTF16LE $0 $Third
        FileClose $0
        !insertmacro WholeAnswer $Answer
        !insertmacro WholeAnswer $Note
        !insertmacro WholeAnswer $Third
    ${EndIf}
    Delete "$PLUGINSDIR\answer.txt"
!macroend
; One answer as filework.exe meant it: without the end of its line, its own line breaks back.
!macro WholeAnswer answer
    StrCpy $1 ${answer} 2 -2
    ${If} $1 == "$\r$\n"
        StrCpy ${answer} ${answer} -2
    ${EndIf}
    ${WordReplace} ${answer} "${FILEWORK_LINE_BREAK}" "$\r$\n" "+" ${answer}
!macroend

; Waits until Corvessa does not run from $INSTDIR: asks the user to close it or to give up; silent,
; it gives up at once. The text names no button, whose
; labels are in Windows' own language.
!macro WaitUntilNotRunning un
Function ${un}WaitUntilNotRunning
    check:
        !insertmacro GivePath $INSTDIR
        !insertmacro FileWork ${FILEWORK_COMMAND_RUNNING} ""
        ${If} $FileWorkCode = ${FILEWORK_DONE}
            Return
        ${ElseIf} $Answer == "?"
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "Corvessa è in esecuzione, e non è possibile sapere da quale cartella (ad esempio perché l'ha avviato un altro utente).$\r$\n$\r$\nChiudere ogni finestra di Corvessa e riprovare, oppure annullare per uscire senza modificare nulla." \
                /SD IDCANCEL IDRETRY check
        ${Else}
            MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
                "Corvessa è in esecuzione da $Answer.$\r$\n$\r$\nChiudere tutte le sue finestre e riprovare, oppure annullare per uscire senza modificare nulla." \
                /SD IDCANCEL IDRETRY check
        ${EndIf}
        SetErrorLevel ${EXIT_REFUSED}
        Quit
FunctionEnd
!macroend
!insertmacro WaitUntilNotRunning ""
!insertmacro WaitUntilNotRunning "un."

; Starts this program again with administrator rights, through Windows' consent prompt, with the
; command line PARAMETERS, and ends with its exit code. Returns only where it could not start (the
; user declined), holding the setup mutex again.
!macro RunElevated un
Function ${un}RunElevated
    Exch $R0
    System::Call 'kernel32::CloseHandle(p $SetupMutex)'
    HideWindow
    !insertmacro GivePath $R0
    !insertmacro GiveVariable PROGRAM $EXEPATH
    !insertmacro FileWork ${FILEWORK_COMMAND_ELEVATE} ""
    ${If} $FileWorkCode <> ${FILEWORK_CANCELLED}
        SetErrorLevel $FileWorkCode
        Quit
    ${EndIf}
    !insertmacro OneAtATime
    BringToFront
    Pop $R0
FunctionEnd
!macroend
!insertmacro RunElevated ""
!insertmacro RunElevated "un."
