// filework.exe: what the setup and the uninstaller ask of the file system, one command a run.
// Paths given by a user come in the environment variable CORVESSA_PATH, never on the command line,
// so that no quote or backslash in them changes what the command line says. Answers go to the file
// RESULT, one line each, in UTF-16 as the setup reads it.
//   canonical RESULT                      the folder in CORVESSA_PATH as the file system names it
//   check RESULT all|user                 the same, and why it cannot be Corvessa's ("" if it can);
//                                         exit 2 where it cannot
//   whose RESULT FOLDER                   "all" or "user": the kind whose entry names FOLDER; or ""
//   running RESULT FOLDER [FOLDER]        a corvessa.exe that runs from either folder; exit 4 if
//   any install RESULT FOLDER PAYLOAD all|user VERSION PUBLISHER SIZE_KIB SHORTCUT uninstall RESULT
//   FOLDER all|user SHORTCUT UNINSTALLER
//                                         the jobs: the message and what became of a job left
//                                         unfinished; exit 0 done, 2 refused, 3 a file held open
//   remove-when-ended PROCESS_ID FOLDER   the uninstaller that ran from FOLDER, once it has ended
//   elevate RESULT PROGRAM                PROGRAM with administrator rights, given the command line
//                                         in CORVESSA_PATH: its exit code, 1223 where it could
//                                         not start (the user declined)
#include "filework.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

void WriteResult(const std::wstring& path, const std::vector<std::wstring>& lines) {
    std::wstring text;
    for (const auto& line : lines) {
        text += line + L"\r\n";
    }
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
}

std::wstring GivenPath() {
    std::wstring value(32768, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"CORVESSA_PATH", value.data(), 32768);
    value.resize(length < 32768 ? length : 0);
    return value;
}

int Report(const std::wstring& result, const filework::Outcome& outcome) {
    WriteResult(result, {outcome.message, outcome.recovered});
    return outcome.code;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) {
        return 2;
    }
    const std::vector<std::wstring> args(arguments + 1, arguments + count);
    LocalFree(arguments);
    const std::wstring& command = args[0];
    const std::wstring result = args.size() > 1 ? args[1] : std::wstring();
    auto allUsers = [](const std::wstring& kind) { return kind == L"all"; };

    if (command == L"canonical") {
        WriteResult(result, {filework::CanonicalPath(GivenPath())});
        return 0;
    }
    if (command == L"check" && args.size() == 3) {
        const auto check =
            filework::CheckFolder(GivenPath(), filework::ReadPlaces(allUsers(args[2])));
        WriteResult(result, {check.folder, check.refusal});
        return check.refusal.empty() ? 0 : 2;
    }
    if (command == L"whose" && args.size() == 3) {
        const std::wstring folder = filework::CanonicalPath(args[2]);
        std::wstring kind;
        for (const bool all : {true, false}) {
            const auto places = filework::ReadPlaces(all);
            if (kind.empty() && !places.thisKindInstallation.empty() &&
                (places.thisKindInstallation == folder ||
                 filework::SameFile(places.thisKindInstallation, folder))) {
                kind = all ? L"all" : L"user";
            }
        }
        WriteResult(result, {kind});
        return 0;
    }
    if (command == L"running" && args.size() >= 3) {
        std::wstring running;
        for (size_t i = 2; i < args.size() && running.empty(); ++i) {
            if (!args[i].empty()) {
                running = filework::RunningCopy(filework::CanonicalPath(args[i]));
            }
        }
        WriteResult(result, {running});
        return running.empty() ? 0 : 4;
    }
    if (command == L"install" && args.size() == 9) {
        filework::Entry entry;
        entry.allUsers = allUsers(args[4]);
        entry.name = L"Corvessa";
        entry.version = args[5];
        entry.publisher = args[6];
        entry.sizeKiB = static_cast<DWORD>(wcstoul(args[7].c_str(), nullptr, 10));
        entry.shortcut = args[8];
        return Report(result, filework::Install(args[2], args[3], entry));
    }
    if (command == L"uninstall" && args.size() == 6) {
        filework::Entry entry;
        entry.allUsers = allUsers(args[3]);
        entry.shortcut = args[4];
        return Report(result, filework::Uninstall(args[2], entry, args[5]));
    }
    if (command == L"remove-when-ended" && args.size() == 3) {
        // Here RESULT is the process to wait for.
        filework::RemoveWhenEnded(static_cast<DWORD>(wcstoul(args[1].c_str(), nullptr, 10)),
                                  args[2]);
        return 0;
    }
    if (command == L"elevate" && args.size() == 3) {
        return filework::RunElevated(args[2], GivenPath());
    }
    return 2;
}
