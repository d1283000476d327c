// The system information tool found on PATH and started by fork and exec.
#include "sysinfo_unix.h"

#include "sysinfo.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace corvessa {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

class PathSystemInfoTool final : public SystemInfoTool {
  public:
    std::optional<std::string> Find() override {
        const char* path = std::getenv("PATH");
        return path ? FindSystemInfoOnPath(path) : std::nullopt;
    }
    bool Launch(const std::string& path) override { return LaunchProgram(path); }
};

}  // namespace

std::optional<std::string> FindSystemInfoOnPath(std::string_view searchPath) {
    for (const std::string_view tool : kSystemInfoTools) {
        std::string_view rest = searchPath;
        while (!rest.empty()) {
            const std::size_t colon = rest.find(':');
            const std::string_view folder = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
            if (folder.empty() || folder.front() != '/') {
                continue;
            }
            std::string candidate(folder);
            if (candidate.back() != '/') {
                candidate += '/';
            }
            candidate += tool;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
    }
    return std::nullopt;
}

bool LaunchProgram(const std::string& path, const ProcessCalls& calls) {
    // The program runs as a grandchild, so it is never left a zombie of ours, in a session of its
    // own. A pipe closed on exec tells whether exec succeeded: it carries errno only on failure.
    int report[2];
    if (calls.pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    char* const argv[] = {const_cast<char*>(path.c_str()), nullptr};
    const pid_t child = calls.fork();
    if (child < 0) {
        ::close(report[0]);
        ::close(report[1]);
        return false;
    }
    if (child == 0) {
        // Between fork and exec only async-signal-safe calls.
        ::close(report[0]);
        ::setsid();
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::execv(argv[0], argv);
            const int error = errno;
            [[maybe_unused]] const ssize_t written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    const bool forked = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return forked && got == 0;
}

SystemInfoTool& PlatformSystemInfoTool() {
    static PathSystemInfoTool tool;
    return tool;
}

}  // namespace corvessa
