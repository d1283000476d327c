// The system information tool where there is no Windows registry: the first of the desktops' own
// tools found on PATH, started by fork and exec, never through a shell. Paths stay the bytes they
// are, whatever the locale's encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <unistd.h>

namespace corvessa {

// The desktops' system information tools, in order of preference.
inline constexpr std::string_view kSystemInfoTools[] = {
    "hardinfo", "kinfocenter", "gnome-system-monitor", "mate-system-monitor", "xfce4-taskmanager"};

// The first tool, in order of preference, that is an executable file in one of the absolute
// folders of `searchPath` (a PATH value); relative folders are skipped, since the current folder
// is no place to run a program from.
std::optional<std::string> FindSystemInfoOnPath(std::string_view searchPath);

// The calls of LaunchProgram that the system may refuse (no free file descriptor, no more
// processes); tests give refusing ones.
struct ProcessCalls {
    int (*pipe2)(int descriptors[2], int flags) = ::pipe2;
    pid_t (*fork)() = ::fork;
};

// Starts the program at `path` detached from this process, with no arguments. False when it could
// not be started, for whatever reason, with no descriptor of its left open.
bool LaunchProgram(const std::string& path, const ProcessCalls& calls = {});

}  // namespace corvessa
