// The setup's work on the file system and the registry, as one small program of its own
// (filework.exe) that the setup and the uninstaller run: which folder a path really is, whether it
// may be Corvessa's, whether Corvessa runs from it, and the install and uninstall jobs.
//
// An installation in a folder F holds uninstall.exe, installed-files.txt (every file a setup
// wrote there, one relative path a line) and the program itself in a folder of its own version
// (F\1.0.0). An update writes the new version's folder whole beside the old one, then switches
// to it by replacing installed-files.txt in one step; the Add/Remove Programs entry and the Start
// menu entry follow, and the old version goes last. While a job runs, F\~corvessa-setup\journal.txt
// names it: whatever step a job is stopped after, the next job in F first finishes it (the list
// names the new version) or undoes it (it does not), so the entries always name a whole version.
//
// Deletions are literal and stay inside the folder: a name is one file, never a pattern, and a
// name that leads through a link, or to a file that is not where its name says, is left alone.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace filework {

// --- Paths

// PATH as the file system names it: absolute, with "\" and long names, without "\\?\" or "\\.\",
// "." or "..", and with links and junctions in the part that exists resolved; "" where PATH is
// not a full path (a relative one, or one with a character that no file name may hold).
std::wstring CanonicalPath(const std::wstring& path);

// Whether PATH (canonical) is FOLDER or inside it, as the file system tells (the same volume and
// file ID), whatever the spelling of either.
bool IsSameOrInside(const std::wstring& path, const std::wstring& folder);

// Whether A and B are the same existing file or folder.
bool SameFile(const std::wstring& a, const std::wstring& b);

// --- Folder rules

// What decides whether a folder may be Corvessa's, read from the system by Places().
struct Places {
    std::wstring windows;
    std::vector<std::wstring> programCollections;  // Program Files (both), %LOCALAPPDATA%\Programs
    std::wstring thisKindInstallation;             // the entry's InstallLocation of this kind
    std::wstring otherKindInstallation;            // and of the other kind
    bool allUsers = false;
};
Places ReadPlaces(bool allUsers);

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
    enum Code { Done = 0, Refused = 2, Held = 3 };
    Code code = Done;
    std::wstring message;    // why, where the job did not run; in Italian
    std::wstring recovered;  // what happened to a job that an earlier run left unfinished
};

// Installs the program in PAYLOAD\program, with PAYLOAD\uninstall.exe, into FOLDER (canonical,
// checked): the installation of ENTRY's kind there is updated, one elsewhere is moved here.
Outcome Install(const std::wstring& folder, const std::wstring& payload, const Entry& entry);

// Removes the installation in FOLDER (canonical), with the entries that name it. UNINSTALLER is
// the running uninstaller's path where it runs from the folder: it is left for RemoveWhenEnded.
Outcome Uninstall(const std::wstring& folder, const Entry& entry, const std::wstring& uninstaller);

// Finishes or undoes a job that an earlier run left unfinished in FOLDER, and says which ("" if
// there was none).
Outcome Recover(const std::wstring& folder);

// Once the process PROCESS has ended, removes FOLDER\uninstall.exe and then FOLDER if empty: what
// an uninstaller that ran from its own folder cannot remove itself.
void RemoveWhenEnded(DWORD process, const std::wstring& folder);

// Windows' consent prompt for PROGRAM run with administrator rights with PARAMETERS; gives its
// exit code once it ends, or ERROR_CANCELLED where it did not start (the user declined).
int RunElevated(const std::wstring& program, const std::wstring& parameters);

}  // namespace filework
