// Finding and starting the system information tool: its path comes from the registry, first as the
// tool's full path, then as the folder that holds MSINFO32.EXE. Free of Qt.
#pragma once

#include "systemservices.h"

#include <cstdint>
#include <string>

namespace corvessa {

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
bool GetKeyValue(SystemServices& services, std::uint32_t KeyRoot, const std::string& KeyName,
                 const std::string& SubKeyRef, std::string& KeyVal);

// Finds the tool and starts it. False when it could not be found or started, for any reason.
bool StartSysInfo(SystemServices& services);

}  // namespace corvessa
