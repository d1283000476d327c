// Files: reading, measuring, claiming, writing and removing them, each change a step.
#include "internal.h"

#include <bcrypt.h>

#include <algorithm>
#include <cwchar>

namespace filework {

#ifdef FILEWORK_STEP_HOOK
// For the crash test: counts every change to the file system or the registry in the file that
// CORVESSA_FILEWORK_STEPS names, and stops for good after the change CORVESSA_FILEWORK_PAUSE_AT
// counts, with FILE.paused beside it, so that the test kills the process exactly there.
namespace {
// Makes the setup's changes to files so that its own can be told from a user's, even after a stop.
// Files to be measured, read as text or deleted are opened without following links and checked
// against their names, and known by size and SHA-256. ClaimFile keeps the checked handle, so
// DeleteClaimed deletes the very file that was measured. WriteThroughDraft writes a file whole
// under a name made from its bytes, then Replace moves it into place; RemoveDrafts knows leftovers
// by that name. Functions that change something and return text give "" for success, while Sha256
// gives "" for failure.
std::wstring Environment(const wchar_t* name) {
    wchar_t value[1024] = {};
    const DWORD length = GetEnvironmentVariableW(name, value, 1024);
    return length > 0 && length < 1024 ? value : L"";
}

}  // namespace

void Step() {
    const std::wstring counter = Environment(L"CORVESSA_FILEWORK_STEPS");
    if (counter.empty()) {
        return;
    }
    // The count is kept in the file, not in memory, so it runs on across the processes of one
    // test.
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
    // Compared as text: where no pause is set the variable reads as "", which no number equals.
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

namespace {

// The high half of each byte comes first: 0x3f gives "3f". The digits are lower case because the
// parsers of lists accept no others, and SameContent compares them exactly.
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
std::wstring Sha256Of(Reader read) {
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
            // READ gives the number of bytes it put in the chunk, 0 at the end and a negative
            // number where it failed.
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
        // The hash is finished after a failure too, but its digest is dropped: half a file must
        // never pass for a whole one.
        if (BCryptFinishHash(hash, digest, sizeof digest, 0) == 0 && ok) {
            result = Hex(digest, sizeof digest);
        }
        BCryptDestroyHash(hash);
    }
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return result;
}

}  // namespace

std::wstring Sha256(const std::string& text) {
    size_t offset = 0;
    return Sha256Of([&](unsigned char* buffer, DWORD size) -> long {
        // A text of 100000 bytes goes in as 65536, then 34464, then 0, which ends it. An empty
        // text gives 0 at once and still has a digest, so "" means failure alone.
        const size_t count = std::min<size_t>(size, text.size() - offset);
        std::copy_n(text.data() + offset, count, buffer);
        offset += count;
        return static_cast<long>(count);
    });
}

std::optional<Record> Measure(HANDLE handle, const std::wstring& name) {
    LARGE_INTEGER start = {};
    // Back to the start, so that a handle that has been read before is still measured whole.
    if (!SetFilePointerEx(handle, start, nullptr, FILE_BEGIN)) {
        return std::nullopt;
    }
    Record record;
    record.name = name;
    record.sha256 = Sha256Of([&](unsigned char* buffer, DWORD size) -> long {
        DWORD read = 0;
        if (!ReadFile(handle, buffer, size, &read, nullptr)) {
            return -1;
        }
        // Counted from the bytes that were hashed, not asked of the file system, so size and hash
        // describe the same content.
        record.size += read;
        return static_cast<long>(read);
    });
    if (record.sha256.empty()) {
        return std::nullopt;
    }
    return record;
}

// Missing, unreadable, a folder or reached through a link: all give nothing, and callers that need
// the reason must look for it themselves.
std::optional<Record> MeasureFile(const std::wstring& folder, const std::wstring& name) {
    const Handle file = OpenItself(Join(folder, name), GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid() || !IsWhereNamed(file.value, folder, name)) {
        return std::nullopt;
    }
    return Measure(file.value, name);
}

// Names are left out, so that a file can be compared with its copy in another folder.
bool SameContent(const Record& a, const Record& b) {
    return a.size == b.size && a.sha256 == b.sha256;
}

// Where the result is Ours the handle stays open and shares nothing: the file can be neither
// changed nor replaced until the claim is closed or destroyed.
Claim ClaimFile(const std::wstring& folder, const Record& record) {
    Claim claim;
    claim.path = Join(folder, record.name);
    DWORD error = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        claim.handle = OpenItself(
            claim.path, DELETE | GENERIC_READ | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES, 0);
        error = claim.handle.Valid() ? 0 : GetLastError();
        // Only a file held by another program is worth waiting for; any other error, or success,
        // ends the loop at once. Ten tries with 100 ms after each make about a second.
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
        // Tells a file in use from one that may not be opened: ClaimAll gives the two different
        // exit codes, and RemoveWhenEnded tries again only for the first.
        claim.shared = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
        claim.reason = Failure(claim.path, L"CreateFileW", error);
        return claim;
    }
    // Folders and links are ruled out before the content is read, so only a plain file in its own
    // place is hashed.
    const auto identity = IdentityOf(claim.handle.value);
    const auto content = identity && (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                                 IsWhereNamed(claim.handle.value, folder, record.name)
                             ? Measure(claim.handle.value, record.name)
                             : std::nullopt;
    if (!content || !SameContent(*content, record)) {
        // Let go at once: a file that is not the setup's must not stay locked for its owner.
        claim.handle.Close();
        claim.found = Found::Other;
        return claim;
    }
    claim.found = Found::Ours;
    return claim;
}

// Needs a claim found as Ours. Its handle is closed on every way out, so a claim serves for one
// try.
std::wstring DeleteClaimed(Claim& claim) {
    FILE_BASIC_INFO basic = {};
    if (GetFileInformationByHandleEx(claim.handle.value, FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        // Zero would tell Windows to leave the attributes as they are: a file that was only
        // read-only becomes NORMAL instead.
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
    // Windows takes the file away when its handle closes, not when it is marked, so the check for
    // what is left must come after this.
    claim.handle.Close();
    Step();
    // The mark was accepted but the name is still there: reported as a failure, so that the record
    // is kept for a later job.
    if (deleted && Exists(claim.path)) {
        return Failure(claim.path, L"SetFileInformationByHandle", ERROR_ACCESS_DENIED);
    }
    return deleted ? std::wstring() : Failure(claim.path, L"SetFileInformationByHandle", error);
}

// Where the check of the name fails, the handle closes by itself on return. Deleting through the
// handle, not the path, means that nothing can be swapped in after the check.
Handle OpenToDelete(const std::wstring& folder, const std::wstring& name, DWORD share) {
    Handle handle = OpenItself(Join(folder, name), DELETE | FILE_READ_ATTRIBUTES, share);
    if (!handle.Valid() || !IsWhereNamed(handle.value, folder, name)) {
        return {};
    }
    return handle;
}

// The handle is closed whether or not the deletion worked.
bool DeleteOpened(Handle& handle) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    const bool deleted = SetFileInformationByHandle(handle.value, FileDispositionInfo, &disposition,
                                                    sizeof disposition) != 0;
    handle.Close();
    Step();
    return deleted;
}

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
    // Opened and checked anew, since the name was free while the folder was listed. Windows
    // refuses to delete a folder that holds something, so a file added meanwhile is not lost.
    handle = OpenToDelete(folder, name, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (handle.Valid()) {
        DeleteOpened(handle);
    }
}

void RemoveEmptyFolder(const std::wstring& path) {
    const std::wstring parent = Parent(path);
    if (!parent.empty()) {
        // C:\A\B is split into C:\A and B; a path without a backslash has no parent and is left
        // alone.
        RemoveEmptyFolder(parent, path.substr(parent.size() + 1));
    }
}

std::wstring WriteNewFile(const std::wstring& path, const std::string& text) {
    // A new file only: never one that is there, whoever's it is.
    Handle file(CreateFileW(Long(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) {
        return Failure(path, L"CreateFileW", GetLastError());
    }
    DWORD written = 0;
    // A short write counts as a failure, and so does a failed flush: a caller that moves the file
    // into place next relies on its bytes being on the disk.
    const bool ok =
        WriteFile(file.value, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(file.value);
    const DWORD error = ok ? 0 : GetLastError();
    file.Close();
    Step();
    return ok ? std::wstring() : Failure(path, L"WriteFile", error);
}

// Nothing means that the file could not be read; an empty file gives an empty text instead.
std::optional<std::string> ReadFileText(const std::wstring& folder, const std::wstring& name) {
    const Handle file = OpenItself(Join(folder, name), GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid() || !IsWhereNamed(file.value, folder, name)) {
        return std::nullopt;
    }
    LARGE_INTEGER size = {};
    // Up to 1 MiB (1048576 bytes) is taken, which bounds the memory used and keeps the size within
    // the DWORD that ReadFile takes.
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

// Copying is not allowed to the call, so both paths must be on one volume: a move to another fails
// instead of becoming a copy that a stop could cut short.
std::wstring Replace(const std::wstring& source, const std::wstring& target) {
    const bool ok = MoveFileExW(Long(source).c_str(), Long(target).c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    const DWORD error = ok ? 0 : GetLastError();
    Step();
    return ok ? std::wstring() : Failure(target, L"MoveFileExW", error);
}

namespace {

std::wstring DraftName(const DraftKind& kind, const std::string& bytes) {
    return kind.start + Sha256(bytes).substr(0, kDraftDigits) + kind.ending;
}

}  // namespace

void RemoveDrafts(const std::wstring& folder, const DraftKind& kind) {
    // For the list's drafts this is 17 + 32 + 4 = 53 characters. Length and start are checked
    // first, so that other files in the folder are not even opened.
    const size_t length = std::wcslen(kind.start) + kDraftDigits + std::wcslen(kind.ending);
    for (const auto& child : Children(folder)) {
        const std::wstring name = child.cFileName;
        if (name.size() != length ||
            !SameText(name.substr(0, std::wcslen(kind.start)), kind.start)) {
            continue;
        }
        const auto bytes = ReadFileText(folder, name);
        // The name must follow from the content: a file that only looks like a draft, or was
        // changed since, stays.
        if (!bytes || !SameText(name, DraftName(kind, *bytes))) {
            continue;
        }
        // Claimed by the bytes just read, so a file altered between the reading and the claim is
        // found as Other and kept.
        Claim claim = ClaimFile(folder, Record{name, bytes->size(), Sha256(*bytes)});
        if (claim.found == Found::Ours) {
            DeleteClaimed(claim);
        }
    }
}

std::wstring WriteThroughDraft(const std::wstring& target, const std::string& bytes,
                               const DraftKind& kind) {
    const std::wstring folder = Parent(target);
    const std::wstring draft = Join(folder, DraftName(kind, bytes));
    // The same bytes always give the same draft name, and WriteNewFile refuses a name in use: a
    // leftover of an earlier try must go first.
    if (Exists(draft)) {
        RemoveDrafts(folder, kind);
    }
    const std::wstring why = WriteNewFile(draft, bytes);
    // TARGET is untouched until this move, so a failure before it leaves the old file whole.
    return why.empty() ? Replace(draft, target) : why;
}

std::wstring MakeFolders(const std::wstring& folder, std::vector<std::wstring>* made) {
    if (IsFolder(folder)) {
        return {};
    }
    const std::wstring parent = Parent(folder);
    // Ends the recursion where no folder is left to go up to, such as on a drive that is not
    // there.
    if (parent.empty() || parent == folder) {
        return Failure(folder, L"CreateDirectoryW", ERROR_PATH_NOT_FOUND);
    }
    // The outer folder is made first, so MADE runs from outermost to innermost, and Install can
    // undo it by going backwards.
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

std::wstring CopyChecked(const std::wstring& source, const std::wstring& target,
                         const Record& record) {
    // TRUE makes the copy fail where TARGET exists, so nothing is overwritten.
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
    // Opened for writing too, which FlushFileBuffers needs, though nothing more is written.
    Handle file(CreateFileW(Long(target).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                            nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        return Failure(target, L"CreateFileW", GetLastError());
    }
    FlushFileBuffers(file.value);
    // The copy itself is read back and hashed: a successful CopyFileW alone would not show that
    // SOURCE still held the recorded bytes.
    const auto written = Measure(file.value, record.name);
    if (!written || !SameContent(*written, record)) {
        return target + L": la copia non corrisponde all'originale.";
    }
    return {};
}

std::vector<std::wstring> FoldersOf(const std::vector<Record>& records) {
    std::vector<std::wstring> folders;
    for (const auto& record : records) {
        // Goes up from each file: 2.1\lib\a.dll gives 2.1\lib, then 2.1. A file at the top of the
        // installation gives none, so the installation's own folder is never listed.
        for (std::wstring folder = Parent(record.name); !folder.empty(); folder = Parent(folder)) {
            if (std::none_of(folders.begin(), folders.end(),
                             [&](const std::wstring& f) { return SameText(f, folder); })) {
                folders.push_back(folder);
            }
        }
    }
    // More backslashes means deeper: 2.1\lib (one) comes before 2.1 (none). RemoveOwned needs this
    // order, since a folder is empty only once those inside it have gone.
    std::sort(folders.begin(), folders.end(), [](const std::wstring& a, const std::wstring& b) {
        return std::count(a.begin(), a.end(), L'\\') > std::count(b.begin(), b.end(), L'\\');
    });
    return folders;
}

// An empty NAME starts at ROOT itself, and names grow on the way down: lib, then lib\a.dll. They
// come in the order Windows lists them, so Install sorts them afterwards. Empty folders leave no
// trace.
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

}  // namespace filework
