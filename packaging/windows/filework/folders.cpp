// Folder rules: where Corvessa may be installed, and whether it runs from there.
#include "internal.h"

#include <aclapi.h>
#include <sddl.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>

namespace filework {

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

}  // namespace filework
