// What the system information launcher needs from the operating system: registry reads, a file
// lookup and a program launch, with the Windows registry's calling conventions. Each platform
// provides PlatformServices(); tests provide their own. Free of Qt, so that the Windows registry
// backend builds and is tested without it.
#pragma once

#include <cstdint>
#include <string>

namespace corvessa {

using RegistryKey = std::uintptr_t;

inline constexpr std::uint32_t kHKeyLocalMachine = 0x80000002;
// KEY_ALL_ACCESS, as the launcher asks when opening a key.
inline constexpr std::uint32_t kRegistryAccess = 0x2003F;
inline constexpr long kRegistrySuccess = 0;
inline constexpr long kRegistryNotFound = 2;         // ERROR_FILE_NOT_FOUND
inline constexpr long kRegistryMoreData = 234;       // ERROR_MORE_DATA
inline constexpr std::uint32_t kRegistryString = 1;  // REG_SZ
inline constexpr std::uint32_t kRegistryNumber = 4;  // REG_DWORD

class SystemServices {
  public:
    virtual ~SystemServices() = default;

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
    // Starts the program at `path` as a program, never through a shell or as a command line, in a
    // normal window with the focus. False when it could not be started.
    virtual bool Launch(const std::string& path) = 0;
};

// The services of the platform the program runs on.
SystemServices& PlatformServices();

}  // namespace corvessa
