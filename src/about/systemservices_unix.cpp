// System services where there is no Windows registry: the tool's path is answered with the first
// system information program found on PATH, and programs start through QProcess, never a shell.
#include "systemservices.h"

#include <QProcess>
#include <QString>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <unistd.h>

namespace corvessa {
namespace {

// The desktops' own system information tools, in order of preference.
constexpr std::array<std::string_view, 5> kSystemInfoTools{
    "hardinfo", "kinfocenter", "gnome-system-monitor", "mate-system-monitor", "xfce4-taskmanager"};

// The one handle OpenKey gives out. It differs from the 0 that a failed open leaves in `key`, so
// QueryValue turns that one down.
constexpr RegistryKey kMsInfoKeyHandle = 1;

// The tools are the outer loop and the folders the inner one, so preference beats PATH order:
// hardinfo in the last folder wins over kinfocenter in the first. Empty when PATH is unset or
// holds none of them.
std::string FindToolOnPath() {
    const char* path = std::getenv("PATH");
    if (!path) {
        return {};
    }
    for (const std::string_view tool : kSystemInfoTools) {
        std::string_view rest = path;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            // The last folder has no colon after it. There `colon + 1` would wrap round to 0 and
            // the same text would be searched for ever.
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (folder.empty() || folder.front() != '/') {
                continue;  // only absolute folders: the current folder is not a place to run from
            }
            const std::filesystem::path candidate = std::filesystem::path(folder) / tool;
            std::error_code error;
            // The execute permission alone would also let a folder of that name through. With
            // `error` passed, a folder that cannot be read counts as a miss instead of throwing.
            if (std::filesystem::is_regular_file(candidate, error) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate.string();
            }
        }
    }
    return {};
}

class UnixServices final : public SystemServices {
  public:
    long OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t, std::uint32_t,
                 RegistryKey& key) override {
        if (root == kHKeyLocalMachine && keyName == "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO") {
            key = kMsInfoKeyHandle;
            return kRegistrySuccess;
        }
        key = 0;
        return kRegistryNotFound;
    }

    long QueryValue(RegistryKey key, const std::string& valueName, std::uint32_t& type, char* data,
                    std::uint32_t& size) override {
        if (key != kMsInfoKeyHandle || valueName != "PATH") {
            return kRegistryNotFound;
        }
        const std::string tool = FindToolOnPath();
        if (tool.empty()) {
            return kRegistryNotFound;
        }
        // The terminating zero counts: "/usr/bin/hardinfo" has 17 characters and needs 18 bytes.
        const std::uint32_t needed = static_cast<std::uint32_t>(tool.size() + 1);
        // `size` carries the room in and the length out, so the room is kept before it is
        // overwritten. When the text does not fit, the caller still learns the length and type,
        // and `data` stays untouched.
        const std::uint32_t room = size;
        size = needed;
        type = kRegistryString;
        if (needed > room) {
            return kRegistryMoreData;
        }
        std::memcpy(data, tool.c_str(), needed);
        return kRegistrySuccess;
    }

    void CloseKey(RegistryKey) override {}

    std::string FindFile(const std::string& path) override {
        std::error_code error;
        return std::filesystem::is_regular_file(path, error)
                   ? std::filesystem::path(path).filename().string()
                   : std::string();
    }

    bool Launch(const std::string& path) override {
        // The path goes in as the program with an empty argument list, so spaces in it do not
        // split it.
        return QProcess::startDetached(QString::fromLocal8Bit(path), {});
    }
};

}  // namespace

SystemServices& PlatformServices() {
    static UnixServices services;
    return services;
}

}  // namespace corvessa
