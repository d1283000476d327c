// The system information tool on Windows: its path from the registry through advapi32, started by
// CreateProcessA with the path as the application name, so it is never parsed as a command line.
#include "sysinfo_windows.h"

#include <windows.h>

namespace corvessa {
namespace {

// Predefined roots such as HKEY_LOCAL_MACHINE are 32-bit values sign-extended to a handle.
HKEY RootHandle(std::uint32_t root) {
    // The cast to signed LONG comes first so that widening copies the sign bit: on 64-bit Windows
    // 0x80000002 becomes 0xFFFFFFFF80000002. Widening the unsigned value directly would leave the
    // upper half zero.
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

class AdvapiRegistry final : public RegistryServices {
  public:
    long OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t options,
                 std::uint32_t access, RegistryKey& key) override {
        // Starts as null so that a failed open that leaves it untouched gives key 0, which
        // CloseKey ignores.
        HKEY opened = nullptr;
        const LONG result = RegOpenKeyExA(RootHandle(root), keyName.c_str(), options,
                                          static_cast<REGSAM>(access), &opened);
        key = reinterpret_cast<RegistryKey>(opened);
        return result;
    }

    long QueryValue(RegistryKey key, const std::string& valueName, std::uint32_t& type, char* data,
                    std::uint32_t& size) override {
        DWORD valueType = 0;
        // DWORD is a different type from std::uint32_t, so the size goes through a local copy both
        // ways. For a 1500-byte value and a 1024-byte buffer the call fails and size comes back as
        // 1500.
        DWORD valueSize = size;
        const LONG result =
            RegQueryValueExA(reinterpret_cast<HKEY>(key), valueName.c_str(), nullptr, &valueType,
                             reinterpret_cast<LPBYTE>(data), &valueSize);
        type = valueType;
        size = valueSize;
        return result;
    }

    void CloseKey(RegistryKey key) override {
        if (key) {
            RegCloseKey(reinterpret_cast<HKEY>(key));
        }
    }

    std::string FindFile(const std::string& path) override {
        const DWORD attributes = GetFileAttributesA(path.c_str());
        // A folder with the file's name counts as no file, just as a missing path does.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return {};
        }
        // "C:\Tools\MSINFO32.EXE" has its last separator at index 8, so the name starts at 9.
        const std::size_t slash = path.find_last_of("\\/");
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
};

class RegistrySystemInfoTool final : public SystemInfoTool {
  public:
    std::optional<std::string> Find() override {
        return SysInfoPathFromRegistry(WindowsRegistry());
    }

    bool Launch(const std::string& path) override {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        // Without this flag wShowWindow would be ignored.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWNORMAL;
        PROCESS_INFORMATION process{};
        // FALSE keeps this process's inheritable handles out of the new program, which does get
        // our environment and current folder.
        if (!CreateProcessA(path.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return false;
        }
        // Closing the handles does not end the program; kept open, they would leak two at each
        // launch.
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        return true;
    }
};

}  // namespace

RegistryServices& WindowsRegistry() {
    // Built on the first call and shared by later ones; it holds no state of its own.
    static AdvapiRegistry registry;
    return registry;
}

SystemInfoTool& PlatformSystemInfoTool() {
    static RegistrySystemInfoTool tool;
    return tool;
}

}  // namespace corvessa
