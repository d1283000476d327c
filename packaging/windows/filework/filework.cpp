// The setup's work on the file system and the registry (filework.h says what each part does).
#include "filework.h"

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
const wchar_t kList[] = L"installed-files.txt";
const wchar_t kUninstaller[] = L"uninstall.exe";
const wchar_t kWork[] = L"~corvessa-setup";
const wchar_t kJournal[] = L"journal.txt";
const wchar_t kJournalDraft[] = L"journal.tmp";
const wchar_t kProgram[] = L"corvessa.exe";
// Every name a job writes into its work folder: anything else there is not the setup's.
const wchar_t* const kWorkFiles[] = {kJournal, kJournalDraft, kList, kUninstaller};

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

// A name as the list holds it: a path inside the folder, of plain names, "\" between them.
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
        if (part == L"." || part == L".." || part.back() == L'.' || part.back() == L' ') {
            return false;
        }
        start = end + 1;
    }
    return true;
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

// Opens PATH itself: a link is opened, not what it leads to.
Handle OpenItself(const std::wstring& path, DWORD access, DWORD share) {
    return Handle(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opens what PATH leads to, links followed, for reading its attributes.
Handle OpenFollowing(const std::wstring& path) {
    return Handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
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

// The path the file system gives the open file: its real place, links resolved.
std::wstring FinalPath(HANDLE handle) {
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), 32768,
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= 32768) {
        return {};
    }
    buffer.resize(length);
    return WithoutPrefix(buffer);
}

struct Identity {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
    DWORD attributes = 0;
    bool operator==(const Identity& o) const {
        return volume == o.volume && high == o.high && low == o.low;
    }
};

std::optional<Identity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    return Identity{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                    info.dwFileAttributes};
}

std::optional<Identity> IdentityOf(const std::wstring& path) {
    const Handle handle = OpenFollowing(path);
    return handle.Valid() ? IdentityOf(handle.value) : std::nullopt;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Whether the open HANDLE is FOLDER\NAME itself: not a link, and not reached through one.
bool IsWhereNamed(HANDLE handle, const std::wstring& folder, const std::wstring& name) {
    const auto identity = IdentityOf(handle);
    return identity && (identity->attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           SameText(FinalPath(handle), Join(folder, name));
}

// Opens FOLDER\NAME for deleting, sharing nothing, where it is the file its name says. Sets HELD
// where another program holds it; gives no handle where there is no such file of ours.
Handle OpenToDelete(const std::wstring& folder, const std::wstring& name, bool* held,
                    DWORD share = 0) {
    *held = false;
    Handle handle = OpenItself(Join(folder, name), DELETE | FILE_READ_ATTRIBUTES, share);
    if (!handle.Valid()) {
        const DWORD error = GetLastError();
        *held = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
                error != ERROR_INVALID_NAME;
        return {};
    }
    if (!IsWhereNamed(handle.value, folder, name)) {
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
    bool held = false;
    Handle handle =
        OpenToDelete(folder, name, &held, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle.Valid()) {
        return;
    }
    const auto identity = IdentityOf(handle.value);
    if (!identity || (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return;
    }
    DeleteOpened(handle);
}

// Removes the folder PATH where it is empty and is what its name says.
void RemoveEmptyFolder(const std::wstring& path) {
    const std::wstring parent = Parent(path);
    RemoveEmptyFolder(parent, path.substr(parent.size() + 1));
}

// Removes FOLDER\NAME and all it holds, where each is what its name says: a link inside it is
// neither followed nor removed. Gives whether nothing is left.
bool RemoveTree(const std::wstring& folder, const std::wstring& name) {
    const std::wstring path = Join(folder, name);
    bool held = false;
    Handle handle =
        OpenToDelete(folder, name, &held, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle.Valid()) {
        return !held && !Exists(path);
    }
    const auto identity = IdentityOf(handle.value);
    if (identity && (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        handle.Close();
        WIN32_FIND_DATAW found = {};
        HANDLE search = FindFirstFileW(Join(path, L"*").c_str(), &found);
        std::vector<std::wstring> children;
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring child = found.cFileName;
                if (child != L"." && child != L"..") {
                    children.push_back(child);
                }
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        for (const auto& child : children) {
            RemoveTree(folder, Join(name, child));
        }
        RemoveEmptyFolder(folder, name);
        return !Exists(path);
    }
    return DeleteOpened(handle);
}

// Writes a new file PATH with TEXT, to the disk before it returns.
bool WriteNewFile(const std::wstring& path, const std::string& text) {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file.value, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(file.value);
    file.Close();
    Step();
    return ok;
}

std::optional<std::string> ReadFileText(const std::wstring& path) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.Valid()) {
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

// Puts SOURCE in the place of TARGET in one step, to the disk before it returns.
bool Replace(const std::wstring& source, const std::wstring& target) {
    const bool ok = MoveFileExW(source.c_str(), target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    Step();
    return ok;
}

bool MakeFolder(const std::wstring& path) {
    if (IsFolder(path)) {
        return true;
    }
    const bool ok = CreateDirectoryW(path.c_str(), nullptr) != 0;
    Step();
    return ok;
}

// Makes FOLDER and whichever of the folders holding it are missing.
bool MakeFolders(const std::wstring& folder) {
    if (IsFolder(folder)) {
        return true;
    }
    const std::wstring parent = Parent(folder);
    if (parent.empty() || parent == folder) {
        return false;
    }
    return MakeFolders(parent) && MakeFolder(folder);
}

// --- Lists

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

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::wstring& n) { return SameText(n, name); });
}

// The installation's list of its files: only the names that are plain paths inside the folder.
std::optional<std::vector<std::wstring>> ReadList(const std::wstring& folder) {
    bool held = false;
    if (!OpenToDelete(folder, kList, &held, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
             .Valid()) {
        return std::nullopt;
    }
    const auto text = ReadFileText(Join(folder, kList));
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::wstring> names;
    for (const auto& line : Lines(*text)) {
        if (IsPlainRelative(line) && !Contains(names, line)) {
            names.push_back(line);
        }
    }
    return names;
}

std::string ListText(const std::vector<std::wstring>& names) {
    std::string text;
    for (const auto& name : names) {
        text += Utf8(name) + "\r\n";
    }
    return text;
}

// The files of PAYLOAD, as paths inside it, sorted.
void ListFiles(const std::wstring& root, const std::wstring& name,
               std::vector<std::wstring>& files) {
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Join(Join(root, name), L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring child = found.cFileName;
        if (child == L"." || child == L"..") {
            continue;
        }
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListFiles(root, Join(name, child), files);
        } else {
            files.push_back(Join(name, child));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// The folders that hold the files NAMES, the innermost first.
std::vector<std::wstring> FoldersOf(const std::vector<std::wstring>& names) {
    std::vector<std::wstring> folders;
    for (const auto& name : names) {
        for (std::wstring folder = Parent(name); !folder.empty(); folder = Parent(folder)) {
            if (!Contains(folders, folder)) {
                folders.push_back(folder);
            }
        }
    }
    std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
    });
    return folders;
}

// --- The registry

HKEY RootOf(bool allUsers) {
    return allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring ReadInstallLocation(bool allUsers) {
    wchar_t value[MAX_PATH * 4] = {};
    DWORD size = sizeof value - sizeof(wchar_t);
    if (RegGetValueW(RootOf(allUsers), kUninstallKey, L"InstallLocation",
                     RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return {};
    }
    return value;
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

bool WriteShortcut(const std::wstring& shortcut, const std::wstring& target) {
    const HRESULT initialised = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool ok = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        link->SetPath(target.c_str());
        link->SetWorkingDirectory(Parent(target).c_str());
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            // Written beside it, then put in its place in one step.
            const std::wstring draft = shortcut + L".new";
            MakeFolders(Parent(shortcut));
            ok = SUCCEEDED(file->Save(draft.c_str(), TRUE));
            Step();
            ok = ok && Replace(draft, shortcut);
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return ok;
}

// The entries of the installation in FOLDER, whose program is in the folder SLOT.
bool WriteEntries(const std::wstring& folder, const std::wstring& slot, const Entry& entry) {
    const std::wstring program = Join(Join(folder, slot), kProgram);
    const std::wstring uninstaller = L"\"" + Join(folder, kUninstaller) + L"\"";
    HKEY key = nullptr;
    if (RegCreateKeyExW(RootOf(entry.allUsers), kUninstallKey, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    Step();
    // Windows lists an entry once it has a name: the name comes last, so that a listed entry is
    // whole. Run in place (_?=), the uninstaller is the process that whoever started it waits for.
    bool ok = SetString(key, L"InstallLocation", folder) &&
              SetString(key, L"DisplayIcon", program + L",0") &&
              SetString(key, L"UninstallString", uninstaller + L" _?=" + folder) &&
              SetString(key, L"QuietUninstallString", uninstaller + L" /S _?=" + folder) &&
              SetString(key, L"DisplayVersion", entry.version) &&
              SetString(key, L"Publisher", entry.publisher) &&
              SetNumber(key, L"EstimatedSize", entry.sizeKiB) && SetNumber(key, L"NoModify", 1) &&
              SetNumber(key, L"NoRepair", 1) && SetString(key, L"DisplayName", entry.name);
    // Kept by an earlier setup for a move it had not finished.
    if (RegDeleteValueW(key, L"MovedFrom") == ERROR_SUCCESS) {
        Step();
    }
    // On the disk before the older version goes, which the entry named until now.
    RegFlushKey(key);
    RegCloseKey(key);
    return ok && WriteShortcut(entry.shortcut, program);
}

// --- The journal

struct Journal {
    std::wstring slot;                 // the new version's folder
    std::wstring from;                 // the installation's folder before a move; "" where it stays
    Entry entry;                       // the entries the new version gets
    std::vector<std::wstring> remove;  // the older version's files that go
    std::vector<std::wstring> moved;   // the files of the installation in FROM
};

std::wstring WorkFolder(const std::wstring& folder) {
    return Join(folder, kWork);
}

bool WriteJournal(const std::wstring& folder, const Journal& journal) {
    std::wstring text = L"slot=" + journal.slot + L"\r\nfrom=" + journal.from + L"\r\nall-users=" +
                        (journal.entry.allUsers ? L"1" : L"0") + L"\r\nshortcut=" +
                        journal.entry.shortcut + L"\r\nname=" + journal.entry.name +
                        L"\r\nversion=" + journal.entry.version + L"\r\npublisher=" +
                        journal.entry.publisher + L"\r\nsize=" +
                        std::to_wstring(journal.entry.sizeKiB) + L"\r\n";
    for (const auto& name : journal.remove) {
        text += L"remove=" + name + L"\r\n";
    }
    for (const auto& name : journal.moved) {
        text += L"moved=" + name + L"\r\n";
    }
    const std::wstring work = WorkFolder(folder);
    return WriteNewFile(Join(work, kJournalDraft), Utf8(text)) &&
           Replace(Join(work, kJournalDraft), Join(work, kJournal));
}

std::optional<Journal> ReadJournal(const std::wstring& folder) {
    const std::wstring work = WorkFolder(folder);
    bool held = false;
    if (!OpenToDelete(folder, kWork, &held, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
             .Valid()) {
        return std::nullopt;
    }
    const auto text = ReadFileText(Join(work, kJournal));
    if (!text) {
        return std::nullopt;
    }
    Journal journal;
    for (const auto& line : Lines(*text)) {
        const size_t equals = line.find(L'=');
        if (equals == std::wstring::npos) {
            continue;
        }
        const std::wstring key = line.substr(0, equals);
        const std::wstring value = line.substr(equals + 1);
        if (key == L"slot") {
            journal.slot = value;
        } else if (key == L"from") {
            journal.from = value;
        } else if (key == L"all-users") {
            journal.entry.allUsers = value == L"1";
        } else if (key == L"shortcut") {
            journal.entry.shortcut = value;
        } else if (key == L"name") {
            journal.entry.name = value;
        } else if (key == L"version") {
            journal.entry.version = value;
        } else if (key == L"publisher") {
            journal.entry.publisher = value;
        } else if (key == L"size") {
            journal.entry.sizeKiB = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        } else if (key == L"remove" && IsPlainRelative(value)) {
            journal.remove.push_back(value);
        } else if (key == L"moved" && IsPlainRelative(value)) {
            journal.moved.push_back(value);
        }
    }
    if (!IsPlainRelative(journal.slot) || journal.slot.find(L'\\') != std::wstring::npos) {
        return std::nullopt;
    }
    return journal;
}

// Whether FOLDER's work folder is there, as a folder of its own (not a link), holding only what
// a job writes there.
bool WorkFolderIsOurs(const std::wstring& folder) {
    bool held = false;
    Handle handle =
        OpenToDelete(folder, kWork, &held, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (!handle.Valid()) {
        return false;
    }
    const auto identity = IdentityOf(handle.value);
    handle.Close();  // open for deleting, it would keep the folder from being listed
    if (!identity || (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Join(WorkFolder(folder), L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool ours = true;
    do {
        const std::wstring child = found.cFileName;
        if (child == L"." || child == L"..") {
            continue;
        }
        ours = ours && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
               std::any_of(std::begin(kWorkFiles), std::end(kWorkFiles),
                           [&](const wchar_t* name) { return SameText(child, name); });
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ours;
}

// Removes FOLDER's work folder, the journal last; gives whether it is gone (a folder that holds
// anything else stays, with what it holds).
bool RemoveWorkFolder(const std::wstring& folder) {
    const std::wstring work = WorkFolder(folder);
    if (!Exists(work)) {
        return true;
    }
    if (!WorkFolderIsOurs(folder)) {
        return false;
    }
    for (const wchar_t* name : {kJournalDraft, kList, kUninstaller, kJournal}) {
        bool held = false;
        Handle handle = OpenToDelete(work, name, &held);
        if (handle.Valid()) {
            DeleteOpened(handle);
        }
    }
    RemoveEmptyFolder(folder, kWork);
    return !Exists(work);
}

const std::wstring kHeldAdvice =
    L": il file è aperto da un altro programma (ad esempio un antivirus o un programma di "
    L"backup).";

// Opens each of NAMES in FOLDER for deleting, so that nothing else can open them until they go.
// Gives the path of one that another program holds, with every handle closed; "" where none is.
std::wstring HoldAll(const std::wstring& folder, const std::vector<std::wstring>& names,
                     std::vector<Handle>& handles) {
    for (const auto& name : names) {
        bool held = false;
        Handle handle = OpenToDelete(folder, name, &held);
        // A scanner that has just opened a file lets it go in a moment.
        for (int attempt = 0; held && attempt < 10; ++attempt) {
            Sleep(100);
            handle = OpenToDelete(folder, name, &held);
        }
        if (held) {
            handles.clear();
            return Join(folder, name);
        }
        if (handle.Valid()) {
            const auto identity = IdentityOf(handle.value);
            if (identity && (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                handles.push_back(std::move(handle));
            }
        }
    }
    return {};
}

// Removes NAMES of FOLDER (through HANDLES where the caller holds them), then the folders that
// held them where they are empty. Gives a file that could not be removed, or "".
std::wstring RemoveFiles(const std::wstring& folder, const std::vector<std::wstring>& names,
                         std::vector<Handle>* handles) {
    std::wstring left;
    if (handles != nullptr) {
        for (auto& handle : *handles) {
            const std::wstring path = FinalPath(handle.value);
            if (!DeleteOpened(handle) && left.empty()) {
                left = path;
            }
        }
        handles->clear();
    } else {
        for (const auto& name : names) {
            bool held = false;
            Handle handle = OpenToDelete(folder, name, &held);
            if (held && left.empty()) {
                left = Join(folder, name);
            }
            if (handle.Valid() && !DeleteOpened(handle) && left.empty()) {
                left = Join(folder, name);
            }
        }
    }
    for (const auto& sub : FoldersOf(names)) {
        RemoveEmptyFolder(folder, sub);
    }
    return left;
}

std::vector<std::wstring> Without(const std::vector<std::wstring>& names,
                                  const std::vector<std::wstring>& taken) {
    std::vector<std::wstring> rest;
    for (const auto& name : names) {
        if (!Contains(taken, name)) {
            rest.push_back(name);
        }
    }
    return rest;
}

// The job after its switch: the entries name the new version, then the older one goes (and the
// installation's folder before a move), the journal last.
Outcome Finish(const std::wstring& folder, const Journal& journal, std::vector<Handle>* heldHere,
               std::vector<Handle>* heldThere) {
    Outcome outcome;
    if (!WriteEntries(folder, journal.slot, journal.entry)) {
        outcome.code = Outcome::Refused;
        outcome.message =
            L"Non è stato possibile scrivere le voci di Corvessa nel registro e nel "
            L"menu Start.";
        return outcome;
    }
    std::wstring left;
    if (!journal.from.empty() && !EntryNames(!journal.entry.allUsers, journal.from)) {
        left = RemoveFiles(journal.from, Without(journal.moved, {kList}), heldThere);
        if (left.empty()) {
            bool held = false;
            Handle list = OpenToDelete(journal.from, kList, &held);
            if (list.Valid()) {
                DeleteOpened(list);
            }
            RemoveEmptyFolder(journal.from);
        }
    }
    const std::wstring leftHere = RemoveFiles(folder, journal.remove, heldHere);
    if (left.empty()) {
        left = leftHere;
    }
    if (!left.empty()) {
        outcome.code = Outcome::Held;
        outcome.message = L"Non è possibile rimuovere " + left + kHeldAdvice;
        return outcome;
    }
    RemoveWorkFolder(folder);
    return outcome;
}

// Undoes a job before its switch: the new version's folder goes, the journal last.
void Undo(const std::wstring& folder, const Journal& journal) {
    RemoveTree(folder, journal.slot);
    RemoveWorkFolder(folder);
}

bool ListNamesSlot(const std::vector<std::wstring>& names, const std::wstring& slot) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::wstring& n) { return StartsWith(n, slot + L"\\"); });
}

// The folder in FOLDER for VERSION: one that is neither there nor named by the list.
std::wstring ChooseSlot(const std::wstring& folder, const std::wstring& version,
                        const std::vector<std::wstring>& listed) {
    for (int n = 1; n < 100; ++n) {
        const std::wstring slot = n == 1 ? version : version + L"-" + std::to_wstring(n);
        if (!Exists(Join(folder, slot)) && !ListNamesSlot(listed, slot)) {
            return slot;
        }
    }
    return {};
}

// The files of the installation in FOLDER: its list; where it has none but the entry names it
// (an installation of a setup that kept no list), the files the program is made of, at the top
// of the folder, and the uninstaller.
std::vector<std::wstring> InstalledFiles(const std::wstring& folder, bool allUsers,
                                         const std::vector<std::wstring>& programFiles) {
    if (auto list = ReadList(folder)) {
        return *list;
    }
    std::vector<std::wstring> names;
    if (EntryNames(allUsers, folder) && Exists(Join(folder, kUninstaller))) {
        names = programFiles;
        names.push_back(kUninstaller);
    }
    return names;
}

}  // namespace

// --- Paths

std::wstring CanonicalPath(const std::wstring& given) {
    std::wstring path = given;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = WithoutPrefix(path);
    const bool drive =
        path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    const bool share = path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' &&
                       path.find(L'\\', 2) != std::wstring::npos && path.find(L'\\', 2) > 2 &&
                       path.find(L'\\', 2) + 1 < path.size();
    if (!drive && !share) {
        return {};
    }
    for (size_t i = 0; i < path.size(); ++i) {
        const wchar_t c = path[i];
        if (c < 32 || std::wcschr(L"<>\"|?*", c) != nullptr || (c == L':' && !(drive && i == 1))) {
            return {};
        }
    }
    std::wstring full(32768, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), 32768, full.data(), nullptr);
    if (length == 0 || length >= 32768) {
        return {};
    }
    full.resize(length);
    // The part that exists, as the file system names it; the rest as written.
    std::wstring existing = full;
    std::wstring rest;
    for (;;) {
        while (existing.size() > 3 && existing.back() == L'\\') {
            existing.pop_back();
        }
        const Handle handle = OpenFollowing(existing);
        if (handle.Valid()) {
            std::wstring found = FinalPath(handle.value);
            if (found.empty()) {
                return {};
            }
            if (!found.empty() && found.back() == L'\\' && !rest.empty()) {
                found.pop_back();
            }
            return found + rest;
        }
        const size_t slash = existing.find_last_of(L'\\');
        if (slash == std::wstring::npos || slash + 1 >= existing.size() || existing.size() <= 3) {
            return full.size() > 3 && full.back() == L'\\' ? full.substr(0, full.size() - 1) : full;
        }
        rest = existing.substr(slash) + rest;
        existing = existing.substr(0, slash);
        if (existing.size() == 2 && existing[1] == L':') {
            existing += L'\\';
        }
    }
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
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
    const std::wstring folder = CanonicalPath(given);
    const std::wstring example = places.programCollections.empty()
                                     ? std::wstring(L"C:\\Program Files\\Corvessa")
                                     : Join(places.programCollections.front(), L"Corvessa");
    if (folder.empty()) {
        check.refusal = L"Indicare il percorso completo di una cartella, ad esempio " + example +
                        L" (senza i caratteri < > : \" | ? *).";
        return check;
    }
    if (folder.size() <= 3 || Parent(folder).empty() ||
        (folder.rfind(L"\\\\", 0) == 0 && std::count(folder.begin(), folder.end(), L'\\') < 4)) {
        check.refusal = folder +
                        L" è la cartella principale di un'unità: scegliere una cartella "
                        L"per Corvessa, ad esempio " +
                        Join(folder, L"Corvessa") + L".";
        return check;
    }
    if (IsSameOrInside(folder, places.windows)) {
        check.refusal =
            L"Corvessa non può essere installato nella cartella di Windows né in una "
            L"sua sottocartella.";
        return check;
    }
    for (const auto& collection : places.programCollections) {
        if (!collection.empty() && (SameText(folder, collection) || SameFile(folder, collection))) {
            check.refusal = folder +
                            L" è la cartella che raccoglie i programmi: scegliere una "
                            L"cartella per Corvessa al suo interno, ad esempio " +
                            Join(folder, L"Corvessa") + L".";
            return check;
        }
    }
    if (Exists(folder) && !IsFolder(folder)) {
        check.refusal = folder + L" è un file, non una cartella.";
        return check;
    }
    if (IsSameOrInside(folder, places.otherKindInstallation)) {
        check.refusal =
            L"In " + places.otherKindInstallation + L" c'è l'installazione di Corvessa " +
            (places.allUsers ? L"solo per l'utente attuale, che un'installazione per tutti gli "
                               L"utenti non modifica"
                             : L"per tutti gli utenti, che un'installazione solo per l'utente "
                               L"attuale non modifica") +
            L": scegliere un'altra cartella.";
        return check;
    }
    check.folder = folder;
    if (!places.thisKindInstallation.empty() && (SameText(folder, places.thisKindInstallation) ||
                                                 SameFile(folder, places.thisKindInstallation))) {
        return check;
    }
    if (Exists(Join(folder, kList))) {
        return check;
    }
    // Anything but what a job of the setup's left unfinished makes the folder another's.
    const auto journal = ReadJournal(folder);
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Join(folder, L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring child = found.cFileName;
            const bool ours = child == L"." || child == L".." ||
                              (SameText(child, kWork) && WorkFolderIsOurs(folder)) ||
                              (journal && SameText(child, journal->slot));
            if (!ours) {
                check.refusal = L"La cartella " + folder +
                                L" contiene già altri file, e non un'installazione di Corvessa. "
                                L"Scegliere una cartella nuova o vuota: Corvessa non sostituisce "
                                L"né rimuove file che non sono suoi.";
                check.folder.clear();
                break;
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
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
        wchar_t image[32768] = {};
        DWORD size = 32768;
        if (!process.Valid() || !QueryFullProcessImageNameW(process.value, 0, image, &size)) {
            return L"?";
        }
        const std::wstring path = CanonicalPath(image);
        if (IsSameOrInside(path, folder)) {
            return path;
        }
    }
    return {};
}

// --- Jobs

Outcome Recover(const std::wstring& folder) {
    Outcome outcome;
    const auto journal = ReadJournal(folder);
    if (!journal) {
        RemoveWorkFolder(folder);
        return outcome;
    }
    const auto list = ReadList(folder);
    if (list && ListNamesSlot(*list, journal->slot)) {
        outcome = Finish(folder, *journal, nullptr, nullptr);
        outcome.recovered = L"L'installazione di Corvessa " + journal->entry.version + L" in " +
                            folder + L", interrotta, è stata completata.";
    } else {
        Undo(folder, *journal);
        outcome.recovered = L"L'installazione di Corvessa " + journal->entry.version + L" in " +
                            folder + L", interrotta, è stata annullata.";
    }
    return outcome;
}

Outcome Install(const std::wstring& folder, const std::wstring& payload, const Entry& entry) {
    // The installation of this kind elsewhere, which this one replaces.
    std::wstring from = CanonicalPath(ReadInstallLocation(entry.allUsers));
    if (!from.empty() && (SameText(from, folder) || SameFile(from, folder) || !IsFolder(from))) {
        from.clear();
    }
    Outcome outcome = Recover(folder);
    if (outcome.code == Outcome::Done && !from.empty()) {
        const Outcome there = Recover(from);
        outcome.code = there.code;
        outcome.message = there.message;
        outcome.recovered += there.recovered;
    }
    if (outcome.code != Outcome::Done) {
        return outcome;
    }
    auto refuse = [&](const std::wstring& message) {
        outcome.code = Outcome::Refused;
        outcome.message = message;
        return outcome;
    };

    const std::wstring source = Join(payload, L"program");
    std::vector<std::wstring> programFiles;
    ListFiles(source, L"", programFiles);
    std::sort(programFiles.begin(), programFiles.end());
    if (programFiles.empty()) {
        return refuse(L"L'installazione è incompleta: manca " + source + L".");
    }
    if (!MakeFolders(folder)) {
        return refuse(L"Non è possibile scrivere nella cartella " + folder + L".");
    }
    if (!RemoveWorkFolder(folder) || !MakeFolder(WorkFolder(folder))) {
        return refuse(L"Non è possibile preparare la cartella di lavoro " + WorkFolder(folder) +
                      L": contiene file che non sono dell'installazione, oppure è un "
                      L"collegamento.");
    }

    Journal journal;
    journal.entry = entry;
    const std::vector<std::wstring> old = InstalledFiles(folder, entry.allUsers, programFiles);
    journal.slot = ChooseSlot(folder, entry.version, old);
    std::vector<std::wstring> newList = {kList, kUninstaller};
    for (const auto& name : programFiles) {
        newList.push_back(Join(journal.slot, name));
    }
    journal.remove = Without(old, newList);
    if (!from.empty()) {
        journal.from = from;
        journal.moved = InstalledFiles(from, entry.allUsers, programFiles);
    }
    if (journal.slot.empty() || !WriteJournal(folder, journal)) {
        RemoveWorkFolder(folder);
        return refuse(L"Non è possibile scrivere nella cartella " + folder + L".");
    }

    // The new version, whole, in a folder of its own.
    const std::wstring slot = Join(folder, journal.slot);
    for (const auto& name : programFiles) {
        const std::wstring target = Join(slot, name);
        const bool ok = MakeFolders(Parent(target)) &&
                        CopyFileW(Join(source, name).c_str(), target.c_str(), TRUE);
        Step();
        if (!ok) {
            Undo(folder, journal);
            return refuse(L"Non è stato possibile scrivere " + target +
                          L".\r\nL'installazione presente resta com'è.");
        }
    }
    for (const auto& name : programFiles) {
        Handle file(CreateFileW(Join(slot, name).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr));
        if (file.Valid()) {
            FlushFileBuffers(file.value);
        }
    }

    // What goes once the new version takes over is held from now on: no other program can open
    // it meanwhile, and one that has it open stops the job here, before anything changes.
    std::vector<Handle> heldHere;
    std::vector<Handle> heldThere;
    std::wstring held = HoldAll(folder, Without(journal.remove, {kList}), heldHere);
    if (held.empty() && !from.empty()) {
        held = HoldAll(from, Without(journal.moved, {kList}), heldThere);
    }
    const std::wstring work = WorkFolder(folder);
    if (held.empty()) {
        const bool copied =
            CopyFileW(Join(payload, kUninstaller).c_str(), Join(work, kUninstaller).c_str(), FALSE);
        Step();
        if (!copied || !Replace(Join(work, kUninstaller), Join(folder, kUninstaller))) {
            held = Join(folder, kUninstaller);
        }
    }
    if (!held.empty()) {
        heldHere.clear();
        heldThere.clear();
        Undo(folder, journal);
        outcome.code = Outcome::Held;
        outcome.message = L"Non è possibile sostituire " + held + kHeldAdvice;
        return outcome;
    }

    // The switch: from here on the installation is the new version.
    if (!WriteNewFile(Join(work, kList), ListText(newList)) ||
        !Replace(Join(work, kList), Join(folder, kList))) {
        heldHere.clear();
        heldThere.clear();
        Undo(folder, journal);
        return refuse(L"Non è stato possibile scrivere " + Join(folder, kList) +
                      L".\r\nL'installazione presente resta com'è.");
    }
    const Outcome finished = Finish(folder, journal, &heldHere, &heldThere);
    outcome.code = finished.code;
    outcome.message = finished.message;
    return outcome;
}

Outcome Uninstall(const std::wstring& folder, const Entry& entry, const std::wstring& uninstaller) {
    Outcome outcome = Recover(folder);
    if (outcome.code != Outcome::Done) {
        return outcome;
    }
    const auto list = ReadList(folder);
    const std::vector<std::wstring> names = list ? *list : std::vector<std::wstring>{};
    const bool runsHere = !uninstaller.empty() && SameFile(uninstaller, Join(folder, kUninstaller));
    std::vector<std::wstring> files = Without(names, {kList});
    if (runsHere) {
        files = Without(files, {kUninstaller});
    }
    std::vector<Handle> handles;
    const std::wstring held = HoldAll(folder, files, handles);
    if (!held.empty()) {
        outcome.code = Outcome::Held;
        outcome.message = L"Non è possibile rimuovere " + held + kHeldAdvice;
        return outcome;
    }
    // The entries go first, the Start menu entry before the one that tells where it points: none
    // ever names a folder that is half removed.
    if (EntryNames(entry.allUsers, folder)) {
        if (!entry.shortcut.empty() && DeleteFileW(entry.shortcut.c_str())) {
            Step();
        }
        // Its name first: Windows no longer lists it, whatever is left of it.
        HKEY key = nullptr;
        if (RegOpenKeyExW(RootOf(entry.allUsers), kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY,
                          &key) == ERROR_SUCCESS) {
            if (RegDeleteValueW(key, L"DisplayName") == ERROR_SUCCESS) {
                Step();
            }
            RegCloseKey(key);
        }
        if (RegDeleteTreeW(RootOf(entry.allUsers), kUninstallKey) == ERROR_SUCCESS) {
            Step();
        }
        if (RegDeleteKeyExW(RootOf(entry.allUsers), kUninstallKey, KEY_WOW64_64KEY, 0) ==
            ERROR_SUCCESS) {
            Step();
        }
    }
    RemoveFiles(folder, files, &handles);
    bool heldList = false;
    Handle listFile = OpenToDelete(folder, kList, &heldList);
    if (listFile.Valid()) {
        DeleteOpened(listFile);
    }
    if (!runsHere) {
        RemoveEmptyFolder(folder);
    }
    return outcome;
}

void RemoveWhenEnded(DWORD process, const std::wstring& folder) {
    Handle running(OpenProcess(SYNCHRONIZE, FALSE, process));
    if (running.Valid()) {
        WaitForSingleObject(running.value, INFINITE);
    }
    // Only an uninstall that completed leaves the uninstaller to go.
    if (Exists(Join(folder, kList))) {
        return;
    }
    for (int attempt = 0; attempt < 50; ++attempt) {
        bool held = false;
        Handle file = OpenToDelete(folder, kUninstaller, &held);
        if (file.Valid()) {
            DeleteOpened(file);
            break;
        }
        if (!held) {
            break;
        }
        Sleep(100);
    }
    RemoveEmptyFolder(folder);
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
    DWORD code = 2;
    GetExitCodeProcess(process.value, &code);
    return static_cast<int>(code);
}

}  // namespace filework
