// Finding and starting the system information tool. Free of Qt, so that the Windows registry code
// builds and is tested without it.
//
// Each platform says where its tool is and how a program starts (SystemInfoTool). On Windows the
// path comes from the registry: first the tool's full path, then the folder that holds
// MSINFO32.EXE (SysInfoPathFromRegistry, over the registry interface RegistryServices).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvessa {

// The system information tool as the platform has it.
class SystemInfoTool {
  public:
    virtual ~SystemInfoTool() = default;
    // The tool's path, as the platform's own bytes; nothing when there is no tool.
    virtual std::optional<std::string> Find() = 0;
    // Starts the program at `path` as a program, never through a shell or as a command line, in a
    // normal window with the focus. False when it could not be started.
    virtual bool Launch(const std::string& path) = 0;
};

// The tool of the platform the program runs on.
SystemInfoTool& PlatformSystemInfoTool();

// Finds the tool and starts it. False when it could not be found or started, for any reason.
bool LaunchSystemInfoTool(SystemInfoTool& tool);

// The Windows registry as the launcher reads it, with its calling conventions, and the file lookup
// beside it.
using RegistryKey = std::uintptr_t;

inline constexpr std::uint32_t kHKeyLocalMachine = 0x80000002;
// KEY_READ: the launcher only reads, and a user who is not elevated may do no more under
// HKEY_LOCAL_MACHINE; a key opened with any right to change it would fail to open there.
inline constexpr std::uint32_t kRegistryAccess = 0x20019;
inline constexpr long kRegistrySuccess = 0;
inline constexpr long kRegistryNotFound = 2;         // ERROR_FILE_NOT_FOUND
inline constexpr long kRegistryMoreData = 234;       // ERROR_MORE_DATA
inline constexpr std::uint32_t kRegistryString = 1;  // REG_SZ
inline constexpr std::uint32_t kRegistryNumber = 4;  // REG_DWORD

class RegistryServices {
  public:
    virtual ~RegistryServices() = default;

    // RegOpenKeyExA: 0 on success, with the key's handle.
    virtual long OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t options,
                         std::uint32_t access, RegistryKey& key) = 0;
    // RegQueryValueExA: 0 on success; `size` is the buffer's size on entry and the value's length
    // in bytes on return, terminating zero included for strings. A value larger than the buffer
    // fails.
    virtual long QueryValue(RegistryKey key, const std::string& valueName, std::uint32_t& type,
                            char* data, std::uint32_t& size) = 0;
    // RegCloseKey; its result does not matter.
    virtual void CloseKey(RegistryKey key) = 0;
    // The file's name when a file exists at `path`, the empty text otherwise.
    virtual std::string FindFile(const std::string& path) = 0;
};

inline constexpr const char* kMsInfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr const char* kMsInfoValue = "PATH";
inline constexpr const char* kMsInfoFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr const char* kMsInfoFolderValue = "MSINFO";
inline constexpr const char* kMsInfoFile = "\\MSINFO32.EXE";
inline constexpr std::uint32_t kValueBufferSize = 1024;

// Reads value `SubKeyRef` of key `KeyName` under `KeyRoot` as text into `KeyVal`: a string as it
// is, a 32-bit number as its unsigned decimal value. False, with `KeyVal` empty, when the key or
// the value is missing or the value does not fit in 1024 characters; a value of another type
// leaves `KeyVal` as it was.
bool GetKeyValue(RegistryServices& registry, std::uint32_t KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);

// The tool's path from the registry: the full path as read, without looking for the file, else the
// folder's MSINFO32.EXE when that file exists. A path that is not absolute is refused, so nothing
// is ever looked up or started relative to the current folder.
std::optional<std::string> SysInfoPathFromRegistry(RegistryServices& registry);

// "C:\..." or "\\server\...": a path that does not depend on the current folder or drive.
bool IsAbsoluteWindowsPath(const std::string& path);

}  // namespace corvessa
