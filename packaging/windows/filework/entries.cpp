// Entries and links: the Add/Remove Programs entry and the Start menu link.
#include "internal.h"

#include <shobjidl.h>

#include <cwchar>

namespace filework {

// Keeps what Windows shows of an installation: the values under the uninstall key and the link in
// the Start menu. One bool picks the machine's or the user's root, and the calls that read, open
// or create the key ask for the 64-bit view, so that they meet in the same place. A link counts as
// the setup's by its size and SHA-256: PlaceShortcut puts these in the list and the entry before
// it writes the link, and RemoveShortcut later compares the file with them. Entries are written
// with the display name last and removed with it first.
HKEY RootOf(bool allUsers) {
    return allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

// Gives "" for a value that is missing, is not a REG_SZ or does not fit the buffer: callers cannot
// tell these apart.
std::wstring ReadValue(bool allUsers, const wchar_t* name) {
    std::wstring value(kPathBuffer, L'\0');
    // In bytes, with one character held back so that a null always ends the buffer: 32768
    // characters give 32767 * 2 = 65534 bytes.
    DWORD size = static_cast<DWORD>((value.size() - 1) * sizeof(wchar_t));
    if (RegGetValueW(RootOf(allUsers), kUninstallKey, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY,
                     nullptr, value.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    // Cut at the first null, or the text would keep the buffer's whole length and match nothing it
    // is compared with.
    value.resize(std::wcslen(value.c_str()));
    return value;
}

std::wstring ReadInstallLocation(bool allUsers) {
    return ReadValue(allUsers, L"InstallLocation");
}

// The spelling is compared first, then the identity on the volume, which also matches a folder
// reached by another name. Where there is no entry the location is empty and names no folder.
bool EntryNames(bool allUsers, const std::wstring& folder) {
    const std::wstring location = CanonicalPath(ReadInstallLocation(allUsers));
    return !location.empty() && (SameText(location, folder) || SameFile(location, folder));
}

// The size is in bytes and takes in the closing null: "2.1" is stored as (3 + 1) * 2 = 8 bytes.
// The step is counted even where the write failed.
bool SetString(HKEY key, const wchar_t* name, const std::wstring& value) {
    const bool ok =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
    Step();
    return ok;
}

namespace {

bool SetNumber(HKEY key, const wchar_t* name, DWORD value) {
    const bool ok = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                   sizeof value) == ERROR_SUCCESS;
    Step();
    return ok;
}

}  // namespace

// Opens the key but never creates it: where there is no entry nothing is written, and the caller
// is not told. WriteEntries stores the same value when it makes the entry.
void RecordInEntry(bool allUsers, const Installation& installation) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(allUsers), kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        SetString(key, kListValue, ListText(installation));
        // Asks for the copy to be on the disk now, since it stands in for the list where that file
        // is gone.
        RegFlushKey(key);
        RegCloseKey(key);
    }
}

void SetEntryIcon(bool allUsers, const std::wstring& program) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(RootOf(allUsers), kUninstallKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) ==
        ERROR_SUCCESS) {
        // ",0" picks the first icon inside the program's file.
        SetString(key, L"DisplayIcon", program + L",0");
        RegCloseKey(key);
    }
}

namespace {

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
            // GetPath answers S_FALSE, which SUCCEEDED would accept, where the link holds no path:
            // only S_OK means that the buffer was filled.
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) &&
                link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH) == S_OK) {
                target = buffer;
            }
            file->Release();
        }
        link->Release();
    }
    // Only a successful CoInitializeEx is balanced. It fails where the thread already runs COM in
    // another mode; the objects can still be used then, but the other user's count must not be
    // lowered.
    if (SUCCEEDED(initialised)) {
        CoUninitialize();
    }
    return target;
}

// The file at SHORTCUT as a list records a Start menu entry, measured now, read through no link:
// nothing where there is none.
std::optional<Record> MeasureLink(const std::wstring& shortcut) {
    // Shared for reading only, so that no other program can write the link while it is being
    // measured.
    const Handle file = OpenItself(shortcut, GENERIC_READ, FILE_SHARE_READ);
    if (!file.Valid() || !IsWhereNamed(file.value, Parent(shortcut),
                                       shortcut.substr(shortcut.find_last_of(L'\\') + 1))) {
        return std::nullopt;
    }
    // Recorded under the full path, not the bare name, because IsOurLink compares it with records
    // named that way.
    return Measure(file.value, shortcut);
}

// Whether the file at SHORTCUT is the Start menu entry the setup wrote: it holds the bytes of one
// of RECORDED. An earlier setup's installation in LEGACYFOLDER recorded none: there a link that
// leads to that installation's program is taken as its.
bool IsOurLink(const std::wstring& shortcut, const std::vector<std::optional<Record>>& recorded,
               const std::wstring& legacyFolder = {}) {
    // A missing link, an unreadable one and one reached through another link all end here as not
    // ours, so callers leave them alone.
    const auto there = MeasureLink(shortcut);
    if (!there) {
        return false;
    }
    // Name and bytes must both agree. Several records can be given because after a stopped job the
    // link may be the older version's or the new one's.
    for (const auto& record : recorded) {
        if (record && SameText(record->name, shortcut) && SameContent(*there, *record)) {
            return true;
        }
    }
    if (legacyFolder.empty()) {
        return false;
    }
    // For C:\Corvessa\corvessa.exe the part after the last backslash is corvessa.exe. An empty
    // target fails the first test below, before the folder or the name is compared.
    const std::wstring target = CanonicalPath(LinkTarget(shortcut));
    const size_t slash = target.find_last_of(L'\\');
    return !target.empty() && IsSameOrInside(target, legacyFolder) &&
           SameText(target.substr(slash + 1), kProgram);
}

// The bytes of a link to TARGET, as a .lnk file holds them; "" where they cannot be made.
std::string LinkBytes(const std::wstring& target) {
    // Made in memory, not saved straight to the disk, so that PlaceShortcut knows the size and
    // hash before the link exists. The chain below stops at the first call that fails and leaves
    // the later pointers null.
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
                // The stream's own size is used because the memory block behind it may be larger.
                // The copy is taken before the stream is released, which frees that block.
                bytes.assign(start, static_cast<size_t>(stat.cbSize.QuadPart));
                GlobalUnlock(memory);
            }
        }
    }
    // Releases whatever the chain got hold of, before COM is closed for this thread.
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

}  // namespace

std::wstring PlaceShortcut(const std::wstring& folder, Installation& installation,
                           const std::wstring& shortcut, const std::wstring& target,
                           const std::vector<std::optional<Record>>& recorded,
                           const std::wstring& legacyFolder) {
    // A link that cannot be measured is refused like a user's own, before anything is made or
    // recorded.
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
    // The caller's INSTALLATION changes too, so a list it writes later names the new link.
    installation.link = Record{shortcut, bytes.size(), Sha256(bytes)};
    // Recorded before the link is written: were it the other way round, a stop between the two
    // would leave a link that no list knows and that a later job would refuse to touch.
    std::wstring why = WriteList(folder, installation);
    RecordInEntry(IsAllUsers(installation.kind), installation);
    // Without the list the link is not written, though the entry's copy has been tried either way.
    if (why.empty()) {
        why = WriteThroughDraft(shortcut, bytes, kLinkDraft);
    }
    return why;
}

void RemoveShortcut(const Installation& installation, const std::wstring& folder,
                    const std::wstring& shortcut) {
    // The recorded path wins over SHORTCUT, so the link is found even where the caller now names
    // another place.
    const std::wstring path = installation.link ? installation.link->name : shortcut;
    if (path.empty()) {
        return;
    }
    RemoveDrafts(Parent(path), kLinkDraft);
    // With a record only its bytes decide. The folder is passed, and the link's target looked at,
    // only where the installation recorded no link.
    if (!IsOurLink(path, {installation.link}, installation.link ? std::wstring() : folder)) {
        return;
    }
    // Opened without following a link and checked against its name again. Where that fails the
    // link stays, and the caller is not told.
    Handle handle = OpenToDelete(Parent(path), path.substr(path.find_last_of(L'\\') + 1));
    if (handle.Valid()) {
        DeleteOpened(handle);
    }
}

// KEY is for the caller to close, and only where "" comes back. The registry call returns its
// error itself, so GetLastError is not asked.
std::wstring OpenEntryToWrite(bool allUsers, HKEY& key) {
    const LSTATUS created =
        RegCreateKeyExW(RootOf(allUsers), kUninstallKey, 0, nullptr, 0,
                        KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr);
    return created == ERROR_SUCCESS
               ? std::wstring()
               : Failure(kUninstallKey, L"RegCreateKeyExW", static_cast<DWORD>(created));
}

std::wstring WriteEntries(const std::wstring& folder, const Installation& installation,
                          const Entry& entry) {
    const bool allUsers = IsAllUsers(installation.kind);
    // Slot 2.1 in C:\Corvessa gives C:\Corvessa\2.1\corvessa.exe, so an update moves the icon to
    // the new version's folder.
    const std::wstring program = Join(Join(folder, installation.slot), kProgram);
    const std::wstring uninstaller = L"\"" + Join(folder, kUninstaller) + L"\"";
    HKEY key = nullptr;
    if (auto why = OpenEntryToWrite(allUsers, key); !why.empty()) {
        return why;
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
    // The chain stops at the first value that fails, so a new entry is left without a name and
    // unlisted. Which value failed is not kept, hence the general error.
    if (!ok) {
        return Failure(kUninstallKey, L"RegSetValueExW", ERROR_WRITE_FAULT);
    }
    return {};
}

// Each part is tried whatever became of the one before, and a step is counted only where something
// went.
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
    // Names the 64-bit view outright, which RegDeleteTreeW has no argument for. Where the key has
    // already gone this fails, and no harm is done.
    if (RegDeleteKeyExW(RootOf(allUsers), kUninstallKey, KEY_WOW64_64KEY, 0) == ERROR_SUCCESS) {
        Step();
    }
}

}  // namespace filework
