// The registry reads and the launch of the system information tool on Windows, through advapi32
// and CreateProcessA. Run under wine by run-wine-tests.sh, which writes the values read here into
// the real registry first. Takes the Windows path of standin.exe as its argument.
#include "about/sysinfo_windows.h"

#include <windows.h>

#include <cstdio>
#include <string>

using namespace corvessa;

namespace {

// Check is the one place that raises these counts; main prints them and derives the exit code from
// the second.
int passed = 0;
int failed = 0;

// A failed check is counted and printed but does not stop the run, so later checks still execute.
void Check(bool ok, const char* what, const std::string& detail = {}) {
    (ok ? passed : failed)++;
    std::printf("%s: %s%s%s\n", ok ? "PASS" : "FAIL", what, detail.empty() ? "" : " -- ",
                detail.c_str());
}

// The text starts empty and is compared even when the read is expected to fail, so a failing read
// that leaves partial text behind fails the check too.
void CheckValue(const char* key, const char* value, bool expectedRead, const std::string& expected,
                const char* what) {
    std::string text;
    const bool read = GetKeyValue(WindowsRegistry(), kHKeyLocalMachine, key, value, text);
    Check(read == expectedRead && text == expected, what,
          "read " + std::to_string(read) + ", text \"" + text.substr(0, 40) + "\"");
}

// Polls up to 100 times, 100 ms apart, so it gives up after roughly ten seconds. It tests only
// that the file exists, not its contents.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 100; ++i) {
        if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) {
            return true;
        }
        Sleep(100);
    }
    return false;
}

void SetToolPath(const std::string& path) {
    HKEY key = nullptr;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, kMsInfoKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                    nullptr);
    // The size counts the terminating null, which REG_SZ data should include.
    RegSetValueExA(key, kMsInfoValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::printf("usage: tst_registry_windows <path of standin.exe>\n");
        return 2;
    }
    const char* key = "SOFTWARE\\Corvessa\\Test";
    CheckValue(key, "Text", true, "Trattore 4 valvole", "a string value");
    // 0x00000102 is 1 * 256 + 2 = 258.
    CheckValue(key, "Number", true, "258", "a 32-bit number 0x00000102");
    // All 32 bits set must read as unsigned; a signed conversion would give -1.
    CheckValue(key, "Large", true, "4294967295", "a 32-bit number 0xFFFFFFFF");
    CheckValue(key, "Empty", true, "", "an empty string");
    CheckValue(key, "Long", false, "", "a string longer than 1024 characters");
    CheckValue(key, "Missing", false, "", "a missing value");
    CheckValue("SOFTWARE\\Corvessa\\Missing", "Text", false, "", "a missing key");

    const std::string standIn = argv[1];
    // A marker left by an earlier run would satisfy the wait below at once.
    DeleteFileA((standIn + ".ran").c_str());
    SetToolPath(standIn);
    Check(LaunchSystemInfoTool(PlatformSystemInfoTool()), "starts the tool named by the registry");
    Check(WaitForFile(standIn + ".ran"), "the tool ran");

    SetToolPath(standIn + ".missing.exe");
    Check(!LaunchSystemInfoTool(PlatformSystemInfoTool()),
          "a tool path that does not exist fails to start");

    // A relative path would be resolved against the current folder: refused, even with the
    // program right there.
    const std::size_t slash = standIn.find_last_of('\\');
    // For C:\t\standin.exe the current folder becomes C:\t and the registry gets just standin.exe,
    // a name that would resolve there.
    SetCurrentDirectoryA(standIn.substr(0, slash).c_str());
    DeleteFileA((standIn + ".ran").c_str());
    SetToolPath(standIn.substr(slash + 1));
    Check(!LaunchSystemInfoTool(PlatformSystemInfoTool()), "a relative tool path is refused");
    // Absence cannot be polled for, so a wrongly started program gets half a second to leave its
    // marker.
    Sleep(500);
    Check(GetFileAttributesA((standIn + ".ran").c_str()) == INVALID_FILE_ATTRIBUTES,
          "nothing ran from the current folder");

    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
