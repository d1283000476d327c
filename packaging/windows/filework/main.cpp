// filework.exe: what the setup and the uninstaller ask of the file system, one command a run
// (filework.h lists the commands, their arguments and exit codes).
#include "filework.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// Lines are joined with CR LF and written as raw UTF-16 without a byte order mark, replacing what
// the file held before. When the file cannot be created the caller is not told, so only the exit
// code remains.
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
    // WriteFile counts bytes, not characters: the line "all" with its CR LF is 5 units and so 10
    // bytes.
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written,
              nullptr);
    CloseHandle(file);
}

std::wstring GivenPath() {
    constexpr DWORD size = 32768;
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(L"CORVESSA_PATH", value.data(), size);
    // The call returns the length without the terminator on success, the size needed when the
    // buffer is too small, and 0 when the variable is unset. The result is therefore the whole
    // value or empty text, never a cut one.
    value.resize(length < size ? length : 0);
    return value;
}

// The result file gets the message on its first line and the recovered text on its second, before
// the exit code is handed back.
int Report(const std::wstring& result, const filework::Outcome& outcome) {
    WriteResult(result, {outcome.message, outcome.recovered});
    return outcome.code;
}

// The setup's lock, held for as long as this process works on a folder: a second setup sees it
// taken even where the setup that started this one has been ended.
HANDLE HoldSetupLock() {
    constexpr DWORD size = 256;
    wchar_t name[size] = {};
    const DWORD length = GetEnvironmentVariableW(L"CORVESSA_SETUP_MUTEX", name, size);
    if (length == 0 || length >= size) {
        return nullptr;
    }
    // The mutex is opened or created but not owned: its name existing is the signal, and it exists
    // while some process keeps a handle to it.
    HANDLE lock = CreateMutexW(nullptr, FALSE, (std::wstring(L"Global\\") + name).c_str());
    if (lock == nullptr) {
        // A Local name is seen only within the same logon session, so this fallback guards less
        // than the Global one.
        lock = CreateMutexW(nullptr, FALSE, (std::wstring(L"Local\\") + name).c_str());
    }
    return lock;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count < 2) {
        return filework::kExitRefused;
    }
    // The program's own name is dropped, so the sizes tested below count the command itself. The
    // strings are copied before the block that holds them is freed.
    const std::vector<std::wstring> args(arguments + 1, arguments + count);
    LocalFree(arguments);
    const std::wstring& command = args[0];
    const std::wstring result = args.size() > 1 ? args[1] : std::wstring();
    auto allUsers = [](const std::wstring& kind) { return kind == L"all"; };

    if (command == L"given-folder") {
        const auto folder = filework::GivenFolder(GivenPath());
        WriteResult(result, {folder.value_or(std::wstring())});
        return folder ? filework::kExitDone : filework::kExitRefused;
    }
    if (command == L"canonical") {
        std::wstring why;
        const std::wstring folder = filework::CanonicalPath(GivenPath(), &why);
        // This command exits with kExitDone even when the path failed; a non-empty second line is
        // what tells the caller.
        WriteResult(result, {folder, why.empty() ? why
                                                 : L"La cartella " + GivenPath() +
                                                       L" non è raggiungibile: " + why});
        return filework::kExitDone;
    }
    if (command == L"check" && args.size() == 4) {
        auto places = filework::ReadPlaces(allUsers(args[2]));
        places.longestName = wcstoul(args[3].c_str(), nullptr, 10);
        const auto check = filework::CheckFolder(GivenPath(), places);
        WriteResult(result, {check.folder, check.refusal});
        return check.refusal.empty() ? filework::kExitDone : filework::kExitRefused;
    }
    if (command == L"whose" && args.size() == 3) {
        const std::wstring folder = filework::CanonicalPath(args[2]);
        std::wstring kind;
        // The all-users kind is tried first and wins if both match.
        for (const bool all : {true, false}) {
            const auto places = filework::ReadPlaces(all);
            if (kind.empty() && filework::SameFile(places.thisKindInstallation, folder)) {
                kind = all ? L"all" : L"user";
            }
        }
        // With no match, the installation read from the folder itself gives the kind. If that
        // fails too, an empty line is written and the exit code is still kExitDone.
        if (kind.empty() && !folder.empty()) {
            if (const auto installation = filework::ReadInstallation(folder)) {
                kind = installation->kind;
            }
        }
        WriteResult(result, {kind});
        return filework::kExitDone;
    }
    if (command == L"running" && args.size() >= 3) {
        std::wstring running;
        // Stops at the first folder with a running copy; empty arguments are skipped.
        for (size_t i = 2; i < args.size() && running.empty(); ++i) {
            if (!args[i].empty()) {
                running = filework::RunningCopy(filework::CanonicalPath(args[i]));
            }
        }
        WriteResult(result, {running});
        return running.empty() ? filework::kExitDone : filework::kExitRunning;
    }
    if (command == L"install" && args.size() == 9) {
        const HANDLE lock = HoldSetupLock();
        filework::Entry entry;
        entry.allUsers = allUsers(args[4]);
        entry.name = L"Corvessa";
        entry.version = args[5];
        entry.publisher = args[6];
        entry.sizeKiB = static_cast<DWORD>(wcstoul(args[7].c_str(), nullptr, 10));
        entry.shortcut = args[8];
        // The result is written while the lock handle is still open, so whoever sees the lock
        // released can already read it.
        const int code = Report(result, filework::Install(args[2], args[3], entry));
        if (lock != nullptr) {
            CloseHandle(lock);
        }
        return code;
    }
    if (command == L"uninstall" && args.size() == 6) {
        const HANDLE lock = HoldSetupLock();
        filework::Entry entry;
        // The positions differ from install: the kind is args[3] here and args[4] there. Version,
        // publisher and size are not set.
        entry.allUsers = allUsers(args[3]);
        entry.name = L"Corvessa";
        entry.shortcut = args[4];
        const int code = Report(result, filework::Uninstall(args[2], entry, args[5]));
        if (lock != nullptr) {
            CloseHandle(lock);
        }
        return code;
    }
    if (command == L"remove-when-ended" && args.size() == 3) {
        // Here RESULT is the process to wait for, which holds the lock until it ends.
        const HANDLE lock = HoldSetupLock();
        // The lock handle is opened before the wait, so the mutex outlives the awaited process's
        // own handle and stays through the removal.
        filework::RemoveWhenEnded(static_cast<DWORD>(wcstoul(args[1].c_str(), nullptr, 10)),
                                  args[2]);
        if (lock != nullptr) {
            CloseHandle(lock);
        }
        return filework::kExitDone;
    }
    if (command == L"elevate" && args.size() == 3) {
        return filework::RunElevated(args[2], GivenPath());
    }
    // Unknown commands and wrong argument counts end here with no result file written, for example
    // check with two arguments after its name instead of three.
    return filework::kExitRefused;
}
