// filework.exe: what the setup and the uninstaller ask of the file system, one command a run
// (protocol.h declares the commands, their words, the variables that carry their paths and the
// exit codes).
#include "filework.h"

#include <shellapi.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Writes the answers to RESULT, one a line, the lines inside an answer parted as protocol.h says.
void WriteResult(const std::wstring& path, const std::vector<std::wstring>& answers) {
    std::wstring text;
    for (std::wstring answer : answers) {
        std::wstring parted;
        for (size_t i = 0; i < answer.size(); ++i) {
            if (answer[i] == L'\r' && i + 1 < answer.size() && answer[i + 1] == L'\n') {
                continue;
            }
            parted +=
                answer[i] == L'\n' || answer[i] == L'\r' ? filework::kAnswerLineBreak : answer[i];
        }
        text += parted + L"\r\n";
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

// A path the caller gave in the environment variable NAME.
std::wstring Given(const wchar_t* name) {
    constexpr DWORD size = 32768;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(length < size ? length : 0);
    return value;
}

int Report(const std::wstring& result, const filework::Outcome& outcome) {
    WriteResult(result, {outcome.message, outcome.recovered, outcome.program});
    return outcome.code;
}

// The setup's lock, held for as long as this process works on a folder: a second setup sees it
// taken even where the setup that started this one has been ended.
class SetupLock {
  public:
    SetupLock() {
        const std::wstring name = Given(filework::kMutexVariable);
        if (name.empty() || name.size() > 200) {
            return;
        }
        lock_ = CreateMutexW(nullptr, FALSE, (L"Global\\" + name).c_str());
        if (lock_ == nullptr) {
            lock_ = CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
        }
    }
    ~SetupLock() {
        if (lock_ != nullptr) {
            CloseHandle(lock_);
        }
    }
    SetupLock(const SetupLock&) = delete;
    SetupLock& operator=(const SetupLock&) = delete;

  private:
    HANDLE lock_ = nullptr;
};

bool AllUsers(const std::wstring& kind) {
    return kind == L"all";
}

// Runs COMMAND with RESULT and its WORDS, which are as many as protocol.h says.
int Run(const std::wstring& command, const std::wstring& result,
        const std::vector<std::wstring>& words) {
    using namespace filework;
    const std::wstring path = Given(kPathVariable);
    if (command == L"given-folder") {
        const auto folder = GivenFolder(path);
        WriteResult(result, {folder.value_or(std::wstring())});
        return folder ? kExitDone : kExitRefused;
    }
    if (command == L"canonical") {
        std::wstring why;
        const std::wstring folder = CanonicalPath(path, &why);
        WriteResult(
            result,
            {folder, why.empty() ? why : L"La cartella " + path + L" non è raggiungibile: " + why});
        return kExitDone;
    }
    if (command == L"check") {
        auto places = ReadPlaces(AllUsers(words[0]));
        places.longestName = wcstoul(words[1].c_str(), nullptr, 10);
        const auto check = CheckFolder(path, places);
        WriteResult(result, {check.folder, check.refusal});
        return check.refusal.empty() ? kExitDone : kExitRefused;
    }
    if (command == L"whose") {
        const std::wstring folder = CanonicalPath(path);
        std::wstring kind;
        for (const bool all : {true, false}) {
            const auto places = ReadPlaces(all);
            if (kind.empty() && SameFile(places.thisKindInstallation, folder)) {
                kind = all ? L"all" : L"user";
            }
        }
        if (kind.empty() && !folder.empty()) {
            if (const auto installation = ReadInstallation(folder)) {
                kind = installation->kind;
            }
        }
        WriteResult(result, {kind});
        return kExitDone;
    }
    if (command == L"running") {
        const std::wstring running =
            path.empty() ? std::wstring() : RunningCopy(CanonicalPath(path));
        WriteResult(result, {running});
        return running.empty() ? kExitDone : kExitRunning;
    }
    if (command == L"install") {
        const SetupLock lock;
        Entry entry;
        entry.allUsers = AllUsers(words[0]);
        entry.name = L"Corvessa";
        entry.version = words[1];
        entry.publisher = words[2];
        entry.sizeKiB = static_cast<DWORD>(wcstoul(words[3].c_str(), nullptr, 10));
        entry.shortcut = Given(kShortcutVariable);
        return Report(result, Install(path, Given(kPayloadVariable), entry));
    }
    if (command == L"uninstall") {
        const SetupLock lock;
        Entry entry;
        entry.allUsers = AllUsers(words[0]);
        entry.name = L"Corvessa";
        entry.shortcut = Given(kShortcutVariable);
        return Report(result, Uninstall(path, entry, Given(kProgramVariable)));
    }
    if (command == L"remove-when-ended") {
        // Here RESULT is the process to wait for, which holds the lock until it ends.
        const SetupLock lock;
        RemoveWhenEnded(static_cast<DWORD>(wcstoul(result.c_str(), nullptr, 10)), path);
        return kExitDone;
    }
    // elevate
    return RunElevated(Given(kProgramVariable), path);
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    const std::vector<std::wstring> args(arguments + (arguments != nullptr && count > 0 ? 1 : 0),
                                         arguments + (arguments != nullptr ? count : 0));
    LocalFree(arguments);
    const std::wstring command = args.empty() ? std::wstring() : args[0];
    const std::wstring result = args.size() > 1 ? args[1] : std::wstring();
    const auto* known = std::find_if(std::begin(filework::kCommands), std::end(filework::kCommands),
                                     [&](const filework::Command& c) { return command == c.name; });
    if (known == std::end(filework::kCommands) ||
        args.size() != 2 + static_cast<size_t>(known->words)) {
        // Said where it can be read: in RESULT where one was given, and always on standard error.
        std::wstring usage =
            known == std::end(filework::kCommands)
                ? L"filework.exe: no command \"" + command + L"\". The commands:"
                : L"filework.exe: " + command + L" takes " + std::to_wstring(known->words) +
                      L" words after RESULT, not " +
                      std::to_wstring(args.size() < 2 ? 0 : args.size() - 2) + L":";
        for (const auto& c : filework::kCommands) {
            if (known == std::end(filework::kCommands) || &c == known) {
                usage += L"\n  " + std::wstring(c.usage);
            }
        }
        if (!result.empty()) {
            WriteResult(result, {usage});
        }
        fwprintf(stderr, L"%ls\n", usage.c_str());
        return filework::kExitUsage;
    }
    return Run(command, result, std::vector<std::wstring>(args.begin() + 2, args.end()));
}
