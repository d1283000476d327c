// The journal: what a job will do, its mark in the entry and its work folder.
#include "internal.h"

#include <algorithm>
#include <cwchar>

namespace filework {

// ParseJournal finds these lines again by key, so a key renamed here must be renamed there. The
// mark holds a hash of the exact text, so even a changed line break gives another mark.
std::string JournalText(const Journal& journal) {
    std::wstring text = HeaderText(journal.kind, journal.version, journal.slot) + L"name=" +
                        journal.name + L"\r\npublisher=" + journal.publisher + L"\r\nsize=" +
                        std::to_wstring(journal.sizeKiB) + L"\r\n";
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

namespace {

// Collects the fields by key first and judges them afterwards, so the header is checked once all
// lines are in. A line with another key, or a record that does not parse, is passed over.
std::optional<Journal> ParseJournal(const std::string& text) {
    Journal journal;
    Header header;
    for (const auto& [key, value] : Fields(text)) {
        if (TakeHeaderLine(header, key, value)) {
            continue;
        }
        if (key == L"name") {
            journal.name = value;
        } else if (key == L"publisher") {
            journal.publisher = value;
        } else if (key == L"size") {
            journal.sizeKiB = static_cast<DWORD>(wcstoul(value.c_str(), nullptr, 10));
        } else if (auto record = ParseRecord(value)) {
            if (key == L"new") {
                journal.added.push_back(*record);
            } else if (key == L"old") {
                journal.removed.push_back(*record);
            }
        }
    }
    if (!IsSetupHeader(header)) {
        return std::nullopt;
    }
    journal.kind = header.kind;
    journal.version = header.version;
    journal.slot = header.slot;
    journal.link = header.link;
    // Its new files are in its slot, and its uninstaller beside the list.
    for (const auto& record : journal.added) {
        // With the slot a1 the prefix is a1\, so a1\x.dll passes, while a10\x.dll or a bare x.dll
        // refuses the whole journal.
        if (!SameText(record.name, kUninstaller) &&
            !StartsWith(record.name, journal.slot + L"\\")) {
            return std::nullopt;
        }
    }
    return journal;
}

}  // namespace

// Readers of the mark split it at the first blank, so a folder with blanks of its own, such as
// C:\Program Files\X, comes back whole.
std::wstring AnchorText(const std::string& journal, const std::wstring& folder) {
    return Sha256(journal) + L" " + folder;
}

std::wstring SetAnchor(bool allUsers, const std::wstring& anchor) {
    HKEY key = nullptr;
    if (auto why = OpenEntryToWrite(allUsers, key); !why.empty()) {
        return why;
    }
    const bool ok = SetString(key, kAnchorValue, anchor);
    // Forces the mark to disk before the caller goes on; the registry otherwise writes lazily, and
    // a power cut could lose a mark already reported as set.
    RegFlushKey(key);
    RegCloseKey(key);
    return ok ? std::wstring() : Failure(kUninstallKey, L"RegSetValueExW", ERROR_WRITE_FAULT);
}

namespace {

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
    // Counted after the mark's value is deleted, so a key that held nothing else is empty by now.
    // A failed query counts as not empty and keeps the key.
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

}  // namespace

std::wstring WorkFolder(const std::wstring& folder) {
    return Join(folder, kWork);
}

namespace {

// Whether FOLDER's work folder is a folder of its own (not a link) holding only the names a job
// writes there.
bool WorkFolderHoldsOnlyOurNames(const std::wstring& folder) {
    const Handle handle =
        OpenToDelete(folder, kWork, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    const auto identity = handle.Valid() ? IdentityOf(handle.value) : std::nullopt;
    if (!identity || (identity->attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return false;
    }
    // One subfolder or one unknown name is enough for false. An empty folder passes, which
    // ReadPending needs to call it a leftover.
    for (const auto& child : Children(WorkFolder(folder))) {
        if ((child.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            std::none_of(std::begin(kWorkFiles), std::end(kWorkFiles),
                         [&](const wchar_t* name) { return SameText(child.cFileName, name); })) {
            return false;
        }
    }
    return true;
}

}  // namespace

Pending ReadPending(const std::wstring& folder, bool allUsers) {
    Pending pending;
    const std::wstring work = WorkFolder(folder);
    if (!Exists(work)) {
        return pending;
    }
    const std::wstring anchor = ReadValue(allUsers, kAnchorValue);
    // Foreign stands until something proves otherwise, and the early returns below rely on that.
    // The reason stays filled in when the state becomes Leftover or Job, so it has a meaning only
    // for Foreign.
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
    // The mark must match the hash of the text on disk and the folder exactly as spelled, so a
    // journal changed by one byte is not taken up. Nor is a job of the other kind.
    if (!journal || anchor != AnchorText(*text, folder) || journal->kind != KindName(allUsers)) {
        return pending;
    }
    pending.state = Pending::Job;
    pending.journal = *journal;
    return pending;
}

std::wstring RemoveWorkFolder(const std::wstring& folder, bool allUsers) {
    const std::wstring work = WorkFolder(folder);
    if (Exists(work)) {
        // The journal goes last: if the removal is cut short before that, ReadPending still finds
        // the journal that the mark vouches for. The mark itself outlives the files, so what
        // remains after the journal can still be told as a leftover.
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
    // Reached also where the work folder was already gone, which clears a mark that outlived it. A
    // mark naming another folder stays.
    if (!anchor.empty() && SameText(anchor.substr(anchor.find(L' ') + 1), folder)) {
        ClearAnchor(allUsers);
    }
    return {};
}

std::wstring AnchoredFolder(bool allUsers) {
    const std::wstring anchor = ReadValue(allUsers, kAnchorValue);
    const size_t blank = anchor.find(L' ');
    // Empty without a mark, and also where CanonicalPath refuses the folder, for example because
    // its drive cannot be reached.
    return blank == std::wstring::npos ? std::wstring() : CanonicalPath(anchor.substr(blank + 1));
}

}  // namespace filework
