// Records and lists: what an installation holds, as its list says.
#include "internal.h"

#include <sddl.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace filework {

namespace {

// The part of a version that a folder's name and a comparison take: digits and dots.
bool IsVersionText(const std::wstring& text) {
    return !text.empty() && std::iswdigit(text.front()) &&
           std::all_of(text.begin(), text.end(),
                       [](wchar_t c) { return std::iswdigit(c) || c == L'.' || c == L'-'; });
}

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

}  // namespace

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

std::wstring AnotherUsers(const Installation& installation, const std::wstring& folder) {
    if (IsAllUsers(installation.kind) || installation.user.empty() ||
        installation.user == CurrentUser()) {
        return {};
    }
    return L"In " + folder +
           L" c'è l'installazione di Corvessa di un altro utente di questo computer: solo lui può "
           L"aggiornarla o rimuoverla. Scegliere un'altra cartella.";
}

std::wstring KindName(bool allUsers) {
    return allUsers ? L"all" : L"user";
}

std::wstring WriteList(const std::wstring& folder, const Installation& installation) {
    return WriteThroughDraft(Join(folder, kList), Utf8(ListText(installation)), kListDraft);
}

std::optional<Installation> ReadList(const std::wstring& folder) {
    const auto text = ReadFileText(folder, kList);
    return text ? ParseList(*text) : std::nullopt;
}

std::wstring ListUnreadable(const std::wstring& folder) {
    const std::wstring path = Join(folder, kList);
    const Handle file = OpenItself(path, GENERIC_READ, FILE_SHARE_READ);
    const DWORD error = file.Valid() ? 0 : GetLastError();
    if (error == 0 || error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return {};
    }
    return Failure(path, L"CreateFileW", error);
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

std::wstring HeaderText(const std::wstring& kind, const std::wstring& version,
                        const std::wstring& slot) {
    return L"format=" + std::wstring(kFormat) + L"\r\nkind=" + kind + L"\r\nversion=" + version +
           L"\r\nslot=" + slot + L"\r\n";
}

bool TakeHeaderLine(Header& header, const std::wstring& key, const std::wstring& value) {
    if (key == L"format") {
        header.formatted = value == kFormat;
    } else if (key == L"kind") {
        header.kind = value;
    } else if (key == L"version") {
        header.version = value;
    } else if (key == L"slot") {
        header.slot = value;
    } else if (key == L"link") {
        header.link = ParseLink(value);
    } else {
        return false;
    }
    return true;
}

bool IsSetupHeader(const Header& header) {
    return header.formatted && (header.kind == L"all" || header.kind == L"user") &&
           IsVersionText(header.version) && IsPlainRelative(header.slot) &&
           header.slot.find(L'\\') == std::wstring::npos;
}

std::wstring ListText(const Installation& installation) {
    std::wstring text = HeaderText(installation.kind, installation.version, installation.slot);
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
    Header header;
    for (const auto& [key, value] : Fields(text)) {
        if (TakeHeaderLine(header, key, value)) {
            continue;
        }
        if (key == L"user") {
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
    if (!IsSetupHeader(header)) {
        return std::nullopt;
    }
    installation.kind = header.kind;
    installation.version = header.version;
    installation.slot = header.slot;
    installation.link = header.link;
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

}  // namespace filework
