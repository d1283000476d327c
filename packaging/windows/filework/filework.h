// The setup's work on the file system and the registry, as one small program of its own
// (filework.exe) that the setup and the uninstaller run: which folder a path really is, whether it
// may be Corvessa's, whether Corvessa runs from it, and the install and uninstall jobs.
//
// Words used throughout:
// - installation: a folder F that holds installed-files.txt (the list), uninstall.exe and the
//   program in a folder of its version's. The list records every file a setup wrote there with
//   its size and SHA-256: only a file that is inside F, reached without a link and holding
//   exactly those bytes is the installation's; one with other bytes is the user's and stays. A
//   folder is an installation only where its list is one the setup writes ("format=2", its kind,
//   version and slot), or an earlier setup's as ReadInstallation says.
// - kind: "all" (all users: HKLM, Program Files) or "user" (the current user: HKCU,
//   %LOCALAPPDATA%\Programs). Each kind has one Add/Remove Programs entry (the entry) and one
//   Start menu entry, the link Corvessa.lnk, the setup's only where it holds the bytes the list
//   and the entry record for it.
// - slot: the folder in F of one version (F\1.0.0), written whole before the list names it.
// - update: an install into F where an installation of the same kind already is. An installation
//   is never moved: one job works in one folder, and a setup into another folder than the one
//   the entry names is refused (Windows Installer does not move a product either).
// - payload: the new version as the setup unpacks it: PAYLOAD\program\... and
//   PAYLOAD\uninstall.exe.
// - work folder: F\~corvessa-setup, where a job keeps its journal and its drafts.
// - journal: F\~corvessa-setup\journal.txt, what a job will do (its fields below), written
//   before it changes anything. Its SHA-256 is in the entry's value "Journal" first, so a
//   journal is a job's only where the entry of its kind says so: any other is left alone and
//   named. Whatever step a job is stopped after, the next job in F first finishes it (the list
//   names the journal's slot and version) or undoes it (it does not).
// - held: a file another program has open, sharing nothing; it stops a job before its switch
//   (replacing the list), where nothing has changed yet.
//
// The journal's fields, one "key=value" a line: format=2, kind, version, slot, name, publisher,
// size (KiB); new= and old= lines each record a file ("SHA-256 size name"): the new version's
// files and the older version's that go.
//
// filework.exe takes one command a run (protocol.h declares them, with their words, the
// environment variables that carry their paths, and the exit codes). The jobs hold the setup's
// lock (the mutex that CORVESSA_SETUP_MUTEX names) while they work, so that no second setup
// starts on the folder even if the first one's process was ended.
#pragma once

#include "protocol.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace filework {

// --- Paths

// PATH as the file system names it: absolute, with "\" and long names, without "\\?\" or "\\.\",
// "." or "..", and with links and junctions in the part that exists resolved; "" where PATH is
// not a full path (a relative one, or one with a character that no file name may hold) or its
// drive or network share cannot be reached, and then WHY says why.
std::wstring CanonicalPath(const std::wstring& path, std::wstring* why = nullptr);

// Whether PATH (canonical) is FOLDER or inside it, as the file system tells (the same volume and
// file ID), whatever the spelling of either.
bool IsSameOrInside(const std::wstring& path, const std::wstring& folder);

// Whether A and B are the same existing file or folder; "the same folder" everywhere.
bool SameFile(const std::wstring& a, const std::wstring& b);

// Whether NAME is a path that a list may hold: plain names inside the folder, "\" between them,
// none of them a device (CON, NUL, COM1, CONIN$ ...).
bool IsPlainRelative(const std::wstring& name);

// The folder that /D= names on the setup's COMMAND LINE, as the user wrote it; nothing where
// there is no /D=. NSIS itself takes /D= only unquoted after a blank, last on the line; here it is
// taken in every form that quoting gives (/D="C:\a b", "/D=C:\a b"), everything after the last
// /D= being the folder.
std::optional<std::wstring> GivenFolder(const std::wstring& commandLine);

// --- Ownership

// One file as a list or a journal records it.
struct Record {
    std::wstring name;  // inside the folder
    unsigned long long size = 0;
    std::wstring sha256;  // 64 lower-case hexadecimal digits
};
std::wstring RecordText(const Record& record);
std::optional<Record> ParseRecord(const std::wstring& text);

// An installation as its list says, where the list is one the setup writes.
struct Installation {
    std::wstring kind;  // "all" or "user"
    std::wstring version;
    std::wstring slot;
    std::vector<Record> files;
    // The Start menu entry the setup wrote, its name the link's full path: a link there is the
    // installation's only where it holds these bytes.
    std::optional<Record> link;
    // For one of the current user, whose it is (the account's SID): another user's is refused.
    std::wstring user;
    bool legacy = false;  // a list of an earlier setup, names only (see ReadInstallation)
};

// The SID of the account this program runs as, as text ("S-1-5-21-..."); "" where it cannot be
// read.
std::wstring CurrentUser();

// The access an all-users installation's folder outside Program Files is given, as Program Files
// has it: inheritance cut, Administrators and SYSTEM full control, Users read and execute.
inline constexpr wchar_t kAllUsersFolderAccess[] =
    L"D:PAI(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
std::wstring ListText(const Installation& installation);
std::optional<Installation> ParseList(const std::string& text);

// The installation in FOLDER, as its list says; each of its files is proved when it is used. The
// installation of an earlier setup, whose list records names only (or that kept no list, its
// program at the top of the folder), is taken only where the entry of kind LEGACYKIND names
// FOLDER and FOLDER holds its uninstall.exe and its corvessa.exe: then the names its list gives
// (without a list, PROGRAMNAMES and uninstall.exe), measured now.
std::optional<Installation> ReadInstallation(const std::wstring& folder,
                                             const std::wstring& legacyKind = {},
                                             const std::vector<std::wstring>& programNames = {});

// Whether VERSION A is newer than B ("1.10.0" is newer than "1.9.2").
bool IsNewer(const std::wstring& a, const std::wstring& b);

// --- Folder rules

// What decides whether a folder may be Corvessa's, read from the system by Places().
struct Places {
    std::wstring windows;
    std::vector<std::wstring> programCollections;  // Program Files (both), %LOCALAPPDATA%\Programs
    std::wstring thisKindInstallation;             // the entry's InstallLocation of this kind
    std::wstring otherKindInstallation;            // and of the other kind
    bool allUsers = false;
    size_t longestName = 0;  // the longest path of the program inside the folder
};
Places ReadPlaces(bool allUsers);

// The folder of ALLUSERS' kind's installation where it is another than FOLDER (canonical); "". An
// installation is not moved: a setup into another folder is refused, with ElsewhereRefusal's
// words, until it is removed.
std::wstring InstalledElsewhere(const std::wstring& folder, bool allUsers);
std::wstring ElsewhereRefusal(const std::wstring& installed);

struct FolderCheck {
    std::wstring folder;   // canonical, where the folder may be Corvessa's
    std::wstring refusal;  // else why not, in Italian
};
FolderCheck CheckFolder(const std::wstring& path, const Places& places);

// --- Running copies

// The path of a corvessa.exe that runs from FOLDER (canonical) or from inside it; "?" where one
// runs whose path cannot be read (as another account's), which counts as running there; else "".
std::wstring RunningCopy(const std::wstring& folder);

// --- Jobs

// The Add/Remove Programs entry and the Start menu entry of an installation.
struct Entry {
    bool allUsers = false;
    std::wstring shortcut;  // the .lnk in the Start menu
    std::wstring name, version, publisher;
    DWORD sizeKiB = 0;
};

struct Outcome {
    ExitCode code = kExitDone;
    std::wstring message;    // why, where the job did not run or left files; in Italian
    std::wstring recovered;  // what happened to a job that an earlier run left unfinished
    std::wstring program;    // the corvessa.exe an install put in place
};

// Installs the program in PAYLOAD\program, with PAYLOAD\uninstall.exe, into FOLDER (canonical,
// checked): the installation of ENTRY's kind there is updated; where it is elsewhere, nothing
// changes. A job an earlier run left unfinished is finished or undone first, wherever it is.
Outcome Install(const std::wstring& folder, const std::wstring& payload, const Entry& entry);

// Removes the installation in FOLDER (canonical), with the entries that name it. UNINSTALLER is
// the running uninstaller's path where it runs from the folder: it is left for RemoveWhenEnded.
Outcome Uninstall(const std::wstring& folder, const Entry& entry, const std::wstring& uninstaller);

// Finishes or undoes a job of ENTRY's kind that an earlier run left unfinished in FOLDER, and
// says which ("" if there was none).
Outcome Recover(const std::wstring& folder, const Entry& entry);

// Once the process PROCESS has ended, removes FOLDER\uninstall.exe, the list that names only it,
// and then FOLDER if empty: what an uninstaller that ran from its own folder cannot remove itself.
void RemoveWhenEnded(DWORD process, const std::wstring& folder);

// Windows' consent prompt for PROGRAM run with administrator rights with PARAMETERS; gives its
// exit code once it ends, or ERROR_CANCELLED where it did not start (the user declined).
int RunElevated(const std::wstring& program, const std::wstring& parameters);

}  // namespace filework
