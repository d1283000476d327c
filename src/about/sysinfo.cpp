// Finding and starting the system information tool.
#include "sysinfo.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace corvessa {
namespace {

// A 32-bit number arrives as its bytes, least significant first. Written as two hex digits a byte
// from the last to the first, it reads back as the number; a number shows as its decimal value.
std::string NumberValueText(const std::string& entry, const std::string& bytes) {
    std::string digits = entry;
    for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(*byte));
        digits += pair;
    }
    if (digits.empty()) {
        return "0";
    }
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return "&h" + digits;  // not a number: shown as it stands
    }
    return std::to_string(value);
}

bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

}  // namespace

bool LaunchSystemInfoTool(SystemInfoTool& tool) {
    try {
        const std::optional<std::string> path = tool.Find();
        return path && tool.Launch(*path);
    } catch (...) {
        // Whatever goes wrong on the way ends in the same answer: the tool is not available.
        return false;
    }
}

bool GetKeyValue(RegistryServices& registry, std::uint32_t KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal) {
    RegistryKey key = 0;
    if (registry.OpenKey(KeyRoot, KeyName, 0, kRegistryAccess, key) != kRegistrySuccess) {
        // Nothing was opened: nothing to close, whatever the key holds.
        KeyVal.clear();
        return false;
    }
    std::vector<char> buffer(kValueBufferSize, '\0');
    std::uint32_t size = kValueBufferSize;
    std::uint32_t type = 0;
    if (registry.QueryValue(key, SubKeyRef, type, buffer.data(), size) != kRegistrySuccess ||
        size > kValueBufferSize) {
        KeyVal.clear();
        registry.CloseKey(key);
        return false;
    }
    // A value of size 0 is the empty text; a string's terminating zero is not part of it.
    std::string kept;
    if (size > 0) {
        kept.assign(buffer.data(), buffer[size - 1] == '\0' ? size - 1 : size);
    }
    if (type == kRegistryString) {
        KeyVal = kept;
    } else if (type == kRegistryNumber) {
        KeyVal = NumberValueText(KeyVal, kept);
    }
    registry.CloseKey(key);
    return true;
}

bool IsAbsoluteWindowsPath(const std::string& path) {
    const bool drive =
        path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' && IsSeparator(path[2]);
    const bool share =
        path.size() >= 3 && IsSeparator(path[0]) && IsSeparator(path[1]) && !IsSeparator(path[2]);
    return drive || share;
}

std::optional<std::string> SysInfoPathFromRegistry(RegistryServices& registry) {
    std::string path;
    if (GetKeyValue(registry, kHKeyLocalMachine, kMsInfoKey, kMsInfoValue, path)) {
        // The full path is taken as read, without looking the file up first.
        if (!IsAbsoluteWindowsPath(path)) {
            return std::nullopt;
        }
        return path;
    }
    if (GetKeyValue(registry, kHKeyLocalMachine, kMsInfoFolderKey, kMsInfoFolderValue, path) &&
        IsAbsoluteWindowsPath(path) && !registry.FindFile(path + kMsInfoFile).empty()) {
        return path + kMsInfoFile;
    }
    return std::nullopt;
}

}  // namespace corvessa
