// The system information tool where there is no Windows registry: the first of the desktops' own
// tools found on PATH, started by fork and exec, never through a shell. Paths stay the bytes they
// are, whatever the locale's encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvessa {

// The desktops' system information tools, in order of preference.
inline constexpr std::string_view kSystemInfoTools[] = {
    "hardinfo", "kinfocenter", "gnome-system-monitor", "mate-system-monitor", "xfce4-taskmanager"};

// The first tool, in order of preference, that is an executable file in one of the absolute
// folders of `searchPath` (a PATH value); relative folders are skipped, since the current folder
// is no place to run a program from.
std::optional<std::string> FindSystemInfoOnPath(std::string_view searchPath);

// Starts the program at `path` detached from this process, with no arguments. False when it could
// not be started.
bool LaunchProgram(const std::string& path);

}  // namespace corvessa
