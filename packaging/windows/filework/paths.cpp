// Paths: which file or folder a path really is, and the names Windows allows.
#include "internal.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace filework {

std::wstring Join(const std::wstring& folder, const std::wstring& name) {
    if (name.empty() || folder.empty()) {
        return folder.empty() ? name : folder;
    }
    return folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

// Works on the text alone: C:\a gives C: without its backslash, and a path with no backslash gives
// an empty string, which ends the climb in IsSameOrInside.
std::wstring Parent(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring Long(const std::wstring& path) {
    if (path.size() < kLongestShortPath || StartsWith(path, L"\\\\?\\")) {
        return path;
    }
    // The prefix lifts the usual length limit. A share needs its own form: \\srv\share\x becomes
    // \\?\UNC\srv\share\x, its two leading backslashes dropped.
    return path.rfind(L"\\\\", 0) == 0 ? L"\\\\?\\UNC\\" + path.substr(2) : L"\\\\?\\" + path;
}

namespace {

std::wstring WithoutPrefix(std::wstring path) {
    if (StartsWith(path, L"\\\\?\\UNC\\")) {
        return L"\\\\" + path.substr(8);
    }
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) {
        return path.substr(4);
    }
    return path;
}

}  // namespace

Handle OpenItself(const std::wstring& path, DWORD access, DWORD share) {
    // The reparse flag opens a link itself and not its target, unlike OpenFollowing. Without the
    // backup flag CreateFileW cannot open a folder.
    return Handle(CreateFileW(Long(path).c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

namespace {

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
    // With too small a buffer the call returns the size it needs, not 0, so both results mean
    // there is no usable path.
    if (length == 0 || length >= kPathBuffer) {
        return {};
    }
    buffer.resize(length);
    std::wstring path = WithoutPrefix(buffer);
    // Short (8.3) names as their long ones, which some systems keep in the final path.
    std::wstring expanded(kPathBuffer, L'\0');
    // The prefix was just taken off, so Long puts it back where the length calls for it, and the
    // result is stripped again. If this call fails, the path found above is kept.
    const DWORD longLength = GetLongPathNameW(Long(path).c_str(), expanded.data(), kPathBuffer);
    if (longLength > 0 && longLength < kPathBuffer) {
        expanded.resize(longLength);
        path = WithoutPrefix(expanded);
    }
    return path;
}

}  // namespace

std::optional<Identity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!GetFileInformationByHandle(handle, &info)) {
        return std::nullopt;
    }
    // Volume serial and file index tell which file this is, whatever path led to it. The size
    // arrives as two 32-bit halves and is joined into one number.
    return Identity{
        info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow, info.dwFileAttributes,
        (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow};
}

// Follows links, so the identity and attributes are the target's; for a link's own, pass a handle
// from OpenItself to the other overload.
std::optional<Identity> IdentityOf(const std::wstring& path) {
    const Handle handle = OpenFollowing(path);
    return handle.Valid() ? IdentityOf(handle.value) : std::nullopt;
}

bool Exists(const std::wstring& path) {
    // Looks at the name itself without following a link, so a link whose target is gone still
    // exists here.
    return GetFileAttributesW(Long(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(Long(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsWhereNamed(HANDLE handle, const std::wstring& folder, const std::wstring& name) {
    const auto identity = IdentityOf(handle);
    // Refuses a link, then compares the real place of the open file with the expected one. FOLDER
    // must therefore be in the form CanonicalPath gives: a short name or a link in it makes the
    // comparison fail.
    return identity && (identity->attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
           SameText(FinalPath(handle), Join(folder, name));
}

std::vector<WIN32_FIND_DATAW> Children(const std::wstring& folder) {
    std::vector<WIN32_FIND_DATAW> children;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Long(Join(folder, L"*")).c_str(), &found);
    // A folder that cannot be searched gives the same empty list as one with nothing in it.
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

bool IsDeviceName(const std::wstring& part) {
    // Windows takes a device name with an extension for the device too, so only the part before
    // the first dot counts: "COM1.log" is judged as "com1", and "nul .txt" as "nul" once the blank
    // is dropped.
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
        // Windows counts the superscript digits one to three as port numbers as well.
        return (n >= L'0' && n <= L'9') || n == L'\u00b9' || n == L'\u00b2' || n == L'\u00b3';
    }
    return false;
}

bool IsPlainRelative(const std::wstring& name) {
    if (name.empty() || name.front() == L'\\' || name.back() == L'\\' ||
        name.find(L"\\\\") != std::wstring::npos) {
        return false;
    }
    for (const wchar_t c : name) {
        // Refusing the colon keeps out both drive letters and the names of alternate streams.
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
        // Windows drops dots and blanks at the end of a name, so such a part would reach a file
        // under another name. No part is empty here, because the checks above refuse doubled and
        // outer backslashes; back() relies on that.
        if (part == L"." || part == L".." || part.back() == L'.' || part.back() == L' ' ||
            IsDeviceName(part)) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::wstring> GivenFolder(const std::wstring& commandLine) {
    size_t at = commandLine.size();
    for (;;) {
        // Searches from the end, so the last /D= after a blank or a quote wins; one inside a word
        // is skipped. The folder runs to the end of the line: "setup.exe /S /D=C:\a b" gives C:\a
        // b. A /D= with nothing after it gives an empty string, not nullopt.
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

// Returns an empty string for a path it refuses. WHY is set only where the volume's root cannot be
// opened; a relative path or a forbidden character leaves it untouched.
std::wstring CanonicalPath(const std::wstring& given, std::wstring* why) {
    std::wstring path = given;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    path = WithoutPrefix(path);
    const bool drive =
        path.size() >= 3 && std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    // For \\srv\share\x these are 5 and 11. The tests below want a server name and a share name
    // that are not empty; a path ending at the share has no shareEnd and is still accepted.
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
        // The one colon allowed is the drive's, at index 1.
        if (c < 32 || std::wcschr(L"<>\"|?*", c) != nullptr || (c == L':' && !(drive && i == 1))) {
            return {};
        }
    }
    std::wstring full(kPathBuffer, L'\0');
    // Resolves "." and ".." in the text, whether or not the path exists, before the root is cut
    // from it.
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
        // Moves the last part over to the rest and tries its parent. If only C:\Apps exists,
        // C:\Apps\new\x leaves \x, then \new\x, and the answer is the real name of C:\Apps with
        // \new\x behind it.
        rest = existing.substr(slash) + rest;
        existing = existing.substr(0, slash);
        // Cutting C:\new at its backslash leaves C:, which means the drive's current folder; the
        // root is put back instead.
        if (existing.size() < root.size()) {
            existing = root;
        }
    }
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
    if (a.empty() || b.empty()) {
        return false;
    }
    // Equal texts are the same even where nothing exists there; different texts need both to open
    // and share one identity.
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
    // The added backslash keeps C:\App2 from counting as inside C:\App.
    if (SameText(path, folder) ||
        StartsWith(path, folder.back() == L'\\' ? folder : folder + L'\\')) {
        return true;
    }
    const auto target = IdentityOf(folder);
    if (!target) {
        return false;
    }
    // Climbs from PATH by its text and compares identities, which finds FOLDER under another
    // spelling or through a link. Parts that do not exist yet have no identity and are passed
    // over.
    for (std::wstring p = path; !p.empty(); p = Parent(p)) {
        std::wstring probe = p.size() == 2 && p[1] == L':' ? p + L'\\' : p;
        const auto identity = IdentityOf(probe);
        if (identity && *identity == *target) {
            return true;
        }
    }
    return false;
}

}  // namespace filework
