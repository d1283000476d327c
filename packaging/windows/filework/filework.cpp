// The setup's work on the file system and the registry (filework.h says what each part does).
#include "filework.h"

#include <aclapi.h>
#include <bcrypt.h>
#include <sddl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace filework {
namespace {

const wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvessa";
const wchar_t kAnchorValue[] = L"Journal";  // "SHA-256 FOLDER" of the journal of a job at work
// The installation's list as the entry keeps it too: where the list in the folder is gone (a
// user's or a scanner's delete), the installation is still known by it.
const wchar_t kListValue[] = L"InstalledFiles";
const wchar_t kList[] = L"installed-files.txt";
const wchar_t kUninstaller[] = L"uninstall.exe";
const wchar_t kWork[] = L"~corvessa-setup";
const wchar_t kJournal[] = L"journal.txt";
const wchar_t kJournalDraft[] = L"journal.tmp";
const wchar_t kProgram[] = L"corvessa.exe";
const wchar_t kFormat[] = L"2";
// Every name a job writes into its work folder: anything else there is not the setup's.
const wchar_t* const kWorkFiles[] = {kJournal, kJournalDraft, kList, kUninstaller};
// The longest path Windows' own calls take without "\\?\", and a path's longest spelling at all.
constexpr size_t kLongestShortPath = MAX_PATH - 1;
constexpr DWORD kPathBuffer = 32768;

// --- Steps

#ifdef FILEWORK_STEP_HOOK
// For the crash test: counts every change to the file system or the registry in the file that
// CORVESSA_FILEWORK_STEPS names, and stops for good after the change CORVESSA_FILEWORK_PAUSE_AT
// counts, with FILE.paused beside it, so that the test kills the process exactly there.
std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? value : L"";
}

void Step() {
    const std::wstring counter = Environment(L"CORVESSA_FILEWORK_STEPS");
    if (counter.empty()) {
        return;
    }
    long count = 0;
    if (FILE* file = _wfopen(counter.c_str(), L"r")) {
        if (fscanf(file, "%ld", &count) != 1) {
            count = 0;
        }
        fclose(file);
    }
    ++count;
    if (FILE* file = _wfopen(counter.c_str(), L"w")) {
        fprintf(file, "%ld\n", count);
        fclose(file);
    }
    if (std::to_wstring(count) == Environment(L"CORVESSA_FILEWORK_PAUSE_AT")) {
        if (FILE* mark = _wfopen((counter + L".paused").c_str(), L"w")) {
            fclose(mark);
        }
        Sleep(INFINITE);
    }
}
#else
void Step() {}
#endif

// --- Text

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

bool StartsWith(const std::wstring& text, const std::wstring& start) {
    return text.size() >= start.size() && SameText(text.substr(0, start.size()), start);
}

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size,
                        nullptr, nullptr);
    return result;
}

std::wstring Wide(const std::string& text) {
    if (text.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(),
                        size);
    return result;
}

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (name.empty() || folder.empty()) {
        return folder.empty() ? name : folder;
    }
    return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

std::wstring Parent(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::vector<std::wstring> Lines(const std::string& text) {
    std::vector<std::wstring> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(Wide(line));
        }
        start = end + 1;
    }
    return lines;
}

// The "key=value" lines of a list or a journal, in order; other lines are not ours and ignored.
std::vector<std::pair<std::wstring, std::wstring>> Fields(const std::string& text) {
    std::vector<std::pair<std::wstring, std::wstring>> fields;
    for (const auto& line : Lines(text)) {
        const size_t equals = line.find(L'=');
        if (equals != std::wstring::npos && equals > 0) {
            fields.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return fields;
}

// Windows' own words for ERROR, in the user's language, with its number.
std::wstring WindowsReason(DWORD error) {
    wchar_t* text = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    std::wstring reason = text != nullptr ? text : L"";
    LocalFree(text);
    while (!reason.empty() && std::wcschr(L" \r\n.", reason.back()) != nullptr) {
        reason.pop_back();
    }
    return (reason.empty() ? L"errore" : reason) + L" (" + std::to_wstring(error) + L")";
}

// What failed, where and why: PATH, Windows' reason for ERROR and the call that gave it.
std::wstring Failure(const std::wstring& path, const wchar_t* call, DWORD error) {
    return path + L": " + WindowsReason(error) + L" [" + call + L"]";
}

// --- Handles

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

// PATH (full, canonical) as Windows' calls take it at any length.
std::wstring Long(const std::wstring& path) {
    if (path.size() < kLongestShortPath || StartsWith(path, L"\\\\?\\")) {
        return path;
    }
    return path.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
}

std::wstring WithoutPrefix(std::wstring path) {
    if (StartsWith(path, L"\\\\?\\UNC\\")) {
        return L"\\\\" + path.substr(8);
    }
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) {
        return path.substr(4);
    }
    return path;
}

// Opens PATH itself: a link is opened, not what it leads to.
Handle OpenItself(const std::wstring& path, DWORD access, DWORD share) {
    return Handle(CreateFileW(Long(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opens what PATH leads to, links followed, for reading its attributes.
Handle OpenFollowing(const std::wstring& path) {
    return Handle(CreateFileW(Long(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

// The path the file system gives the open file: its real place, links resolved, long names.
std::wstring FinalPath(HANDLE handle) {
    std::wstring buffer(kPathBuffer, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), kPathBuffer,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= kPathBuffer) {
        return {};
    }
    buffer.resize(length);
    std::wstring path = WithoutPrefix(buffer);
    // Short (8.3) names as their long ones, which some systems keep in the final path.
    std::wstring expanded(kPathBuffer, L'\0');
    const DWORD longLength = GetLongPathNameW(Long(path).c_str(), expanded.data(), kPathBuffer);
    if (longLength > 0 && longLength < kPathBuffer) {
        expanded.resize(longLength);
        path = WithoutPrefix(expanded);
    }
    return path;
}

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

std::optional<Identity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return Identity{
        info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.dwFileAttributes,
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

std::optional<Identity> IdentityOf(const std::wstring& path) {
    const Handle handle = OpenFollowing(path);
    return handle.Valid() ? IdentityOf(handle.value) : std::nullopt;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(Long(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the open HANDLE is FOLDER\NAME itself: not a link, and not reached through one.
bool IsWhereNamed(HANDLE handle, const std::wstring& folder, const std::wstring& name) {
    const auto identity = IdentityOf(handle);
    return identity && (identity->attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           SameText(FinalPath(handle), Join(folder, name));
}

// The names in FOLDER, without "." and "..".
std::vector<WIN32_FIND_DATAW> Children(const std::wstring& folder) {
    std::vector<WIN32_FIND_DATAW> children;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Long(Join(folder, L"*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return children;
    }
    do {
        if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0) {
            children.push_back(found);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return children;
}

// --- Content

std::wstring Hex(const unsigned char* bytes, size_t count) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (size_t i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// SHA-256 of what READ gives, chunk by chunk until it gives nothing; "" where it fails.
template <typename Reader>
std::wstring Sha256(Reader read) {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
        return {};
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
    std::wstring result;
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0) {
        std::vector<unsigned char> chunk(1 << 16);
        bool ok = true;
        for (;;) {
            const long got = read(chunk.data(), static_cast<DWORD>(chunk.size()));
            if (got <= 0) {
                ok = got == 0;
                break;
            }
            if (BCryptHashData(hash, chunk.data(), static_cast<ULONG>(got), 0) != 0) {
                ok = false;
                break;
            }
        }
        unsigned char digest[32] = {};
        if (BCryptFinishHash(hash, digest, sizeof digest, 0) == 0 && ok) {
            result = Hex(digest, sizeof digest);
        }
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return result;
}

std::wstring Sha256(const std::string& text) {
    size_t offset = 0;
    return Sha256([&](unsigned char* buffer, DWORD size) -> long {
        const size_t count = std::min<size_t>(size, text.size() - offset);
        std::copy_n(text.data() + offset, count, buffer);
        offset += count;
        return static_cast<long>(count);
    });
}

// The content of the open file HANDLE, as a list records it under NAME.
std::optional<Record> Measure(HANDLE handle, const std::wstring& name) {
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    Record record;
    record.name = name;
    record.sha256 = Sha256([&](unsigned char* buffer, DWORD size) -> long {
        DWORD read = 0;
        if (!ReadFile(handle, buffer, size, &read, nullptr)) {
            return -1;
        }
        record.size += read;
        return static_cast<long>(read);
    });
    if (record.sha256.empty()) {
        return std::nullopt;
    }
    return record;
}

// The content of the file FOLDER\NAME, read through no link; nothing where it cannot be read.
std::optional<Record> MeasureFile(const std::wstring& folder, const std::wstring& name) {
    const Handle file = OpenItself(Join(folder, name), GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid() || !IsWhereNamed(file.value, folder, name)) {
        return std::nullopt;
    }
    return Measure(file.value, name);
}

bool SameContent(const Record& a, const Record& b) {
    return a.size == b.size && a.sha256 == b.sha256;
}

// --- Claims: a file that is ours, held until it goes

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

// Opens FOLDER\RECORD's name for deleting, sharing nothing, where it is ours. A scanner that has
// just opened a file lets it go in a moment, so a held file is tried again for a second.
Claim ClaimFile(const std::wstring& folder, const Record& record) {
    Claim claim;
    claim.path = Join(folder, record.name);
    DWORD error = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        claim.handle = OpenItself(
            claim.path, DELETE | GENERIC_READ | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0);
        error = claim.handle.Valid() ? 0 : GetLastError();
        if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) {
            break;
        }
        Sleep(100);
    }
    if (!claim.handle.Valid()) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            claim.found = Found::Missing;
            return claim;
        }
        claim.found = Found::Failed;
        claim.shared = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        claim.reason = Failure(claim.path, L"CreateFileW", error);
        return claim;
    }
    const auto identity = IdentityOf(claim.handle.value);
    const auto content = identity && (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                                 IsWhereNamed(claim.handle.value, folder, record.name)
                             ? Measure(claim.handle.value, record.name)
                             : std::nullopt;
    if (!content || !SameContent(*content, record)) {
        claim.handle.Close();
        claim.found = Found::Other;
        return claim;
    }
    claim.found = Found::Ours;
    return claim;
}

// Deletes the claimed file; a read-only one as Windows Installer does, its attribute cleared
// first. Gives "" or why it stays.
std::wstring DeleteClaimed(Claim& claim) {
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(claim.handle.value, FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0) {
            basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        }
        if (!SetFileInformationByHandle(claim.handle.value, FileBasicInfo, &basic, sizeof basic)) {
            const DWORD error = GetLastError();
            claim.handle.Close();
            return Failure(claim.path, L"SetFileInformationByHandle", error);
        }
    }
    FILE_DISPOSITION_INFO disposition = {TRUE};
    const bool deleted = SetFileInformationByHandle(claim.handle.value, FileDispositionInfo,
                                                    &disposition, sizeof disposition) != 0;
    const DWORD error = deleted ? 0 : GetLastError();
    claim.handle.Close();
    Step();
    if (deleted && Exists(claim.path)) {
        return Failure(claim.path, L"SetFileInformationByHandle", ERROR_ACCESS_DENIED);
    }
    return deleted ? std::wstring() : Failure(claim.path, L"SetFileInformationByHandle", error);
}

// Opens FOLDER\NAME itself for deleting where it is what its name says (no link, not reached
// through one); no handle otherwise.
Handle OpenToDelete(const std::wstring& folder, const std::wstring& name, DWORD share = 0) {
    Handle handle = OpenItself(Join(folder, name), DELETE | FILE_READ_ATTRIBUTES, share);
    if (!handle.Valid() || !IsWhereNamed(handle.value, folder, name)) {
        return {};
    }
    return handle;
}

bool DeleteOpened(Handle& handle) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    const bool deleted = SetFileInformationByHandle(handle.value, FileDispositionInfo, &disposition,
                                                    sizeof disposition) != 0;
    handle.Close();
    Step();
    return deleted;
}

// Removes the folder FOLDER\NAME where it is empty and is what its name says.
void RemoveEmptyFolder(const std::wstring& folder, const std::wstring& name) {
    Handle handle =
        OpenToDelete(folder, name, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle.Valid()) {
        return;
    }
    const auto identity = IdentityOf(handle.value);
    if (!identity || (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return;
    }
    handle.Close();  // open for deleting, it would keep the folder from being listed
    if (!Children(Join(folder, name)).empty()) {
        return;
    }
    handle = OpenToDelete(folder, name, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (handle.Valid()) {
        DeleteOpened(handle);
    }
}

void RemoveEmptyFolder(const std::wstring& path) {
    const std::wstring parent = Parent(path);
    if (!parent.empty()) {
        RemoveEmptyFolder(parent, path.substr(parent.size() + 1));
    }
}

// Writes the new file PATH with TEXT, to the disk before it returns. Gives "" or why not.
std::wstring WriteNewFile(const std::wstring& path, const std::string& text) {
    // A new file only: never one that is there, whoever's it is.
    Handle file(CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return Failure(path, L"CreateFileW", GetLastError());
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file.value, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(file.value);
    const DWORD error = ok ? 0 : GetLastError();
    file.Close();
    Step();
    return ok ? std::wstring() : Failure(path, L"WriteFile", error);
}

// The text of the file FOLDER\NAME, read through no link.
std::optional<std::string> ReadFileText(const std::wstring& folder, const std::wstring& name) {
    const Handle file = OpenItself(Join(folder, name), GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid() || !IsWhereNamed(file.value, folder, name)) {
        return std::nullopt;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file.value, &size) || size.QuadPart > (1 << 20)) {
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!ReadFile(file.value, text.data(), static_cast<DWORD>(text.size()), &read, nullptr) ||
        read != text.size()) {
        return std::nullopt;
    }
    return text;
}

// Puts SOURCE in the place of TARGET in one step, to the disk before it returns. Gives "" or why
// not.
std::wstring Replace(const std::wstring& source, const std::wstring& target) {
    const bool ok = MoveFileExW(Long(source).c_str(), Long(target).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    const DWORD error = ok ? 0 : GetLastError();
    Step();
    return ok ? std::wstring() : Failure(target, L"MoveFileExW", error);
}

// --- Drafts: a file written whole beside the one it replaces, then put in its place in one step.
// A draft is named by its own bytes (a start, their SHA-256, an ending): one that a stop left
// between the two steps is known as the setup's by the next job, which removes it, and no file of
// a user's has such a name by chance, so a draft never lands on one.

struct DraftKind {
    const wchar_t* start;
    const wchar_t* ending;
};
constexpr DraftKind kListDraft{L"~installed-files-", L".tmp"};
constexpr DraftKind kLinkDraft{L"~corvessa-", L".lnk"};
constexpr size_t kDraftDigits = 32;

std::wstring DraftName(const DraftKind& kind, const std::string& bytes) {
    return kind.start + Sha256(bytes).substr(0, kDraftDigits) + kind.ending;
}

// Removes from FOLDER the drafts of KIND that a stopped job left: each file named by its bytes.
void RemoveDrafts(const std::wstring& folder, const DraftKind& kind) {
    const size_t length = std::wcslen(kind.start) + kDraftDigits + std::wcslen(kind.ending);
    for (const auto& child : Children(folder)) {
        const std::wstring name = child.cFileName;
        if (name.size() != length ||
            !SameText(name.substr(0, std::wcslen(kind.start)), kind.start)) {
            continue;
        }
        const auto bytes = ReadFileText(folder, name);
        if (!bytes || !SameText(name, DraftName(kind, *bytes))) {
            continue;
        }
        Claim claim = ClaimFile(folder, Record{name, bytes->size(), Sha256(*bytes)});
        if (claim.found == Found::Ours) {
            DeleteClaimed(claim);
        }
    }
}

// Writes BYTES as the file TARGET in one step, through a draft of KIND beside it. Gives "" or why
// not.
std::wstring WriteThroughDraft(const std::wstring& target, const std::string& bytes,
                               const DraftKind& kind) {
    const std::wstring folder = Parent(target);
    const std::wstring draft = Join(folder, DraftName(kind, bytes));
    if (Exists(draft)) {
        RemoveDrafts(folder, kind);
    }
    const std::wstring why = WriteNewFile(draft, bytes);
    return why.empty() ? Replace(draft, target) : why;
}

// Makes FOLDER and whichever of the folders holding it are missing, adding each it made to MADE,
// the outermost first. Gives "" or why not.
std::wstring MakeFolders(const std::wstring& folder, std::vector<std::wstring>* made = nullptr) {
    if (IsFolder(folder)) {
        return {};
    }
    const std::wstring parent = Parent(folder);
    if (parent.empty() || parent == folder) {
        return Failure(folder, L"CreateDirectoryW", ERROR_PATH_NOT_FOUND);
    }
    if (auto why = MakeFolders(parent, made); !why.empty()) {
        return why;
    }
    const bool ok = CreateDirectoryW(Long(folder).c_str(), nullptr) != 0;
    const DWORD error = ok ? 0 : GetLastError();
    Step();
    if (ok && made != nullptr) {
        made->push_back(folder);
    }
    return ok ? std::wstring() : Failure(folder, L"CreateDirectoryW", error);
}

// Copies SOURCE to the new file TARGET and checks that it holds RECORD's bytes. Gives "" or why
// not.
std::wstring CopyChecked(const std::wstring& source, const std::wstring& target,
                         const Record& record) {
    const bool copied = CopyFileW(Long(source).c_str(), Long(target).c_str(), TRUE) != 0;
    const DWORD error = copied ? 0 : GetLastError();
    Step();
    if (!copied) {
        // What it began of a copy that failed midway (a full disk) goes: no list names it. A file
        // that was there before stays: the copy asked for a new one.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            Handle partial =
                OpenToDelete(Parent(target), target.substr(target.find_last_of(L'\\') + 1));
            if (partial.Valid()) {
                DeleteOpened(partial);
            }
        }
        return Failure(target, L"CopyFileW", error);
    }
    Handle file(CreateFileW(Long(target).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        return Failure(target, L"CreateFileW", GetLastError());
    }
    FlushFileBuffers(file.value);
    const auto written = Measure(file.value, record.name);
    if (!written || !SameContent(*written, record)) {
        return target + L": la copia non corrisponde all'originale.";
    }
    return {};
}

// --- Names

std::wstring Lower(std::wstring text) {
    for (auto& c : text) {
        c = static_cast<wchar_t>(std::towlower(c));
    }
    return text;
}

// Whether PART names a device wherever it stands (CON, NUL, COM1, LPT¹, CONIN$ ...), with or
// without an extension.
bool IsDeviceName(const std::wstring& part) {
    std::wstring base = Lower(part.substr(0, part.find(L'.')));
    while (!base.empty() && base.back() == L' ') {
        base.pop_back();
    }
    for (const wchar_t* device : {L"con", L"prn", L"aux", L"nul", L"conin$", L"conout$"}) {
        if (base == device) {
            return true;
        }
    }
    if (base.size() == 4 && (base.rfind(L"com", 0) == 0 || base.rfind(L"lpt", 0) == 0)) {
        const wchar_t n = base[3];
        return (n >= L'0' && n <= L'9') || n == L'\u00b9' || n == L'\u00b2' || n == L'\u00b3';
    }
    return false;
}

// The part of a version that a folder's name and a comparison take: digits and dots.
bool IsVersionText(const std::wstring& text) {
    return !text.empty() && std::iswdigit(text.front()) &&
           std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return std::iswdigit(c) || c == L'.' || c == L'-'; });
}

// --- Lists and journals

// A Start menu entry as a list records it: like a file, but named by its full path.
std::optional<Record> ParseLink(const std::wstring& text) {
    const size_t first = text.find(L' ');
    const size_t second = first == std::wstring::npos ? first : text.find(L' ', first + 1);
    if (first != 64 || second == std::wstring::npos) {
        return std::nullopt;
    }
    Record link;
    link.sha256 = text.substr(0, first);
    link.size = std::wcstoull(text.substr(first + 1, second - first - 1).c_str(), nullptr, 10);
    link.name = text.substr(second + 1);
    const bool lnk =
        link.name.size() > 4 && SameText(link.name.substr(link.name.size() - 4), L".lnk");
    if (!lnk || CanonicalPath(link.name) != link.name ||
        !std::all_of(link.sha256.begin(), link.sha256.end(),
                     [](wchar_t c) { return std::wcschr(L"0123456789abcdef", c) != nullptr; })) {
        return std::nullopt;
    }
    return link;
}

std::vector<Record> Without(const std::vector<Record>& records, const std::vector<Record>& taken) {
    std::vector<Record> rest;
    for (const auto& record : records) {
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const Record& t) { return SameText(t.name, record.name); })) {
            rest.push_back(record);
        }
    }
    return rest;
}

const Record* Find(const std::vector<Record>& records, const std::wstring& name) {
    for (const auto& record : records) {
        if (SameText(record.name, name)) {
            return &record;
        }
    }
    return nullptr;
}

// What a job will do, as its journal says (filework.h lists the fields).
struct Journal {
    std::wstring kind, version, slot, name, publisher;
    DWORD sizeKiB = 0;
    std::vector<Record> added;    // new=: the new version's files, uninstall.exe among them
    std::vector<Record> removed;  // old=: the older version's files that go
    std::optional<Record> link;   // link=: the older version's Start menu entry, which goes
};

std::string JournalText(const Journal& journal) {
    std::wstring text = L"format=" + std::wstring(kFormat) + L"\r\nkind=" + journal.kind +
                        L"\r\nversion=" + journal.version + L"\r\nslot=" + journal.slot +
                        L"\r\nname=" + journal.name + L"\r\npublisher=" + journal.publisher +
                        L"\r\nsize=" + std::to_wstring(journal.sizeKiB) + L"\r\n";
    for (const auto& [key, records] :
         {std::pair{L"new", &journal.added}, std::pair{L"old", &journal.removed}}) {
        for (const auto& record : *records) {
            text += std::wstring(key) + L"=" + RecordText(record) + L"\r\n";
        }
    }
    if (journal.link) {
        text += L"link=" + RecordText(*journal.link) + L"\r\n";
    }
    return Utf8(text);
}

std::optional<Journal> ParseJournal(const std::string& text) {
    Journal journal;
    bool formatted = false;
    for (const auto& [key, value] : Fields(text)) {
        if (key == L"format") {
            formatted = value == kFormat;
        } else if (key == L"kind") {
            journal.kind = value;
        } else if (key == L"version") {
            journal.version = value;
        } else if (key == L"slot") {
            journal.slot = value;
        } else if (key == L"name") {
            journal.name = value;
        } else if (key == L"publisher") {
            journal.publisher = value;
        } else if (key == L"size") {
            journal.sizeKiB = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        } else if (key == L"link") {
            journal.link = ParseLink(value);
        } else if (auto record = ParseRecord(value)) {
            if (key == L"new") {
                journal.added.push_back(*record);
            } else if (key == L"old") {
                journal.removed.push_back(*record);
            }
        }
    }
    if (!formatted || (journal.kind != L"all" && journal.kind != L"user") ||
        !IsVersionText(journal.version) || !IsPlainRelative(journal.slot) ||
        journal.slot.find(L'\\') != std::wstring::npos) {
        return std::nullopt;
    }
    // Its new files are in its slot, and its uninstaller beside the list.
    for (const auto& record : journal.added) {
        if (!SameText(record.name, kUninstaller) &&
            !StartsWith(record.name, journal.slot + L"\\")) {
            return std::nullopt;
        }
    }
    return journal;
}

bool IsAllUsers(const std::wstring& kind) {
    return kind == L"all";
}

Installation NewInstallation(const Journal& journal) {
    Installation installation;
    installation.kind = journal.kind;
    installation.version = journal.version;
    installation.slot = journal.slot;
    installation.files = journal.added;
    if (!IsAllUsers(journal.kind)) {
        installation.user = CurrentUser();
    }
    return installation;
}

// Why the installation of the current user's kind is not this user's to change: another user's;
// "".
std::wstring AnotherUsers(const Installation& installation, const std::wstring& folder) {
    if (IsAllUsers(installation.kind) || installation.user.empty() ||
        installation.user == CurrentUser()) {
        return {};
    }
    return L"In " + folder +
           L" c'è l'installazione di Corvessa di un altro utente di questo computer: solo lui può "
           L"aggiornarla o rimuoverla. Scegliere un'altra cartella.";
}

// Gives FOLDER, an all-users installation's, the access Program Files has (kAllUsersFolderAccess),
// for it and what is inside it: only administrators change what an administrator later runs.
// Gives "" or why not.
std::wstring ProtectFolder(const std::wstring& folder) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
            kAllUsersFolderAccess, SDDL_REVISION_1, &descriptor, nullptr)) {
        return Failure(folder, L"ConvertStringSecurityDescriptorToSecurityDescriptorW",
                       GetLastError());
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL access = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &access, &defaulted);
    std::wstring path = Long(folder);
    const DWORD error =
        SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                              DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, access, nullptr);
    LocalFree(descriptor);
    Step();
    return error == ERROR_SUCCESS ? std::wstring()
                                  : Failure(folder, L"SetNamedSecurityInfoW", error);
}

// The folders that hold the files RECORDS, the innermost first.
std::vector<std::wstring> FoldersOf(const std::vector<Record>& records) {
    std::vector<std::wstring> folders;
    for (const auto& record : records) {
        for (std::wstring folder = Parent(record.name); !folder.empty(); folder = Parent(folder)) {
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const std::wstring& f) { return SameText(f, folder); })) {
                folders.push_back(folder);
            }
        }
    }
    std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
    });
    return folders;
}

// The files of the folder ROOT\NAME, as paths inside ROOT, sorted.
void ListFiles(const std::wstring& root, const std::wstring& name,
               std::vector<std::wstring>& files) {
    for (const auto& child : Children(Join(root, name))) {
        if (child.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListFiles(root, Join(name, child.cFileName), files);
        } else {
            files.push_back(Join(name, child.cFileName));
        }
    }
}

// --- The registry

HKEY RootOf(bool allUsers) {
    return allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring KindName(bool allUsers) {
    return allUsers ? L"all" : L"user";
}

std::wstring ReadValue(bool allUsers, const wchar_t* name) {
    std::wstring value(kPathBuffer, L'\0');
    DWORD size = static_cast<DWORD>((value.size() - 1) * sizeof(wchar_t));
    if (RegGetValueW(RootOf(allUsers), kUninstallKey, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY,
                     nullptr, value.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    value.resize(std::wcslen(value.c_str()));
    return value;
}

std::wstring ReadInstallLocation(bool allUsers) {
    return ReadValue(allUsers, L"InstallLocation");
}

// Whether the entry of ALLUSERS' kind names FOLDER, however either is spelt.
bool EntryNames(bool allUsers, const std::wstring& folder) {
    const std::wstring location = CanonicalPath(ReadInstallLocation(allUsers));
    return !location.empty() && (SameText(location, folder) || SameFile(location, folder));
}

bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    const bool ok =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    Step();
    return ok;
}

bool SetNumber(HKEY key, const wchar_t* name, DWORD value) {
    const bool ok = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof value) == ERROR_SUCCESS;
    Step();
    return ok;
}

// Keeps INSTALLATION's list in the entry of its kind (see kListValue).
void RecordInEntry(bool allUsers, const Installation& installation) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(allUsers), kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        SetString(key, kListValue, ListText(installation));
        RegFlushKey(key);
        RegCloseKey(key);
    }
}

// The entry's icon, where the program it showed is gone: the uninstaller's.
void SetEntryIcon(bool allUsers, const std::wstring& program) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(allUsers), kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        SetString(key, L"DisplayIcon", program + L",0");
        RegCloseKey(key);
    }
}

// The journal's mark in the entry of its kind: its SHA-256 and its installation's folder. Set
// before the journal is written, so that a journal is a job's only where its entry says so.
std::wstring AnchorText(const std::string& journal, const std::wstring& folder) {
    return Sha256(journal) + L" " + folder;
}

std::wstring SetAnchor(bool allUsers, const std::wstring& anchor) {
    HKEY key = nullptr;
    const LSTATUS created =
        RegCreateKeyExW(RootOf(allUsers), kUninstallKey, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) {
        return Failure(kUninstallKey, L"RegCreateKeyExW", static_cast<DWORD>(created));
    }
    const bool ok = SetString(key, kAnchorValue, anchor);
    RegFlushKey(key);
    RegCloseKey(key);
    return ok ? std::wstring() : Failure(kUninstallKey, L"RegSetValueExW", ERROR_WRITE_FAULT);
}

// Removes the journal's mark, and the entry's key with it where nothing else is in it (an
// install that was undone before it wrote its entry).
void ClearAnchor(bool allUsers) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(allUsers), kUninstallKey, 0,
                      KEY_SET_VALUE | KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return;
    }
    if (RegDeleteValueW(key, kAnchorValue) == ERROR_SUCCESS) {
        Step();
    }
    DWORD values = 0;
    DWORD keys = 0;
    const bool empty =
        RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr,
                         nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
        values == 0 && keys == 0;
    RegCloseKey(key);
    if (empty &&
        RegDeleteKeyExW(RootOf(allUsers), kUninstallKey, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS) {
        Step();
    }
}

// What a Start menu entry leads to; "" where PATH is no shell link.
std::wstring LinkTarget(const std::wstring& path) {
    std::wstring target;
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            wchar_t buffer[MAX_PATH] = {};
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) &&
                link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK) {
                target = buffer;
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return target;
}

// The file at SHORTCUT as a list records a Start menu entry, measured now, read through no link:
// nothing where there is none.
std::optional<Record> MeasureLink(const std::wstring& shortcut) {
    const Handle file = OpenItself(shortcut, GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid() || !IsWhereNamed(file.value, Parent(shortcut),
                                       shortcut.substr(shortcut.find_last_of(L'\\') + 1))) {
        return std::nullopt;
    }
    return Measure(file.value, shortcut);
}

// Whether the file at SHORTCUT is the Start menu entry the setup wrote: it holds the bytes of one
// of RECORDED. An earlier setup's installation in LEGACYFOLDER recorded none: there a link that
// leads to that installation's program is taken as its.
bool IsOurLink(const std::wstring& shortcut, const std::vector<std::optional<Record>>& recorded,
               const std::wstring& legacyFolder = {}) {
    const auto there = MeasureLink(shortcut);
    if (!there) {
        return false;
    }
    for (const auto& record : recorded) {
        if (record && SameText(record->name, shortcut) && SameContent(*there, *record)) {
            return true;
        }
    }
    if (legacyFolder.empty()) {
        return false;
    }
    const std::wstring target = CanonicalPath(LinkTarget(shortcut));
    const size_t slash = target.find_last_of(L'\\');
    return !target.empty() && IsSameOrInside(target, legacyFolder) &&
           SameText(target.substr(slash + 1), kProgram);
}

std::wstring WriteList(const std::wstring& folder, const Installation& installation);

// The bytes of a link to TARGET, as a .lnk file holds them; "" where they cannot be made.
std::string LinkBytes(const std::wstring& target) {
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string bytes;
    IShellLinkW* link = nullptr;
    IPersistStream* persist = nullptr;
    IStream* stream = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->SetPath(target.c_str())) &&
        SUCCEEDED(link->SetWorkingDirectory(Parent(target).c_str())) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&persist))) &&
        SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) &&
        SUCCEEDED(persist->Save(stream, TRUE))) {
        HGLOBAL memory = nullptr;
        STATSTG stat = {};
        if (SUCCEEDED(GetHGlobalFromStream(stream, &memory)) &&
            SUCCEEDED(stream->Stat(&stat, STATFLAG_NONAME))) {
            if (const auto* start = static_cast<const char*>(GlobalLock(memory))) {
                bytes.assign(start, static_cast<size_t>(stat.cbSize.QuadPart));
                GlobalUnlock(memory);
            }
        }
    }
    for (IUnknown* used : {static_cast<IUnknown*>(stream), static_cast<IUnknown*>(persist),
                           static_cast<IUnknown*>(link)}) {
        if (used != nullptr) {
            used->Release();
        }
    }
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return bytes;
}

// Puts the Start menu entry SHORTCUT, leading to TARGET, in place for the installation in FOLDER:
// where no file has its name, or where the one there is the setup's (RECORDED, as IsOurLink). Its
// bytes are recorded in the installation's list and entry, then written through a draft: a stop
// anywhere leaves a link known as ours, or the one before. A link or file of the user's stays.
// Gives "" or why not.
std::wstring PlaceShortcut(const std::wstring& folder, Installation& installation,
                           const std::wstring& shortcut, const std::wstring& target,
                           const std::vector<std::optional<Record>>& recorded,
                           const std::wstring& legacyFolder) {
    if (Exists(shortcut) && !IsOurLink(shortcut, recorded, legacyFolder)) {
        return shortcut +
               L": il collegamento non è quello che l'installazione vi ha scritto, e "
               L"resta com'è.";
    }
    const std::string bytes = LinkBytes(target);
    if (bytes.empty()) {
        return Failure(shortcut, L"IShellLinkW", ERROR_INVALID_FUNCTION);
    }
    if (auto why = MakeFolders(Parent(shortcut)); !why.empty()) {
        return why;
    }
    installation.link = Record{shortcut, bytes.size(), Sha256(bytes)};
    std::wstring why = WriteList(folder, installation);
    RecordInEntry(IsAllUsers(installation.kind), installation);
    if (why.empty()) {
        why = WriteThroughDraft(shortcut, bytes, kLinkDraft);
    }
    return why;
}

// Removes the Start menu entry of INSTALLATION in FOLDER where it is the setup's (the link it
// recorded; for an earlier setup's installation, the link SHORTCUT where it leads there).
void RemoveShortcut(const Installation& installation, const std::wstring& folder,
                    const std::wstring& shortcut) {
    const std::wstring path = installation.link ? installation.link->name : shortcut;
    if (path.empty()) {
        return;
    }
    RemoveDrafts(Parent(path), kLinkDraft);
    if (!IsOurLink(path, {installation.link}, installation.link ? std::wstring() : folder)) {
        return;
    }
    Handle handle = OpenToDelete(Parent(path), path.substr(path.find_last_of(L'\\') + 1));
    if (handle.Valid()) {
        DeleteOpened(handle);
    }
}

// The entries of INSTALLATION in FOLDER. Gives "" or why one could not be written.
std::wstring WriteEntries(const std::wstring& folder, const Installation& installation,
                          const Entry& entry) {
    const bool allUsers = IsAllUsers(installation.kind);
    const std::wstring program = Join(Join(folder, installation.slot), kProgram);
    const std::wstring uninstaller = L"\"" + Join(folder, kUninstaller) + L"\"";
    HKEY key = nullptr;
    const LSTATUS created =
        RegCreateKeyExW(RootOf(allUsers), kUninstallKey, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) {
        return Failure(kUninstallKey, L"RegCreateKeyExW", static_cast<DWORD>(created));
    }
    Step();
    // Windows lists an entry once it has a name: the name comes last, so that a listed entry is
    // whole. Run in place (_?=), the uninstaller is the process that whoever started it waits for.
    const bool ok = SetString(key, L"InstallLocation", folder) &&
                    SetString(key, L"DisplayIcon", program + L",0") &&
                    SetString(key, L"UninstallString", uninstaller + L" _?=" + folder) &&
                    SetString(key, L"QuietUninstallString", uninstaller + L" /S _?=" + folder) &&
                    SetString(key, L"DisplayVersion", installation.version) &&
                    SetString(key, L"Publisher", entry.publisher) &&
                    SetNumber(key, L"EstimatedSize", entry.sizeKiB) &&
                    SetNumber(key, L"NoModify", 1) && SetNumber(key, L"NoRepair", 1) &&
                    SetString(key, kListValue, ListText(installation)) &&
                    SetString(key, L"DisplayName", entry.name);
    // Kept by an earlier setup for a move it had not finished.
    if (RegDeleteValueW(key, L"MovedFrom") == ERROR_SUCCESS) {
        Step();
    }
    // On the disk before the older version goes, which the entry named until now.
    RegFlushKey(key);
    RegCloseKey(key);
    if (!ok) {
        return Failure(kUninstallKey, L"RegSetValueExW", ERROR_WRITE_FAULT);
    }
    return {};
}

// Removes the entry of ALLUSERS' kind, its name first: Windows no longer lists it, whatever is
// left of it.
void RemoveEntry(bool allUsers) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(allUsers), kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        if (RegDeleteValueW(key, L"DisplayName") == ERROR_SUCCESS) {
            Step();
        }
        RegCloseKey(key);
    }
    if (RegDeleteTreeW(RootOf(allUsers), kUninstallKey) == ERROR_SUCCESS) {
        Step();
    }
    if (RegDeleteKeyExW(RootOf(allUsers), kUninstallKey, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS) {
        Step();
    }
}

// --- The work folder and the journal

std::wstring WorkFolder(const std::wstring& folder) {
    return Join(folder, kWork);
}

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

// Whether FOLDER's work folder is a folder of its own (not a link) holding only the names a job
// writes there.
bool WorkFolderHoldsOnlyOurNames(const std::wstring& folder) {
    const Handle handle =
        OpenToDelete(folder, kWork, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const auto identity = handle.Valid() ? IdentityOf(handle.value) : std::nullopt;
    if (!identity || (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    for (const auto& child : Children(WorkFolder(folder))) {
        if ((child.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            std::none_of(std::begin(kWorkFiles), std::end(kWorkFiles),
                         [&](const wchar_t* name) { return SameText(child.cFileName, name); })) {
            return false;
        }
    }
    return true;
}

Pending ReadPending(const std::wstring& folder, bool allUsers) {
    Pending pending;
    const std::wstring work = WorkFolder(folder);
    if (!Exists(work)) {
        return pending;
    }
    const std::wstring anchor = ReadValue(allUsers, kAnchorValue);
    pending.state = Pending::Foreign;
    pending.why = L"La cartella " + work +
                  L" non è il lavoro di un'installazione di Corvessa in corso: contiene file "
                  L"che questa installazione non ha scritto, oppure è un collegamento. Resta "
                  L"com'è: spostarla o rimuoverla, poi riprovare.";
    if (!WorkFolderHoldsOnlyOurNames(folder)) {
        return pending;
    }
    const auto text = ReadFileText(work, kJournal);
    if (!text) {
        // Without a journal a job had not begun, or had ended: only its own mark makes the
        // files in the work folder its own, and an empty work folder is nobody's loss.
        const bool marked =
            !anchor.empty() && SameText(anchor.substr(anchor.find(L' ') + 1), folder);
        if (marked || Children(work).empty()) {
            pending.state = Pending::Leftover;
        }
        return pending;
    }
    const auto journal = ParseJournal(*text);
    if (!journal || anchor != AnchorText(*text, folder) || journal->kind != KindName(allUsers)) {
        return pending;
    }
    pending.state = Pending::Job;
    pending.journal = *journal;
    return pending;
}

// Removes FOLDER's work folder of a job of ours, the journal last, then the job's mark. Gives
// "" or why it stays.
std::wstring RemoveWorkFolder(const std::wstring& folder, bool allUsers) {
    const std::wstring work = WorkFolder(folder);
    if (Exists(work)) {
        for (const wchar_t* name : {kJournalDraft, kList, kUninstaller, kJournal}) {
            Handle handle = OpenToDelete(work, name);
            if (handle.Valid()) {
                DeleteOpened(handle);
            }
        }
        RemoveEmptyFolder(folder, kWork);
        if (Exists(work)) {
            return work + L": la cartella di lavoro non può essere rimossa.";
        }
    }
    const std::wstring anchor = ReadValue(allUsers, kAnchorValue);
    if (!anchor.empty() && SameText(anchor.substr(anchor.find(L' ') + 1), folder)) {
        ClearAnchor(allUsers);
    }
    return {};
}

// --- Jobs, in steps

// Removes RECORDS from FOLDER where they are ours, through the claims CLAIMS already holds for
// some; files not ours stay. Gives the records that are ours and stayed, and why, in LEFT.
void RemoveOwned(const std::wstring& folder, const std::vector<Record>& records,
                 std::vector<Claim>* claims, std::vector<Record>& left,
                 std::vector<std::wstring>& why) {
    for (const auto& record : records) {
        Claim claim;
        if (claims != nullptr) {
            for (auto& held : *claims) {
                if (held.found == Found::Ours && SameText(held.path, Join(folder, record.name))) {
                    claim = std::move(held);
                    held.found = Found::Missing;
                }
            }
        }
        if (claim.found != Found::Ours) {
            claim = ClaimFile(folder, record);
        }
        std::wstring reason;
        if (claim.found == Found::Ours) {
            reason = DeleteClaimed(claim);
        } else if (claim.found == Found::Failed) {
            reason = claim.reason;
        }
        if (!reason.empty()) {
            left.push_back(record);
            why.push_back(reason);
        }
    }
    for (const auto& sub : FoldersOf(records)) {
        RemoveEmptyFolder(folder, sub);
    }
}

// Claims each of RECORDS in FOLDER, so that nothing else can open them until they go. Gives ""
// or the outcome that stops the job (another program holds one, or it cannot be opened), with
// every claim let go.
std::optional<Outcome> ClaimAll(const std::wstring& folder, const std::vector<Record>& records,
                                std::vector<Claim>& claims, const wchar_t* verb) {
    for (const auto& record : records) {
        Claim claim = ClaimFile(folder, record);
        if (claim.found == Found::Failed) {
            claims.clear();
            Outcome outcome;
            outcome.code = claim.shared ? kExitHeld : kExitRefused;
            outcome.message =
                L"Non è possibile " + std::wstring(verb) + L" " +
                (claim.shared ? claim.path +
                                    L": il file è aperto da un altro programma (ad esempio "
                                    L"un antivirus o un programma di backup)."
                              : claim.reason);
            return outcome;
        }
        if (claim.found == Found::Ours) {
            claims.push_back(std::move(claim));
        }
    }
    return std::nullopt;
}

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) {
        text += (text.empty() ? L"" : L"\r\n") + line;
    }
    return text;
}

// Writes FOLDER's list as INSTALLATION, in one step.
std::wstring WriteList(const std::wstring& folder, const Installation& installation) {
    return WriteThroughDraft(Join(folder, kList), Utf8(ListText(installation)), kListDraft);
}

// The setup's own list, read as it is, whether or not its files agree.
std::optional<Installation> ReadList(const std::wstring& folder) {
    const auto text = ReadFileText(folder, kList);
    return text ? ParseList(*text) : std::nullopt;
}

// The job after its switch (the list names the new version): the new uninstaller, the entries,
// then the older version goes, the journal last.
Outcome Finish(const std::wstring& folder, const Journal& journal, const Entry& caller,
               std::vector<Claim>* claims) {
    Outcome outcome;
    const bool allUsers = IsAllUsers(journal.kind);
    std::vector<std::wstring> why;
    // The uninstaller, drafted in the work folder before the switch.
    if (const Record* uninstaller = Find(journal.added, kUninstaller)) {
        const auto there = MeasureFile(folder, kUninstaller);
        if (!there || !SameContent(*there, *uninstaller)) {
            const auto draft = MeasureFile(WorkFolder(folder), kUninstaller);
            const std::wstring replaced =
                draft && SameContent(*draft, *uninstaller)
                    ? Replace(Join(WorkFolder(folder), kUninstaller), Join(folder, kUninstaller))
                    : Join(folder, kUninstaller) + L": manca la nuova versione del file.";
            if (!replaced.empty()) {
                // The list names the new uninstaller: the job stays for the next run to finish.
                outcome.code = kExitIncomplete;
                outcome.message = L"Restano da completare:\r\n" + replaced;
                return outcome;
            }
        }
    }
    Entry entry = caller;
    entry.name = journal.name.empty() ? caller.name : journal.name;
    entry.publisher = journal.publisher.empty() ? caller.publisher : journal.publisher;
    entry.sizeKiB = journal.sizeKiB;
    Installation installation = NewInstallation(journal);
    // The list as the switch wrote it, or as a run stopped after it left it: its link too.
    if (const auto listed = ReadList(folder)) {
        installation.link = listed->link;
    }
    if (auto failed = WriteEntries(folder, installation, entry); !failed.empty()) {
        why.push_back(failed);
    }
    if (!entry.shortcut.empty()) {
        const auto before = installation.link;
        if (auto failed = PlaceShortcut(folder, installation, entry.shortcut,
                                        Join(Join(folder, installation.slot), kProgram),
                                        {journal.link, before}, journal.link ? L"" : folder);
            !failed.empty()) {
            why.push_back(failed);
        }
    }
    std::vector<Record> left;
    RemoveOwned(folder, journal.removed, claims, left, why);
    if (!left.empty()) {
        // The older version's files that stayed remain the installation's, for the next job.
        Installation kept = installation;
        kept.files.insert(kept.files.end(), left.begin(), left.end());
        if (auto failed = WriteList(folder, kept); !failed.empty()) {
            why.push_back(failed);
        }
        RecordInEntry(allUsers, kept);
    }
    if (auto failed = RemoveWorkFolder(folder, allUsers); !failed.empty()) {
        why.push_back(failed);
    }
    if (!why.empty()) {
        outcome.code = kExitIncomplete;
        outcome.message = L"Corvessa " + journal.version + L" è installato in " + folder +
                          L", ma restano questi file:\r\n" + JoinLines(why);
    }
    return outcome;
}

// Undoes a job before its switch: the new version's files go, then the work folder, the journal
// last.
Outcome Undo(const std::wstring& folder, const Journal& journal) {
    Outcome outcome;
    std::vector<Record> left;
    std::vector<std::wstring> why;
    std::vector<Record> slotFiles = Without(journal.added, {Record{kUninstaller, 0, {}}});
    RemoveOwned(folder, slotFiles, nullptr, left, why);
    RemoveEmptyFolder(folder, journal.slot);
    if (!why.empty()) {
        outcome.code = kExitRefused;
        outcome.message = L"Non è possibile annullare l'installazione interrotta di Corvessa " +
                          journal.version + L":\r\n" + JoinLines(why);
        return outcome;
    }
    if (auto failed = RemoveWorkFolder(folder, IsAllUsers(journal.kind)); !failed.empty()) {
        outcome.code = kExitRefused;
        outcome.message = failed;
    }
    return outcome;
}

// The folder in FOLDER for VERSION: one that is neither there nor named by the list.
std::wstring ChooseSlot(const std::wstring& folder, const std::wstring& version,
                        const std::vector<Record>& listed) {
    for (int n = 1; n < 100; ++n) {
        const std::wstring slot = n == 1 ? version : version + L"-" + std::to_wstring(n);
        const bool named = std::any_of(listed.begin(), listed.end(), [&](const Record& r) {
            return StartsWith(r.name, slot + L"\\");
        });
        if (!Exists(Join(folder, slot)) && !named) {
            return slot;
        }
    }
    return {};
}

Outcome Refusal(const std::wstring& message) {
    Outcome outcome;
    outcome.code = kExitRefused;
    outcome.message = message;
    return outcome;
}

// Why FOLDER's list, which is there, cannot be read (held open by another program, say); "".
std::wstring ListUnreadable(const std::wstring& folder) {
    const std::wstring path = Join(folder, kList);
    const Handle file = OpenItself(path, GENERIC_READ, FILE_SHARE_READ);
    const DWORD error = file.Valid() ? 0 : GetLastError();
    if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {};
    }
    return Failure(path, L"CreateFileW", error);
}

}  // namespace

// --- Names, records and lists

bool IsPlainRelative(const std::wstring& name) {
    if (name.empty() || name.front() == L'\\' || name.back() == L'\\' ||
        name.find(L"\\\\") != std::wstring::npos) {
        return false;
    }
    for (const wchar_t c : name) {
        if (c < 32 || std::wcschr(L"<>:\"/|?*", c) != nullptr) {
            return false;
        }
    }
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find(L'\\', start);
        if (end == std::wstring::npos) {
            end = name.size();
        }
        const std::wstring part = name.substr(start, end - start);
        if (part == L"." || part == L".." || part.back() == L'.' || part.back() == L' ' ||
            IsDeviceName(part)) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::wstring RecordText(const Record& record) {
    return record.sha256 + L" " + std::to_wstring(record.size) + L" " + record.name;
}

std::optional<Record> ParseRecord(const std::wstring& text) {
    const size_t first = text.find(L' ');
    const size_t second = first == std::wstring::npos ? first : text.find(L' ', first + 1);
    if (first != 64 || second == std::wstring::npos || second == first + 1 || second > 85) {
        return std::nullopt;
    }
    Record record;
    record.sha256 = text.substr(0, first);
    const std::wstring size = text.substr(first + 1, second - first - 1);
    record.name = text.substr(second + 1);
    if (!std::all_of(record.sha256.begin(), record.sha256.end(),
                     [](wchar_t c) { return std::wcschr(L"0123456789abcdef", c) != nullptr; }) ||
        !std::all_of(size.begin(), size.end(), [](wchar_t c) { return std::iswdigit(c); }) ||
        size.size() > 19 || !IsPlainRelative(record.name)) {
        return std::nullopt;
    }
    record.size = std::wcstoull(size.c_str(), nullptr, 10);
    return record;
}

std::wstring ListText(const Installation& installation) {
    std::wstring text = L"format=" + std::wstring(kFormat) + L"\r\nkind=" + installation.kind +
                        L"\r\nversion=" + installation.version + L"\r\nslot=" + installation.slot +
                        L"\r\n";
    for (const auto& record : installation.files) {
        text += L"file=" + RecordText(record) + L"\r\n";
    }
    if (installation.link) {
        text += L"link=" + RecordText(*installation.link) + L"\r\n";
    }
    if (!installation.user.empty()) {
        text += L"user=" + installation.user + L"\r\n";
    }
    return text;
}

std::optional<Installation> ParseList(const std::string& text) {
    Installation installation;
    bool formatted = false;
    for (const auto& [key, value] : Fields(text)) {
        if (key == L"format") {
            formatted = value == kFormat;
        } else if (key == L"kind") {
            installation.kind = value;
        } else if (key == L"version") {
            installation.version = value;
        } else if (key == L"slot") {
            installation.slot = value;
        } else if (key == L"link") {
            installation.link = ParseLink(value);
        } else if (key == L"user") {
            installation.user = value;
        } else if (key == L"file") {
            // A line the setup did not write is ignored, never obeyed.
            auto record = ParseRecord(value);
            if (record && !SameText(record->name, kList) &&
                !SameText(record->name.substr(0, std::wcslen(kWork)), kWork) &&
                !Find(installation.files, record->name)) {
                installation.files.push_back(*record);
            }
        }
    }
    if (!formatted || (installation.kind != L"all" && installation.kind != L"user") ||
        !IsVersionText(installation.version) || !IsPlainRelative(installation.slot) ||
        installation.slot.find(L'\\') != std::wstring::npos) {
        return std::nullopt;
    }
    return installation;
}

std::optional<Installation> ReadInstallation(const std::wstring& folder,
                                             const std::wstring& legacyKind,
                                             const std::vector<std::wstring>& programNames) {
    const auto text = ReadFileText(folder, kList);
    if (text) {
        if (auto installation = ParseList(*text)) {
            return installation;
        }
    } else if (!legacyKind.empty() && !Exists(Join(folder, kList)) &&
               EntryNames(IsAllUsers(legacyKind), folder)) {
        // The list is gone, and the entry that names the folder still has it: the installation
        // is there where its uninstaller is, with the bytes that copy records.
        const auto installation = ParseList(Utf8(ReadValue(IsAllUsers(legacyKind), kListValue)));
        const Record* uninstaller =
            installation ? Find(installation->files, kUninstaller) : nullptr;
        const auto there = MeasureFile(folder, kUninstaller);
        if (installation && installation->kind == legacyKind && uninstaller != nullptr && there &&
            SameContent(*there, *uninstaller)) {
            return installation;
        }
    }
    // An earlier setup's installation: a list of names (or, older still, none) in a folder that
    // the entry of its kind names, holding Corvessa's program and uninstaller. What it names is
    // measured now; from here on it is proved like any other.
    const bool allUsers = IsAllUsers(legacyKind);
    if (legacyKind.empty() || !EntryNames(allUsers, folder) ||
        (text && text->rfind("format=", 0) == 0) || !MeasureFile(folder, kUninstaller)) {
        return std::nullopt;
    }
    std::vector<std::wstring> names;
    if (text) {
        for (const auto& line : Lines(*text)) {
            if (IsPlainRelative(line) && !SameText(line, kList)) {
                names.push_back(line);
            }
        }
    } else {
        // The setup that kept no list put the program at the top of the folder: only the names
        // the program is made of are its.
        names = programNames;
        names.push_back(kUninstaller);
    }
    Installation installation;
    installation.kind = legacyKind;
    installation.legacy = true;
    installation.version = L"0";
    for (const auto& name : names) {
        if (SameText(name.substr(name.find_last_of(L'\\') + 1), kProgram)) {
            installation.slot = Parent(name);
        }
    }
    if (!Exists(Join(Join(folder, installation.slot), kProgram))) {
        return std::nullopt;
    }
    for (const auto& name : names) {
        if (auto record = MeasureFile(folder, name)) {
            installation.files.push_back(*record);
        }
    }
    return installation;
}

std::wstring CurrentUser() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    std::wstring sid;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    LPWSTR text = nullptr;
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
        ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        sid = text;
        LocalFree(text);
    }
    CloseHandle(token);
    return sid;
}

bool IsNewer(const std::wstring& a, const std::wstring& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() || j < b.size()) {
        unsigned long x = 0;
        unsigned long y = 0;
        while (i < a.size() && std::iswdigit(a[i])) {
            x = x * 10 + static_cast<unsigned long>(a[i++] - L'0');
        }
        while (j < b.size() && std::iswdigit(b[j])) {
            y = y * 10 + static_cast<unsigned long>(b[j++] - L'0');
        }
        if (x != y) {
            return x > y;
        }
        while (i < a.size() && !std::iswdigit(a[i])) {
            ++i;
        }
        while (j < b.size() && !std::iswdigit(b[j])) {
            ++j;
        }
    }
    return false;
}

std::optional<std::wstring> GivenFolder(const std::wstring& commandLine) {
    size_t at = commandLine.size();
    for (;;) {
        at = at == 0 ? std::wstring::npos : commandLine.rfind(L"/D=", at - 1);
        if (at == std::wstring::npos) {
            return std::nullopt;
        }
        if (at > 0 && (commandLine[at - 1] == L' ' || commandLine[at - 1] == L'"')) {
            break;
        }
    }
    const bool quotedBefore = commandLine[at - 1] == L'"';
    std::wstring folder = commandLine.substr(at + 3);
    while (!folder.empty() && folder.back() == L' ') {
        folder.pop_back();
    }
    // "/D=C:\a b": the quote that closed the argument.
    if (quotedBefore && !folder.empty() && folder.back() == L'"') {
        folder.pop_back();
    }
    // /D="C:\a b": the quotes around the folder.
    if (folder.size() >= 2 && folder.front() == L'"' && folder.back() == L'"') {
        folder = folder.substr(1, folder.size() - 2);
    }
    return folder;
}

// --- Paths

std::wstring CanonicalPath(const std::wstring& given, std::wstring* why) {
    std::wstring path = given;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = WithoutPrefix(path);
    const bool drive =
        path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    const size_t serverEnd = path.find(L'\\', 2);
    const size_t shareEnd =
        serverEnd == std::wstring::npos ? serverEnd : path.find(L'\\', serverEnd + 1);
    const bool share = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' &&
                       serverEnd != std::wstring::npos && serverEnd > 2 &&
                       serverEnd + 1 < path.size() && shareEnd != serverEnd + 1;
    if (!drive && !share) {
        return {};
    }
    for (size_t i = 0; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c < 32 || std::wcschr(L"<>\"|?*", c) != nullptr || (c == L':' && !(drive && i == 1))) {
            return {};
        }
    }
    std::wstring full(kPathBuffer, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), kPathBuffer, full.data(), nullptr);
    if (length == 0 || length >= kPathBuffer) {
        return {};
    }
    full.resize(length);
    // The volume's root: the drive, or the network share. Where it cannot be reached the path is
    // refused as given, never taken as a path on another volume.
    const std::wstring root =
        drive ? full.substr(0, 3)
              : (shareEnd == std::wstring::npos ? full : full.substr(0, shareEnd)) + L'\\';
    {
        const Handle handle = OpenFollowing(root);
        if (!handle.Valid()) {
            if (why != nullptr) {
                *why = Failure(root, L"CreateFileW", GetLastError());
            }
            return {};
        }
    }
    // The part that exists, as the file system names it; the rest as written.
    std::wstring existing = full;
    std::wstring rest;
    for (;;) {
        while (existing.size() > root.size() && existing.back() == L'\\') {
            existing.pop_back();
        }
        const Handle handle = OpenFollowing(existing);
        if (handle.Valid()) {
            std::wstring found = FinalPath(handle.value);
            if (found.empty()) {
                return {};
            }
            if (found.back() == L'\\' && (!rest.empty() || found.size() > 3)) {
                found.pop_back();
            }
            return found + rest;
        }
        const size_t slash = existing.find_last_of(L'\\');
        if (existing.size() <= root.size() || slash == std::wstring::npos ||
            slash + 1 >= existing.size()) {
            return full.size() > 3 && full.back() == L'\\' ? full.substr(0, full.size() - 1) : full;
        }
        rest = existing.substr(slash) + rest;
        existing = existing.substr(0, slash);
        if (existing.size() < root.size()) {
            existing = root;
        }
    }
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    if (SameText(a, b)) {
        return true;
    }
    const auto first = IdentityOf(a);
    const auto second = IdentityOf(b);
    return first && second && *first == *second;
}

bool IsSameOrInside(const std::wstring& path, const std::wstring& folder) {
    if (path.empty() || folder.empty()) {
        return false;
    }
    if (SameText(path, folder) ||
        StartsWith(path, folder.back() == L'\\' ? folder : folder + L'\\')) {
        return true;
    }
    const auto target = IdentityOf(folder);
    if (!target) {
        return false;
    }
    for (std::wstring p = path; !p.empty(); p = Parent(p)) {
        std::wstring probe = p.size() == 2 && p[1] == L':' ? p + L'\\' : p;
        const auto identity = IdentityOf(probe);
        if (identity && *identity == *target) {
            return true;
        }
    }
    return false;
}

// --- Folder rules

Places ReadPlaces(bool allUsers) {
    Places places;
    places.allUsers = allUsers;
    wchar_t windows[MAX_PATH] = {};
    if (GetSystemWindowsDirectoryW(windows, MAX_PATH) > 0) {
        places.windows = CanonicalPath(windows);
    }
    for (const KNOWNFOLDERID& id :
         {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86, FOLDERID_UserProgramFiles}) {
        PWSTR path = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
            places.programCollections.push_back(CanonicalPath(path));
        }
        CoTaskMemFree(path);
    }
    places.thisKindInstallation = CanonicalPath(ReadInstallLocation(allUsers));
    places.otherKindInstallation = CanonicalPath(ReadInstallLocation(!allUsers));
    return places;
}

FolderCheck CheckFolder(const std::wstring& given, const Places& places) {
    FolderCheck check;
    std::wstring unreachable;
    const std::wstring folder = CanonicalPath(given, &unreachable);
    const std::wstring example = places.programCollections.empty()
                                     ? std::wstring(L"C:\\Program Files\\Corvessa")
                                     : Join(places.programCollections.front(), L"Corvessa");
    const std::wstring kind = KindName(places.allUsers);
    auto refuse = [&](const std::wstring& why) {
        check.folder.clear();
        check.refusal = why;
        return check;
    };
    if (!unreachable.empty()) {
        return refuse(L"La cartella " + given + L" non è raggiungibile: " + unreachable);
    }
    if (folder.empty()) {
        return refuse(L"Indicare il percorso completo di una cartella, ad esempio " + example +
                      L" (senza i caratteri < > : \" | ? *).");
    }
    if (folder.size() <= 3 || Parent(folder).empty() ||
        (folder.rfind(L"\\\\", 0) == 0 && std::count(folder.begin(), folder.end(), L'\\') < 4)) {
        return refuse(folder +
                      L" è la cartella principale di un'unità: scegliere una cartella per "
                      L"Corvessa, ad esempio " +
                      Join(folder, L"Corvessa") + L".");
    }
    // A name no folder can have on Windows (a device, or one that ends in a blank or a dot):
    // refused here, before any of the folders before it is made.
    for (std::wstring part = folder; Parent(part).size() > 0 && part.size() > 3;
         part = Parent(part)) {
        const std::wstring name = part.substr(part.find_last_of(L'\\') + 1);
        if (name.empty() || IsDeviceName(name) || name.back() == L' ' || name.back() == L'.') {
            return refuse(L"Il percorso " + folder + L" contiene il nome \"" + name +
                          L"\", che Windows non permette per una cartella: scegliere un altro "
                          L"percorso.");
        }
    }
    if (folder.size() + 1 + places.longestName > kLongestShortPath) {
        return refuse(L"Il percorso " + folder +
                      L" è troppo lungo: i file di Corvessa supererebbero i " +
                      std::to_wstring(kLongestShortPath) +
                      L" caratteri che Windows consente. Scegliere una cartella con un percorso "
                      L"più corto.");
    }
    if (IsSameOrInside(folder, places.windows)) {
        return refuse(
            L"Corvessa non può essere installato nella cartella di Windows né in una sua "
            L"sottocartella.");
    }
    for (const auto& collection : places.programCollections) {
        if (SameFile(folder, collection)) {
            return refuse(folder +
                          L" è la cartella che raccoglie i programmi: scegliere una cartella per "
                          L"Corvessa al suo interno, ad esempio " +
                          Join(folder, L"Corvessa") + L".");
        }
    }
    if (Exists(folder) && !IsFolder(folder)) {
        return refuse(folder + L" è un file, non una cartella.");
    }
    const auto otherKind =
        places.allUsers ? L"solo per l'utente attuale, che un'installazione per tutti gli utenti "
                          L"non modifica"
                        : L"per tutti gli utenti, che un'installazione solo per l'utente attuale "
                          L"non modifica";
    if (const std::wstring elsewhere = InstalledElsewhere(folder, places.allUsers);
        !elsewhere.empty()) {
        return refuse(ElsewhereRefusal(elsewhere));
    }
    if (IsSameOrInside(folder, places.otherKindInstallation)) {
        return refuse(L"In " + places.otherKindInstallation + L" c'è l'installazione di Corvessa " +
                      otherKind + L": scegliere un'altra cartella.");
    }
    check.folder = folder;
    if (!IsFolder(folder)) {
        return check;
    }
    // An earlier setup's installation that kept no list is known by its program.
    const auto installation = ReadInstallation(folder, kind, {kProgram});
    if (installation && installation->kind != kind) {
        return refuse(L"In " + folder + L" c'è un'installazione di Corvessa " + otherKind +
                      L": scegliere un'altra cartella.");
    }
    if (const std::wstring theirs =
            installation ? AnotherUsers(*installation, folder) : std::wstring();
        !theirs.empty()) {
        return refuse(theirs);
    }
    const Pending pending = ReadPending(folder, places.allUsers);
    if (pending.state == Pending::Foreign) {
        return refuse(pending.why);
    }
    if (installation) {
        return check;
    }
    // Anything but what a job of the setup's left unfinished makes the folder another's.
    for (const auto& child : Children(folder)) {
        const bool ours =
            (SameText(child.cFileName, kWork) && pending.state != Pending::None) ||
            (pending.state == Pending::Job && SameText(child.cFileName, pending.journal.slot));
        if (!ours) {
            return refuse(L"La cartella " + folder +
                          L" contiene già altri file, e non un'installazione di Corvessa. "
                          L"Scegliere una cartella nuova o vuota: Corvessa non sostituisce né "
                          L"rimuove file che non sono suoi.");
        }
    }
    return check;
}

// --- Running copies

std::wstring RunningCopy(const std::wstring& folder) {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot.Valid()) {
        return L"?";
    }
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.value, &entry); more;
         more = Process32NextW(snapshot.value, &entry)) {
        if (!SameText(entry.szExeFile, kProgram)) {
            continue;
        }
        Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        std::wstring image(kPathBuffer, L'\0');
        DWORD size = kPathBuffer;
        if (!process.Valid() ||
            !QueryFullProcessImageNameW(process.value, 0, image.data(), &size)) {
            return L"?";
        }
        image.resize(size);
        const std::wstring path = CanonicalPath(image);
        if (IsSameOrInside(path, folder)) {
            return path;
        }
    }
    return {};
}

// --- Jobs

namespace {
// Whether the job of JOURNAL in FOLDER has made its switch: the list names its version.
bool Switched(const std::wstring& folder, const Journal& journal) {
    const auto list = ReadList(folder);
    return list && list->kind == journal.kind && list->version == journal.version &&
           SameText(list->slot, journal.slot);
}
}  // namespace

Outcome Recover(const std::wstring& folder, const Entry& caller) {
    Outcome outcome;
    const Pending pending = ReadPending(folder, caller.allUsers);
    switch (pending.state) {
        case Pending::None:
            return outcome;
        case Pending::Foreign:
            return Refusal(pending.why);
        case Pending::Leftover:
            if (auto failed = RemoveWorkFolder(folder, caller.allUsers); !failed.empty()) {
                return Refusal(failed);
            }
            return outcome;
        case Pending::Job:
            break;
    }
    const Journal& journal = pending.journal;
    const bool switched = Switched(folder, journal);
    RemoveDrafts(folder, kListDraft);
    outcome = switched ? Finish(folder, journal, caller, nullptr) : Undo(folder, journal);
    outcome.recovered =
        L"L'installazione di Corvessa " + journal.version + L" in " + folder +
        (switched ? L", interrotta, è stata completata." : L", interrotta, è stata annullata.");
    if (outcome.code != kExitDone) {
        outcome.recovered = L"L'installazione di Corvessa " + journal.version + L" in " + folder +
                            L", interrotta, non è stata " +
                            (switched ? L"completata." : L"annullata.");
    }
    return outcome;
}

namespace {
// Whether the job an earlier run left in FOLDER, if any, is over: a job completed with files
// left (named in what it recovered) counts, as its list keeps them for the next job.
bool RecoveredOrNone(Outcome& outcome, const std::wstring& folder) {
    if (outcome.code == kExitIncomplete && !Exists(WorkFolder(folder))) {
        outcome.recovered += L"\r\n" + outcome.message;
        outcome.code = kExitDone;
        outcome.message.clear();
    }
    return outcome.code == kExitDone;
}

// The folder of the job of ALLUSERS' kind at work, as the mark in the entry names it; "".
std::wstring AnchoredFolder(bool allUsers) {
    const std::wstring anchor = ReadValue(allUsers, kAnchorValue);
    const size_t blank = anchor.find(L' ');
    return blank == std::wstring::npos ? std::wstring() : CanonicalPath(anchor.substr(blank + 1));
}

// Finishes or undoes, first, the job of ENTRY's kind that an earlier run left unfinished wherever
// it is (the entry's mark names its folder: a first install into a folder of the user's has no
// other trace), then one left in FOLDER.
Outcome RecoverEverywhere(const std::wstring& folder, const Entry& entry) {
    Outcome outcome;
    const std::wstring anchored = AnchoredFolder(entry.allUsers);
    for (const std::wstring& place : {anchored, folder}) {
        if (place.empty() || (&place == &anchored && SameFile(place, folder))) {
            continue;
        }
        const Outcome there = Recover(place, entry);
        outcome.code = there.code;
        outcome.message = there.message;
        outcome.recovered += there.recovered;
        if (!RecoveredOrNone(outcome, place)) {
            break;
        }
    }
    return outcome;
}
}  // namespace

// --- Folder rules, continued

std::wstring InstalledElsewhere(const std::wstring& folder, bool allUsers) {
    const std::wstring installed = CanonicalPath(ReadInstallLocation(allUsers));
    if (installed.empty() || SameFile(installed, folder) || !IsFolder(installed) ||
        !ReadInstallation(installed, KindName(allUsers), {kProgram})) {
        return {};
    }
    return installed;
}

std::wstring ElsewhereRefusal(const std::wstring& installed) {
    return L"Corvessa è già installato in " + installed +
           L", e un'installazione non si sposta. Per installarlo in un'altra cartella, rimuoverlo "
           L"prima (Impostazioni, App, App installate): poi la cartella si potrà scegliere di "
           L"nuovo.";
}

Outcome Install(const std::wstring& folder, const std::wstring& payload, const Entry& entry) {
    const std::wstring kind = KindName(entry.allUsers);
    Outcome outcome = RecoverEverywhere(folder, entry);
    if (outcome.code != kExitDone) {
        return outcome;
    }
    // A refusal changes nothing, whether or not Corvessa is installed there.
    auto refuse = [&](const std::wstring& message) {
        outcome.code = kExitRefused;
        outcome.message = message + L"\r\nNon è stato modificato nulla.";
        return outcome;
    };
    // One job, one folder: an installation of this kind elsewhere is not moved here.
    if (const std::wstring elsewhere = InstalledElsewhere(folder, entry.allUsers);
        !elsewhere.empty()) {
        return refuse(ElsewhereRefusal(elsewhere));
    }

    // What the payload holds, as the list will record it.
    const std::wstring source = Join(payload, L"program");
    std::vector<std::wstring> programFiles;
    ListFiles(source, L"", programFiles);
    std::sort(programFiles.begin(), programFiles.end());
    if (programFiles.empty()) {
        return refuse(L"L'installazione è incompleta: manca " + source + L".");
    }
    std::vector<Record> payloadFiles;
    for (const auto& name : programFiles) {
        auto record = MeasureFile(source, name);
        if (!record) {
            return refuse(L"L'installazione è incompleta: non si legge " + Join(source, name) +
                          L".");
        }
        payloadFiles.push_back(*record);
    }
    const auto uninstaller = MeasureFile(payload, kUninstaller);
    if (!uninstaller) {
        return refuse(L"L'installazione è incompleta: manca " + Join(payload, kUninstaller) + L".");
    }

    // What is there now: only the setup's own installation of this kind, never a newer one.
    std::optional<Installation> old;
    if (IsFolder(folder)) {
        old = ReadInstallation(folder, kind, programFiles);
        if (const std::wstring unreadable = ListUnreadable(folder); !unreadable.empty()) {
            return refuse(L"Non è possibile leggere l'elenco dei file installati " + unreadable);
        }
        if (Exists(Join(folder, kList)) && !old) {
            return refuse(L"In " + folder + L" c'è un elenco " + kList +
                          L" che non è di un'installazione di Corvessa " +
                          (entry.allUsers ? L"per tutti gli utenti." : L"per l'utente attuale."));
        }
        if (old && old->kind != kind) {
            return refuse(L"In " + folder + L" c'è un'installazione di Corvessa dell'altro tipo.");
        }
        if (const std::wstring theirs = old ? AnotherUsers(*old, folder) : std::wstring();
            !theirs.empty()) {
            return refuse(theirs);
        }
        if (old) {
            RemoveDrafts(folder, kListDraft);
        }
    }
    for (const std::wstring& installed :
         {old ? old->version : std::wstring(), ReadValue(entry.allUsers, L"DisplayVersion")}) {
        if (IsNewer(installed, entry.version)) {
            return refuse(L"È già installata una versione più recente di Corvessa (" + installed +
                          L"). Questa installazione (" + entry.version + L") non modifica nulla.");
        }
    }
    if (old) {
        // Its uninstaller is replaced: only where it is the one the list records.
        const Record* recorded = Find(old->files, kUninstaller);
        const auto there = MeasureFile(folder, kUninstaller);
        if (Exists(Join(folder, kUninstaller)) &&
            (!recorded || !there || !SameContent(*there, *recorded))) {
            return refuse(Join(folder, kUninstaller) +
                          L" non è il file che l'installazione vi ha scritto.");
        }
    }

    Journal journal;
    journal.kind = kind;
    journal.version = entry.version;
    journal.name = entry.name;
    journal.publisher = entry.publisher;
    journal.sizeKiB = entry.sizeKiB;
    journal.slot = ChooseSlot(folder, entry.version, old ? old->files : std::vector<Record>{});
    if (journal.slot.empty()) {
        return refuse(L"In " + folder + L" non c'è posto per la cartella della versione " +
                      entry.version + L".");
    }
    for (auto record : payloadFiles) {
        record.name = Join(journal.slot, record.name);
        if (folder.size() + 1 + record.name.size() > kLongestShortPath) {
            return refuse(L"Il percorso " + Join(folder, record.name) + L" supererebbe i " +
                          std::to_wstring(kLongestShortPath) +
                          L" caratteri che Windows consente: scegliere una cartella con un "
                          L"percorso più corto.");
        }
        journal.added.push_back(record);
    }
    Record newUninstaller = *uninstaller;
    journal.added.push_back(newUninstaller);
    if (old) {
        journal.removed = Without(old->files, journal.added);
        journal.link = old->link;
    }
    // The job's mark, then its journal: from here on a stop is finished or undone. The folders it
    // makes for the installation go again where it is refused: a refusal changes nothing.
    std::vector<std::wstring> made;
    const auto tidy = [&] {
        for (auto folderMade = made.rbegin(); folderMade != made.rend(); ++folderMade) {
            RemoveEmptyFolder(*folderMade);
        }
    };
    if (auto why = MakeFolders(folder, &made); !why.empty()) {
        tidy();
        return refuse(L"Non è possibile scrivere nella cartella " + why);
    }
    if (entry.allUsers) {
        if (auto why = ProtectFolder(folder); !why.empty()) {
            tidy();
            return refuse(L"Non è possibile proteggere la cartella " + why);
        }
    }
    const std::string journalText = JournalText(journal);
    const std::wstring work = WorkFolder(folder);
    if (auto why = SetAnchor(entry.allUsers, AnchorText(journalText, folder)); !why.empty()) {
        tidy();
        return refuse(L"Non è possibile scrivere nel registro: " + why);
    }
    std::wstring why = MakeFolders(work);
    if (why.empty()) {
        why = WriteNewFile(Join(work, kJournalDraft), journalText);
    }
    if (why.empty()) {
        why = Replace(Join(work, kJournalDraft), Join(work, kJournal));
    }
    if (!why.empty()) {
        RemoveWorkFolder(folder, entry.allUsers);
        tidy();
        return refuse(L"Non è possibile scrivere nella cartella " + why);
    }

    // The new version, whole, in a folder of its own.
    const std::wstring slot = Join(folder, journal.slot);
    for (size_t i = 0; i < programFiles.size() && why.empty(); ++i) {
        const std::wstring target = Join(slot, programFiles[i]);
        why = MakeFolders(Parent(target));
        if (why.empty()) {
            why = CopyChecked(Join(source, programFiles[i]), target, journal.added[i]);
        }
    }
    if (why.empty()) {
        why = CopyChecked(Join(payload, kUninstaller), Join(work, kUninstaller), newUninstaller);
    }
    if (!why.empty()) {
        Undo(folder, journal);
        tidy();
        return refuse(L"Non è stato possibile scrivere " + why);
    }

    // What goes once the new version takes over is held from now on: no other program can open
    // it meanwhile, and one that has it open stops the job here, before anything changes.
    std::vector<Claim> claims;
    auto stopped = ClaimAll(folder, journal.removed, claims, L"sostituire");
    if (const Record* replaced = old ? Find(old->files, kUninstaller) : nullptr;
        !stopped && replaced != nullptr) {
        // The uninstaller is replaced, not held: it must only be free.
        std::vector<Claim> probe;
        stopped = ClaimAll(folder, {*replaced}, probe, L"sostituire");
    }
    if (stopped) {
        claims.clear();
        Undo(folder, journal);
        tidy();
        stopped->message += L"\r\nL'installazione presente resta com'è.";
        return *stopped;
    }

    // The switch: from here on the installation is the new version.
    why = WriteNewFile(Join(work, kList), Utf8(ListText(NewInstallation(journal))));
    if (why.empty()) {
        why = Replace(Join(work, kList), Join(folder, kList));
    }
    if (!why.empty()) {
        claims.clear();
        Undo(folder, journal);
        tidy();
        return refuse(L"Non è stato possibile scrivere " + why);
    }
    const Outcome finished = Finish(folder, journal, entry, &claims);
    outcome.code = finished.code;
    outcome.message = finished.message;
    outcome.program = Join(Join(folder, journal.slot), kProgram);
    return outcome;
}

Outcome Uninstall(const std::wstring& folder, const Entry& entry, const std::wstring& uninstaller) {
    Outcome outcome;
    // A job of this kind that an earlier run left elsewhere is finished or undone first.
    if (const std::wstring anchored = AnchoredFolder(entry.allUsers);
        !anchored.empty() && !SameFile(anchored, folder)) {
        outcome = Recover(anchored, entry);
        if (!RecoveredOrNone(outcome, anchored)) {
            return outcome;
        }
    }
    // A work folder that no job of the setup's left is not the installation's: it stays, named,
    // and the installation goes without it. An update stopped after its switch is not finished
    // only to be removed (finishing it would put a new uninstaller in the place of the one that
    // runs): its older version's files go with the new one's, and its work folder with them.
    const Pending pending = ReadPending(folder, entry.allUsers);
    std::vector<Record> stopped;
    if (pending.state == Pending::Foreign) {
        outcome.recovered += pending.why;
    } else if (pending.state == Pending::Job && Switched(folder, pending.journal)) {
        stopped = pending.journal.removed;
        outcome.recovered += L"L'installazione di Corvessa " + pending.journal.version + L" in " +
                             folder + L", interrotta, viene rimossa con il resto.";
    } else {
        const Outcome here = Recover(folder, entry);
        outcome.code = here.code;
        outcome.message = here.message;
        outcome.recovered += here.recovered;
        if (!RecoveredOrNone(outcome, folder)) {
            return outcome;
        }
    }
    const std::wstring kind = KindName(entry.allUsers);
    const auto installation = ReadInstallation(folder, kind);
    if (!installation || installation->kind != kind) {
        const std::wstring unreadable = ListUnreadable(folder);
        return Refusal(unreadable.empty()
                           ? L"In " + folder +
                                 L" non c'è un'installazione di Corvessa: non viene rimosso nulla."
                           : L"Non è possibile leggere l'elenco dei file installati " + unreadable +
                                 L"\r\nCorvessa resta installato com'è.");
    }
    if (const std::wstring theirs = AnotherUsers(*installation, folder); !theirs.empty()) {
        return Refusal(theirs);
    }
    RemoveDrafts(folder, kListDraft);
    const bool runsHere = !uninstaller.empty() && SameFile(uninstaller, Join(folder, kUninstaller));
    const Record* ownUninstaller = Find(installation->files, kUninstaller);
    // The program's files, the uninstaller apart: it goes last, so that whatever stays keeps an
    // uninstall command that works.
    std::vector<Record> files = Without(installation->files, {Record{kUninstaller, 0, {}}});
    for (const auto& record : stopped) {
        if (!Find(files, record.name) && !SameText(record.name, kUninstaller)) {
            files.push_back(record);
        }
    }
    // Every file of its own is held before anything changes: one that another program holds, or
    // that cannot be removed, stops the uninstall here.
    std::vector<Claim> claims;
    std::vector<Record> held = files;
    if (!runsHere && ownUninstaller != nullptr) {
        held.push_back(*ownUninstaller);
    }
    if (auto refused = ClaimAll(folder, held, claims, L"rimuovere")) {
        refused->message += L"\r\nCorvessa resta installato com'è.";
        return *refused;
    }
    std::vector<Record> left;
    std::vector<std::wstring> why;
    RemoveOwned(folder, files, &claims, left, why);
    if (!left.empty()) {
        // What is left stays an installation, with its entry and its uninstaller, for the next
        // uninstall; the entry's icon no longer names a program that is gone.
        Installation rest = *installation;
        rest.files = left;
        if (ownUninstaller != nullptr) {
            rest.files.push_back(*ownUninstaller);
        }
        if (auto failed = WriteList(folder, rest); !failed.empty()) {
            why.push_back(failed);
        }
        if (EntryNames(entry.allUsers, folder)) {
            RecordInEntry(entry.allUsers, rest);
            if (!Exists(Join(Join(folder, installation->slot), kProgram)) &&
                ownUninstaller != nullptr) {
                SetEntryIcon(entry.allUsers, Join(folder, kUninstaller));
            }
        }
        outcome.code = kExitIncomplete;
        outcome.message = L"Corvessa non è stato rimosso del tutto da " + folder +
                          L": restano questi file.\r\n" + JoinLines(why);
        return outcome;
    }
    // The program is gone: then its entries, the Start menu entry before the one that tells where
    // it points, then what is left of the job, the uninstaller and the list.
    if (EntryNames(entry.allUsers, folder)) {
        RemoveShortcut(*installation, folder, entry.shortcut);
        RemoveEntry(entry.allUsers);
    }
    if (!stopped.empty()) {
        RemoveWorkFolder(folder, entry.allUsers);
    }
    if (runsHere && ownUninstaller != nullptr) {
        // Left for RemoveWhenEnded, which takes it only while the list names it alone.
        Installation rest = *installation;
        rest.files = {*ownUninstaller};
        if (auto failed = WriteList(folder, rest); !failed.empty()) {
            why.push_back(failed);
        }
    } else {
        if (ownUninstaller != nullptr) {
            RemoveOwned(folder, {*ownUninstaller}, &claims, left, why);
        }
        Handle list = OpenToDelete(folder, kList);
        if (list.Valid()) {
            DeleteOpened(list);
        }
        RemoveEmptyFolder(folder);
    }
    if (!why.empty()) {
        outcome.code = kExitIncomplete;
        outcome.message = L"Corvessa non è stato rimosso del tutto da " + folder +
                          L": restano questi file.\r\n" + JoinLines(why);
    }
    return outcome;
}

void RemoveWhenEnded(DWORD process, const std::wstring& folder) {
    Handle running(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (running.Valid()) {
        WaitForSingleObject(running.value, INFINITE);
    }
    // Only an uninstall that completed leaves a list that names the uninstaller alone.
    const auto installation = ReadList(folder);
    if (!installation || installation->files.size() != 1 ||
        !SameText(installation->files.front().name, kUninstaller)) {
        return;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        Claim claim = ClaimFile(folder, installation->files.front());
        if (claim.found == Found::Ours) {
            DeleteClaimed(claim);
        }
        if (claim.found != Found::Failed || !claim.shared) {
            break;
        }
        Sleep(100);
    }
    if (!Exists(Join(folder, kUninstaller))) {
        Handle list = OpenToDelete(folder, kList);
        if (list.Valid()) {
            DeleteOpened(list);
        }
        RemoveDrafts(folder, kListDraft);
        RemoveEmptyFolder(folder);
    }
}

int RunElevated(const std::wstring& program, const std::wstring& parameters) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpVerb = L"runas";
    info.lpFile = program.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || info.hProcess == nullptr) {
        return ERROR_CANCELLED;
    }
    const Handle process(info.hProcess);
    WaitForSingleObject(process.value, INFINITE);
    DWORD code = kExitRefused;
    GetExitCodeProcess(process.value, &code);
    return static_cast<int>(code);
}

}  // namespace filework
