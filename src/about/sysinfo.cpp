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

}  // namespace

bool GetKeyValue(SystemServices& services, std::uint32_t KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal) {
    RegistryKey key = 0;
    if (services.OpenKey(KeyRoot, KeyName, 0, kRegistryAccess, key) != kRegistrySuccess) {
        KeyVal.clear();
        services.CloseKey(key);
        return false;
    }
    std::vector<char> buffer(kValueBufferSize, '\0');
    std::uint32_t size = kValueBufferSize;
    std::uint32_t type = 0;
    if (services.QueryValue(key, SubKeyRef, type, buffer.data(), size) != kRegistrySuccess ||
        size > kValueBufferSize) {
        KeyVal.clear();
        services.CloseKey(key);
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
    services.CloseKey(key);
    return true;
}

bool StartSysInfo(SystemServices& services) {
    try {
        std::string path;
        if (GetKeyValue(services, kHKeyLocalMachine, kMsInfoKey, kMsInfoValue, path)) {
            // The full path is launched as read, without looking it up first.
            return services.Launch(path);
        }
        if (GetKeyValue(services, kHKeyLocalMachine, kMsInfoFolderKey, kMsInfoFolderValue, path) &&
            !services.FindFile(path + kMsInfoFile).empty()) {
            return services.Launch(path + kMsInfoFile);
        }
        return false;
    } catch (...) {
        // Whatever goes wrong on the way ends in the same answer: the tool is not available.
        return false;
    }
}

}  // namespace corvessa
