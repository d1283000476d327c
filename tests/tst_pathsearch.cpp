// Where there is no registry: the system information tool found on PATH and started by exec, with
// folder names as the bytes they are.
#include "about/sysinfo_unix.h"
#include "support/scopedenvironment.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/time.h>
#include <sys/wait.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

namespace fs = std::filesystem;

// A stand-in tool that leaves "<its own path>.ran" behind.
void WriteTool(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << content;
    fs::permissions(path, fs::perms::owner_all);
}

const std::string kStandIn = "#!/bin/sh\necho ran > \"$0.ran\"\n";

// How many file descriptors this process has open.
std::ptrdiff_t OpenDescriptors() {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
}

bool WaitForFile(const std::string& path) {
    return QTest::qWaitFor([&path] { return fs::exists(path); }, 5000);
}

}  // namespace

class tst_PathSearch : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init() {
        sandbox_ = std::make_unique<QTemporaryDir>();
        QVERIFY(sandbox_->isValid());
    }
    void findsInOrderOfPreference();
    void skipsWhatCannotRun();
    void foldersOfAnyLengthAndEncoding_data();
    void foldersOfAnyLengthAndEncoding();
    void programThatCannotStart_data();
    void programThatCannotStart();
    void systemRefusesToStartIt_data();
    void systemRefusesToStartIt();
    void startedToolIsOnItsOwn();
    void waitForTheStartInterrupted();
    void unreadableReportEndsTheWait();

  private:
    std::string root() const { return sandbox_->path().toStdString(); }
    std::unique_ptr<QTemporaryDir> sandbox_;
};

void tst_PathSearch::findsInOrderOfPreference() {
    WriteTool(root() + "/a/kinfocenter", kStandIn);
    WriteTool(root() + "/b/hardinfo", kStandIn);
    const std::string path = root() + "/a:" + root() + "/b";
    QCOMPARE(FindSystemInfoOnPath(path), std::optional(root() + "/b/hardinfo"));
    QCOMPARE(FindSystemInfoOnPath(root() + "/a/"), std::optional(root() + "/a/kinfocenter"));
    QCOMPARE(FindSystemInfoOnPath(""), std::nullopt);
}

void tst_PathSearch::skipsWhatCannotRun() {
    // Not executable, a folder, and a relative folder that does hold the tool.
    WriteTool(root() + "/a/hardinfo", kStandIn);
    fs::permissions(root() + "/a/hardinfo", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(root() + "/b/hardinfo");
    WriteTool(root() + "/rel/hardinfo", kStandIn);
    const ScopedCurrentFolder inSandbox(sandbox_->path());
    QCOMPARE(FindSystemInfoOnPath(root() + "/a:" + root() + "/b:rel:.:"), std::nullopt);
}

void tst_PathSearch::foldersOfAnyLengthAndEncoding_data() {
    QTest::addColumn<std::string>("name");  // the folder in the sandbox; empty for a long one
    QTest::newRow("1023 characters") << std::string();
    QTest::newRow("not UTF-8") << std::string("strumenti-\xE8-\xFF\xFE");
    QTest::newRow("shell characters") << std::string("bin; touch pwned $(touch pwned2) 'q\"");
}

void tst_PathSearch::foldersOfAnyLengthAndEncoding() {
    QFETCH(std::string, name);
    std::string folder = root();
    if (name.empty()) {
        // 1,023 characters, which a 1,024-character value buffer would not hold with its zero.
        while (folder.size() < 1023) {
            folder += '/' + std::string(std::min<std::size_t>(200, 1022 - folder.size()), 'd');
        }
        QCOMPARE(folder.size(), std::size_t(1023));
    } else {
        folder += '/' + name;
    }
    WriteTool(folder + "/hardinfo", kStandIn);
    const auto found = FindSystemInfoOnPath(folder);
    QCOMPARE(found, std::optional(folder + "/hardinfo"));
    QVERIFY(LaunchProgram(*found));
    QVERIFY(WaitForFile(folder + "/hardinfo.ran"));
    // Nothing else ran: the sandbox holds only the tool's folders.
    QVERIFY(!fs::exists(root() + "/pwned") && !fs::exists("pwned") && !fs::exists("pwned2"));
}

void tst_PathSearch::programThatCannotStart_data() {
    QTest::addColumn<std::string>("content");  // empty: no file at all
    QTest::newRow("missing") << std::string();
    QTest::newRow("not a program") << std::string("not a program\n");
}

void tst_PathSearch::programThatCannotStart() {
    QFETCH(std::string, content);
    const std::string path = root() + "/bin/hardinfo";
    if (!content.empty()) {
        WriteTool(path, content);
    }
    // The process that could not become the tool is orphaned; a subreaper (a service manager, a
    // desktop session) reaps it and reads its status: 127, "could not execute", as shells have it.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const auto notSubreaper = qScopeGuard([] { ::prctl(PR_SET_CHILD_SUBREAPER, 0); });
    QVERIFY(!LaunchProgram(path));
    int status = 0;
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(-1, &status, WNOHANG) > 0; }, 5000));
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 127);
}

void tst_PathSearch::systemRefusesToStartIt_data() {
    QTest::addColumn<bool>("pipeRefused");
    QTest::addColumn<bool>("forkRefused");
    QTest::newRow("no free file descriptor") << true << false;
    QTest::newRow("no more processes") << false << true;
}

void tst_PathSearch::systemRefusesToStartIt() {
    QFETCH(bool, pipeRefused);
    QFETCH(bool, forkRefused);
    const std::string path = root() + "/bin/hardinfo";
    WriteTool(path, kStandIn);
    ProcessCalls calls;
    if (pipeRefused) {
        calls.pipe2 = [](int[2], int) {
            errno = EMFILE;
            return -1;
        };
    }
    if (forkRefused) {
        calls.fork = []() -> pid_t {
            errno = EAGAIN;
            return -1;
        };
    }
    const auto before = OpenDescriptors();
    QVERIFY(!LaunchProgram(path, calls));
    QCOMPARE(OpenDescriptors(), before);
    QVERIFY(!fs::exists(path + ".ran"));
}

// The tool lives on after Corvessa and after the terminal it was started from (Ctrl+C, a closed
// terminal): it runs in a session and process group of its own. Many starts leave no descriptor
// of the launcher's open.
void tst_PathSearch::startedToolIsOnItsOwn() {
    const std::string path = root() + "/bin/hardinfo";
    // Writes its process group and session, fields 5 and 6 of its stat line, then says it ran.
    WriteTool(path,
              "#!/bin/sh\nset -- $(cat /proc/$$/stat)\necho \"$5 $6\" > \"$0.ids\"\n"
              "mv \"$0.ids\" \"$0.ran\"\n");
    const auto before = OpenDescriptors();
    for (int launch = 0; launch < 20; ++launch) {
        fs::remove(path + ".ran");
        QVERIFY(LaunchProgram(path));
        QVERIFY(WaitForFile(path + ".ran"));
    }
    QCOMPARE(OpenDescriptors(), before);
    pid_t group = 0;
    pid_t session = 0;
    std::ifstream(path + ".ran") >> group >> session;
    QVERIFY(group > 0 && session > 0);
    QVERIFY(group != ::getpgrp());
    QVERIFY(session != ::getsid(0));
}

namespace {

std::atomic<int> signalsCaught = 0;

// The report pipe without close-on-exec: the tool keeps its end open while it runs, so that the
// launcher waits for it as long as the tool runs.
int PipeKeptByTheTool(int descriptors[2], int) {
    return ::pipe2(descriptors, 0);
}

}  // namespace

// A signal that comes while the launcher waits to hear whether the tool started (a timer's, a
// child's) interrupts the wait, which goes on: the tool is reported started.
void tst_PathSearch::waitForTheStartInterrupted() {
    const std::string path = root() + "/bin/hardinfo";
    WriteTool(path, "#!/bin/sh\nsleep 0.5\necho ran > \"$0.ran\"\n");
    struct sigaction caught {};
    caught.sa_handler = [](int) { ++signalsCaught; };  // no SA_RESTART: the wait is interrupted
    struct sigaction previous {};
    QCOMPARE(::sigaction(SIGALRM, &caught, &previous), 0);
    const auto restore = qScopeGuard([&] {
        const itimerval off{};
        ::setitimer(ITIMER_REAL, &off, nullptr);
        ::sigaction(SIGALRM, &previous, nullptr);
    });
    signalsCaught = 0;
    const itimerval soon{{0, 100000}, {0, 100000}};  // every tenth of a second
    QCOMPARE(::setitimer(ITIMER_REAL, &soon, nullptr), 0);
    ProcessCalls calls;
    calls.pipe2 = &PipeKeptByTheTool;
    QVERIFY(LaunchProgram(path, calls));
    QVERIFY2(signalsCaught > 0, "no signal came while the launcher waited");
    QVERIFY(WaitForFile(path + ".ran"));
}

// A report that cannot be read ends the wait at once: the launcher does not take every error for
// an interruption to retry.
void tst_PathSearch::unreadableReportEndsTheWait() {
    const std::string path = root() + "/bin/hardinfo";
    WriteTool(path, kStandIn);
    ProcessCalls calls;
    // The end it reads from is closed before it reads.
    calls.pipe2 = [](int descriptors[2], int flags) {
        const int made = ::pipe2(descriptors, flags);
        if (made == 0) {
            ::close(descriptors[0]);
        }
        return made;
    };
    const auto result = std::make_shared<std::atomic<int>>(-1);
    std::thread([path, calls, result] { *result = LaunchProgram(path, calls) ? 1 : 0; }).detach();
    QVERIFY2(QTest::qWaitFor([&] { return *result >= 0; }, 5000),
             "the launcher still waited for a report it could not read");
    QCOMPARE(*result, 0);
}

QTEST_GUILESS_MAIN(tst_PathSearch)
#include "tst_pathsearch.moc"
