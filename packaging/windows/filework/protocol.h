// What the setup's scripts and filework.exe say to each other, declared once: the commands, the
// words each takes, the environment variables that carry paths, the answers' line break and the
// exit codes. packaging/windows/windows.cmake writes the scripts' side of it (protocol.nsh) from
// this file, line by line: keep each entry on a line of its own, as below.
//
// filework.exe COMMAND RESULT WORDS...: the answers go to the file RESULT, one a line, in UTF-16.
// Every path (a folder, the payload, a Start menu entry, a program) comes in an environment
// variable, never on the command line: no path a user gave, nor one read from the registry or
// the disk, can change what the command line says (a quote, a backslash before a quote).
#pragma once

namespace filework {

// filework.exe's exit codes.
enum ExitCode : int {
    kExitDone = 0,
    kExitRefused = 2,       // nothing changed, for the reason answered
    kExitHeld = 3,          // nothing changed: another program holds the file answered open
    kExitRunning = 4,       // Corvessa runs from the folder
    kExitIncomplete = 5,    // the job is done, but the files answered stayed, each with why
    kExitUsage = 64,        // no such command, or not its words: the usage is answered
    kExitCancelled = 1223,  // the consent prompt was declined (ERROR_CANCELLED)
};

// The environment variables that carry paths.
inline constexpr wchar_t kPathVariable[] = L"CORVESSA_PATH";          // filework_env PATH
inline constexpr wchar_t kPayloadVariable[] = L"CORVESSA_PAYLOAD";    // filework_env PAYLOAD
inline constexpr wchar_t kShortcutVariable[] = L"CORVESSA_SHORTCUT";  // filework_env SHORTCUT
inline constexpr wchar_t kProgramVariable[] = L"CORVESSA_PROGRAM";    // filework_env PROGRAM
// The name of the setup's lock, for the jobs to hold while they work.
inline constexpr wchar_t kMutexVariable[] = L"CORVESSA_SETUP_MUTEX";  // filework_env MUTEX

// Where an answer holds more than one line, its lines are parted by this character, which no
// file name may hold; the scripts turn it back into line breaks.
inline constexpr wchar_t kAnswerLineBreak = L'\x1f';

// The commands: the name, the words after RESULT, and what it does with them.
struct Command {
    const wchar_t* name;
    int words;
    const wchar_t* usage;
};
inline constexpr Command kCommands[] = {
    // name             words usage
    {L"given-folder", 0,
     L"given-folder RESULT: the folder /D= names on the setup's command line "
     L"(in CORVESSA_PATH); exit 2 where there is none"},
    {L"canonical", 0,
     L"canonical RESULT: the folder in CORVESSA_PATH as the file system names "
     L"it, or \"\" and why not"},
    {L"check", 2,
     L"check RESULT all|user LONGEST: the same, and why it cannot be Corvessa's for "
     L"that kind (\"\" if it can), LONGEST being the length of the longest path of "
     L"the program in the folder; exit 2 where it cannot"},
    {L"whose", 0,
     L"whose RESULT: \"all\" or \"user\", the kind of the entry that names the "
     L"folder in CORVESSA_PATH, else of the list there; or \"\""},
    {L"running", 0,
     L"running RESULT: the corvessa.exe that runs from the folder in "
     L"CORVESSA_PATH; exit 4 where one runs"},
    {L"install", 4,
     L"install RESULT all|user VERSION PUBLISHER SIZE_KIB: installs CORVESSA_PAYLOAD "
     L"into the folder in CORVESSA_PATH, with the Start menu entry "
     L"CORVESSA_SHORTCUT; answers the message and what became of a job an earlier "
     L"run left unfinished"},
    {L"uninstall", 1,
     L"uninstall RESULT all|user: removes the installation in CORVESSA_PATH, "
     L"with the Start menu entry CORVESSA_SHORTCUT, the running uninstaller "
     L"being CORVESSA_PROGRAM; answers as install does"},
    {L"remove-when-ended", 0,
     L"remove-when-ended PROCESS_ID: the uninstaller that ran from the "
     L"folder in CORVESSA_PATH, once the process PROCESS_ID has ended "
     L"(in the place of RESULT)"},
    {L"elevate", 0,
     L"elevate RESULT: CORVESSA_PROGRAM with administrator rights, given the "
     L"command line in CORVESSA_PATH; exits with its exit code, or 1223 where it "
     L"did not start (the user declined)"},
};

}  // namespace filework
