// What the parts of filework.exe share with each other (filework.h is what they do for the
// setup): names, types and the helpers more than one of them uses.
#pragma once

#include "filework.h"

namespace filework {

inline const wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvessa";
inline const wchar_t kAnchorValue[] =
    L"Journal";  // "SHA-256 FOLDER" of the journal of a job at work
// The installation's list as the entry keeps it too: where the list in the folder is gone (a
// user's or a scanner's delete), the installation is still known by it.
inline const wchar_t kListValue[] = L"InstalledFiles";
inline const wchar_t kList[] = L"installed-files.txt";
inline const wchar_t kUninstaller[] = L"uninstall.exe";
inline const wchar_t kWork[] = L"~corvessa-setup";
inline const wchar_t kJournal[] = L"journal.txt";
inline const wchar_t kJournalDraft[] = L"journal.tmp";
inline const wchar_t kProgram[] = L"corvessa.exe";
inline const wchar_t kFormat[] = L"2";
// Every name a job writes into its work folder: anything else there is not the setup's.
inline const wchar_t* const kWorkFiles[] = {kJournal, kJournalDraft, kList, kUninstaller};
// The longest path Windows' own calls take without "\\?\", and a path's longest spelling at all.
inline constexpr size_t kLongestShortPath = MAX_PATH - 1;
inline constexpr DWORD kPathBuffer = 32768;

// A handle of Windows' that closes itself.
struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE h) : value(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : value(other.value) { other.value = INVALID_HANDLE_VALUE; }
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            Close();
            value = other.value;
            other.value = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    ~Handle() { Close(); }
    void Close() {
        if (value != INVALID_HANDLE_VALUE && value != nullptr) {
            CloseHandle(value);
        }
        value = INVALID_HANDLE_VALUE;
    }
    bool Valid() const { return value != INVALID_HANDLE_VALUE && value != nullptr; }
};

// A file or folder as the file system knows it, however a path spells it: its volume and
// file ID, with its attributes and size.
struct Identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    DWORD attributes = 0;
    unsigned long long size = 0;
    bool operator==(const Identity& o) const {
        return volume == o.volume && high == o.high && low == o.low;
    }
};

// Claims: a file that is ours, held until it goes.
enum class Found {
    Ours,     // the file its name says, with the recorded bytes: held
    Missing,  // not there
    Other,    // there, but not ours: a link, a folder, reached through a link, or other bytes
    Failed,   // could not be opened: REASON says why (SHARED where another program holds it)
};

struct Claim {
    Found found = Found::Missing;
    Handle handle;
    std::wstring path;
    std::wstring reason;
    bool shared = false;
};

// Drafts: a file written whole beside the one it replaces, then put in its place in one step.
// A draft is named by its own bytes (a start, their SHA-256, an ending): one that a stop left
// between the two steps is known as the setup's by the next job, which removes it, and no file
// of a user's has such a name by chance, so a draft never lands on one.
struct DraftKind {
    const wchar_t* start;
    const wchar_t* ending;
};
inline constexpr DraftKind kListDraft{L"~installed-files-", L".tmp"};
inline constexpr DraftKind kLinkDraft{L"~corvessa-", L".lnk"};
inline constexpr size_t kDraftDigits = 32;

// What a job will do, as its journal says (filework.h lists the fields).
struct Journal {
    std::wstring kind, version, slot, name, publisher;
    DWORD sizeKiB = 0;
    std::vector<Record> added;    // new=: the new version's files, uninstall.exe among them
    std::vector<Record> removed;  // old=: the older version's files that go
    std::optional<Record> link;   // link=: the older version's Start menu entry, which goes
};

// What FOLDER's work folder holds.
struct Pending {
    enum State {
        None,      // no work folder
        Leftover,  // a work folder of the setup's with no journal: a job that ended or never began
        Job,       // the journal of a job of ours
        Foreign,   // anything else: left alone, WHY says what
    } state = None;
    Journal journal;
    std::wstring why;
};

// --- Text (text.cpp)

bool SameText(const std::wstring& a, const std::wstring& b);
bool StartsWith(const std::wstring& text, const std::wstring& start);
std::string Utf8(const std::wstring& text);
std::vector<std::wstring> Lines(const std::string& text);

// The "key=value" lines of a list or a journal, in order; other lines are not ours and ignored.
std::vector<std::pair<std::wstring, std::wstring>> Fields(const std::string& text);

// What failed, where and why: PATH, Windows' reason for ERROR and the call that gave it.
std::wstring Failure(const std::wstring& path, const wchar_t* call, DWORD error);

std::wstring Lower(std::wstring text);
std::wstring JoinLines(const std::vector<std::wstring>& lines);

// --- Paths (paths.cpp)

std::wstring Join(const std::wstring& folder, const std::wstring& name);
std::wstring Parent(const std::wstring& path);

// PATH (full, canonical) as Windows' calls take it at any length.
std::wstring Long(const std::wstring& path);

// Opens PATH itself: a link is opened, not what it leads to.
Handle OpenItself(const std::wstring& path, DWORD access, DWORD share);

std::optional<Identity> IdentityOf(HANDLE handle);
std::optional<Identity> IdentityOf(const std::wstring& path);
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);

// Whether the open HANDLE is FOLDER\NAME itself: not a link, and not reached through one.
bool IsWhereNamed(HANDLE handle, const std::wstring& folder, const std::wstring& name);

// The names in FOLDER, without "." and "..".
std::vector<WIN32_FIND_DATAW> Children(const std::wstring& folder);

// Whether PART names a device wherever it stands (CON, NUL, COM1, LPT¹, CONIN$ ...), with or
// without an extension.
bool IsDeviceName(const std::wstring& part);

// --- Files (files.cpp)

// For the crash test, in its build of filework.exe: counts a change to the file system or
// the registry, and stops for good after the one the test names. Elsewhere, nothing.
void Step();

std::wstring Sha256(const std::string& text);

// The content of the open file HANDLE, as a list records it under NAME.
std::optional<Record> Measure(HANDLE handle, const std::wstring& name);

// The content of the file FOLDER\NAME, read through no link; nothing where it cannot be read.
std::optional<Record> MeasureFile(const std::wstring& folder, const std::wstring& name);

bool SameContent(const Record& a, const Record& b);

// Opens FOLDER\RECORD's name for deleting, sharing nothing, where it is ours. A scanner that has
// just opened a file lets it go in a moment, so a held file is tried again for a second.
Claim ClaimFile(const std::wstring& folder, const Record& record);

// Deletes the claimed file; a read-only one as Windows Installer does, its attribute cleared
// first. Gives "" or why it stays.
std::wstring DeleteClaimed(Claim& claim);

// Opens FOLDER\NAME itself for deleting where it is what its name says (no link, not reached
// through one); no handle otherwise.
Handle OpenToDelete(const std::wstring& folder, const std::wstring& name, DWORD share = 0);

bool DeleteOpened(Handle& handle);

// Removes the folder FOLDER\NAME where it is empty and is what its name says.
void RemoveEmptyFolder(const std::wstring& folder, const std::wstring& name);

void RemoveEmptyFolder(const std::wstring& path);

// Writes the new file PATH with TEXT, to the disk before it returns. Gives "" or why not.
std::wstring WriteNewFile(const std::wstring& path, const std::string& text);

// The text of the file FOLDER\NAME, read through no link.
std::optional<std::string> ReadFileText(const std::wstring& folder, const std::wstring& name);

// Puts SOURCE in the place of TARGET in one step, to the disk before it returns. Gives "" or why
// not.
std::wstring Replace(const std::wstring& source, const std::wstring& target);

// Removes from FOLDER the drafts of KIND that a stopped job left: each file named by its bytes.
void RemoveDrafts(const std::wstring& folder, const DraftKind& kind);

// Writes BYTES as the file TARGET in one step, through a draft of KIND beside it. Gives "" or why
// not.
std::wstring WriteThroughDraft(const std::wstring& target, const std::string& bytes,
                               const DraftKind& kind);

// Makes FOLDER and whichever of the folders holding it are missing, adding each it made to MADE,
// the outermost first. Gives "" or why not.
std::wstring MakeFolders(const std::wstring& folder, std::vector<std::wstring>* made = nullptr);

// Copies SOURCE to the new file TARGET and checks that it holds RECORD's bytes. Gives "" or why
// not.
std::wstring CopyChecked(const std::wstring& source, const std::wstring& target,
                         const Record& record);

// The folders that hold the files RECORDS, the innermost first.
std::vector<std::wstring> FoldersOf(const std::vector<Record>& records);

// The files of the folder ROOT\NAME, as paths inside ROOT, sorted.
void ListFiles(const std::wstring& root, const std::wstring& name,
               std::vector<std::wstring>& files);

// --- Records and lists (records.cpp)

// The lines a list and a journal share: their format, the kind, version and slot of the
// installation they are about, and its Start menu link.
struct Header {
    bool formatted = false;  // format=2
    std::wstring kind, version, slot;
    std::optional<Record> link;
};
std::wstring HeaderText(const std::wstring& kind, const std::wstring& version,
                        const std::wstring& slot);
// Takes the line KEY=VALUE into HEADER where it is one of its lines; gives whether it was.
bool TakeHeaderLine(Header& header, const std::wstring& key, const std::wstring& value);
// Whether HEADER is as the setup writes it: this format, a kind, a version, and a slot that is a
// plain folder name.
bool IsSetupHeader(const Header& header);

std::vector<Record> Without(const std::vector<Record>& records, const std::vector<Record>& taken);
const Record* Find(const std::vector<Record>& records, const std::wstring& name);
bool IsAllUsers(const std::wstring& kind);
Installation NewInstallation(const Journal& journal);

// Why the installation of the current user's kind is not this user's to change: another user's;
// "".
std::wstring AnotherUsers(const Installation& installation, const std::wstring& folder);

std::wstring KindName(bool allUsers);

// Writes FOLDER's list as INSTALLATION, in one step.
std::wstring WriteList(const std::wstring& folder, const Installation& installation);

// The setup's own list, read as it is, whether or not its files agree.
std::optional<Installation> ReadList(const std::wstring& folder);

// Why FOLDER's list, which is there, cannot be read (held open by another program, say); "".
std::wstring ListUnreadable(const std::wstring& folder);

// --- The journal (journal.cpp)

std::string JournalText(const Journal& journal);

// The journal's mark in the entry of its kind: its SHA-256 and its installation's folder. Set
// before the journal is written, so that a journal is a job's only where its entry says so.
std::wstring AnchorText(const std::string& journal, const std::wstring& folder);

std::wstring SetAnchor(bool allUsers, const std::wstring& anchor);
std::wstring WorkFolder(const std::wstring& folder);
Pending ReadPending(const std::wstring& folder, bool allUsers);

// Removes FOLDER's work folder of a job of ours, the journal last, then the job's mark. Gives
// "" or why it stays.
std::wstring RemoveWorkFolder(const std::wstring& folder, bool allUsers);

// The folder of the job of ALLUSERS' kind at work, as the mark in the entry names it; "".
std::wstring AnchoredFolder(bool allUsers);

// --- Entries and links (entries.cpp)

HKEY RootOf(bool allUsers);
std::wstring ReadValue(bool allUsers, const wchar_t* name);
std::wstring ReadInstallLocation(bool allUsers);

// Opens the entry of ALLUSERS' kind for writing, made where it is not there, into KEY. Gives ""
// or why not.
std::wstring OpenEntryToWrite(bool allUsers, HKEY& key);

// Whether the entry of ALLUSERS' kind names FOLDER, however either is spelt.
bool EntryNames(bool allUsers, const std::wstring& folder);

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value);

// Keeps INSTALLATION's list in the entry of its kind (see kListValue).
void RecordInEntry(bool allUsers, const Installation& installation);

// The entry's icon, where the program it showed is gone: the uninstaller's.
void SetEntryIcon(bool allUsers, const std::wstring& program);

// Puts the Start menu entry SHORTCUT, leading to TARGET, in place for the installation in FOLDER:
// where no file has its name, or where the one there is the setup's (RECORDED, as IsOurLink). Its
// bytes are recorded in the installation's list and entry, then written through a draft: a stop
// anywhere leaves a link known as ours, or the one before. A link or file of the user's stays.
// Gives "" or why not.
std::wstring PlaceShortcut(const std::wstring& folder, Installation& installation,
                           const std::wstring& shortcut, const std::wstring& target,
                           const std::vector<std::optional<Record>>& recorded,
                           const std::wstring& legacyFolder);

// Removes the Start menu entry of INSTALLATION in FOLDER where it is the setup's (the link it
// recorded; for an earlier setup's installation, the link SHORTCUT where it leads there).
void RemoveShortcut(const Installation& installation, const std::wstring& folder,
                    const std::wstring& shortcut);

// The entries of INSTALLATION in FOLDER. Gives "" or why one could not be written.
std::wstring WriteEntries(const std::wstring& folder, const Installation& installation,
                          const Entry& entry);

// Removes the entry of ALLUSERS' kind, its name first: Windows no longer lists it, whatever is
// left of it.
void RemoveEntry(bool allUsers);

// --- Folder rules (folders.cpp)

// Gives FOLDER, an all-users installation's, the access Program Files has (kAllUsersFolderAccess),
// for it and what is inside it: only administrators change what an administrator later runs.
// Gives "" or why not.
std::wstring ProtectFolder(const std::wstring& folder);

}  // namespace filework
