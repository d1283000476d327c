// Finding the system information tool in the registry and starting it, against a fixture registry.
#include "about/sysinfo.h"

#include <QTest>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

// The bytes are kept as stored, zeros included, and nothing is added when they are read. A string
// value therefore ends in a zero only if the test put one there.
struct Value {
    std::uint32_t type;
    std::string bytes;
};

// A registry of keys under HKEY_LOCAL_MACHINE and the files that exist. A failed open leaves the
// caller's key as it was, as Windows does not promise to write it.
class FixtureRegistry final : public RegistryServices {
  public:
    // Key name to value name to value. A handle given out by OpenKey is the address of an inner
    // map; std::map does not move its entries on insertion, so a handle holds until its key is
    // erased. Names match exactly, case included.
    std::map<std::string, std::map<std::string, Value>> keys;
    std::vector<std::string> files;
    // Every path asked for, found or not, so a test can tell a failed lookup from none at all.
    std::vector<std::string> lookedUp;
    // Noted before an open is decided, so the rights asked for in a failed open count too.
    std::vector<std::uint32_t> accessAsked;
    int openKeys = 0;
    int strayCloses = 0;  // keys closed that were not open

    long OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t options,
                 std::uint32_t access, RegistryKey& key) override {
        accessAsked.push_back(access);
        const auto found = keys.find(keyName);
        if (root != kHKeyLocalMachine || options != 0 || found == keys.end()) {
            return kRegistryNotFound;
        }
        // QueryValue casts this address back to the map, and CloseKey recognises the key by it.
        key = reinterpret_cast<RegistryKey>(&found->second);
        ++openKeys;
        return kRegistrySuccess;
    }
    // On entry size is the room in data, on return the size of the value. With room for 1024
    // bytes, a value of 1025 gives kRegistryMoreData, size 1025, its type, and data untouched. A
    // missing value changes none of them.
    long QueryValue(RegistryKey key, const std::string& valueName, std::uint32_t& type, char* data,
                    std::uint32_t& size) override {
        const auto& values = *reinterpret_cast<std::map<std::string, Value>*>(key);
        const auto found = values.find(valueName);
        if (found == values.end()) {
            return kRegistryNotFound;
        }
        // Kept before size is overwritten, as the comparison needs both numbers.
        const std::uint32_t room = size;
        size = static_cast<std::uint32_t>(found->second.bytes.size());
        type = found->second.type;
        if (size > room) {
            return kRegistryMoreData;
        }
        // std::string::copy adds no terminating zero, so a value stored without one reaches the
        // caller without one.
        found->second.bytes.copy(data, size);
        return kRegistrySuccess;
    }
    // The handle is only compared with the known addresses, not followed, so a caller that closes
    // an unset handle after a failed open is counted rather than crashing the test.
    void CloseKey(RegistryKey key) override {
        const bool ours = std::any_of(keys.begin(), keys.end(), [key](const auto& entry) {
            return reinterpret_cast<RegistryKey>(&entry.second) == key;
        });
        if (ours && openKeys > 0) {
            --openKeys;
        } else {
            ++strayCloses;
        }
    }
    std::string FindFile(const std::string& path) override {
        lookedUp.push_back(path);
        for (const std::string& file : files) {
            if (file == path) {
                // The file name alone: "MSINFO32.EXE" for "C:\tools\MSINFO32.EXE". Without a
                // backslash, npos + 1 wraps to 0 and the whole path is returned.
                return path.substr(path.find_last_of('\\') + 1);
            }
        }
        return {};
    }
};

// The Windows tool over the fixture registry, with launches recorded.
class FixtureTool final : public SystemInfoTool {
  public:
    // The registry is held by reference and must outlive the tool, so tests declare it first.
    explicit FixtureTool(FixtureRegistry& registry) : registry_(registry) {}
    bool launchSucceeds = true;
    bool throwOnLaunch = false;
    std::vector<std::string> launched;

    // The program's own search runs here; only the start of the tool is replaced.
    std::optional<std::string> Find() override { return SysInfoPathFromRegistry(registry_); }
    bool Launch(const std::string& path) override {
        // Thrown before the path is recorded, so a launch that throws leaves launched empty, while
        // one that merely fails is listed.
        if (throwOnLaunch) {
            throw std::runtime_error("launch");
        }
        launched.push_back(path);
        return launchSucceeds;
    }

  private:
    FixtureRegistry& registry_;
};

// The zero counts as part of the value: String("abc") is 4 bytes and String("") is 1, unlike
// std::string(), which is a value of size 0.
std::string String(const std::string& text) {
    return text + '\0';
}

}  // namespace

Q_DECLARE_METATYPE(std::string)

using Strings = std::vector<std::string>;
Q_DECLARE_METATYPE(Strings)

class tst_SysInfo : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    // Qt Test fills the table from the slot ending in _data, then runs the slot of the same name
    // once for each row.
    void getKeyValue_data();
    void getKeyValue();
    void launchSystemInfoTool_data();
    void launchSystemInfoTool();
    void absoluteWindowsPaths_data();
    void absoluteWindowsPaths();
};
void tst_SysInfo::getKeyValue_data() {
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<uint>("type");
    QTest::addColumn<std::string>("bytes");  // empty with no type: the value is missing
    QTest::addColumn<bool>("read");
    QTest::addColumn<std::string>("text");
    // For a number this text matters: "1" followed by the byte 02 reads as hexadecimal 102, which
    // is 258.
    QTest::addColumn<std::string>("before");  // the caller's text before the call

    QTest::newRow("string") << true << 1u << String("C:\\Programmi\\msinfo32.exe") << true
                            << std::string("C:\\Programmi\\msinfo32.exe") << std::string();
    QTest::newRow("string without terminating zero")
        << true << 1u << std::string("abc") << true << std::string("abc") << std::string();
    QTest::newRow("empty string") << true << 1u << String("") << true << std::string()
                                  << std::string();
    QTest::newRow("size 0") << true << 1u << std::string() << true << std::string()
                            << std::string();
    // 1023 characters and the zero make 1024 bytes, which still fit; the next row, one byte
    // longer, is refused and yields no part of the text.
    QTest::newRow("string filling the buffer") << true << 1u << String(std::string(1023, 'x'))
                                               << true << std::string(1023, 'x') << std::string();
    QTest::newRow("string too long for the buffer")
        << true << 1u << String(std::string(1024, 'x')) << false << std::string() << std::string();
    // The lowest byte comes first: 02 01 00 00 is 0x102, or 258. The length is given because the
    // literal holds zeros, at which a plain C string would end.
    QTest::newRow("number 0x00000102") << true << 4u << std::string("\x02\x01\x00\x00", 4) << true
                                       << std::string("258") << std::string();
    QTest::newRow("number 0") << true << 4u << std::string(4, '\0') << true << std::string("0")
                              << std::string();
    QTest::newRow("number of size 0")
        << true << 4u << std::string() << true << std::string("0") << std::string();
    // Bytes that are absent count as high zeros: 02 01 is again 0x102.
    QTest::newRow("number of 2 bytes")
        << true << 4u << std::string("\x02\x01", 2) << true << std::string("258") << std::string();
    // Read as unsigned; a signed reading would give -1.
    QTest::newRow("number 0xFFFFFFFF") << true << 4u << std::string(4, '\xFF') << true
                                       << std::string("4294967295") << std::string();
    // Only the highest byte is set: 10 times 16777216. The zero bytes below it must each keep both
    // their digits, or the number would shrink.
    QTest::newRow("number 0x0A000000") << true << 4u << std::string("\x00\x00\x00\x0A", 4) << true
                                       << std::string("167772160") << std::string();
    // Neither string nor number: the read succeeds and the caller's text stays.
    QTest::newRow("other type leaves the text") << true << 3u << std::string("\x01\x02", 2) << true
                                                << std::string("before") << std::string("before");
    QTest::newRow("a string replaces the caller's text")
        << true << 1u << String("abc") << true << std::string("abc") << std::string("before");
    // The number's hexadecimal digits follow the caller's text, and the whole is read as one.
    QTest::newRow("a number follows the caller's digits")
        << true << 4u << std::string("\x02", 1) << true << std::string("258") << std::string("1");
    QTest::newRow("a missing value clears the caller's text")
        << true << 0u << std::string() << false << std::string() << std::string("before");
    QTest::newRow("a missing key clears the caller's text")
        << false << 0u << std::string() << false << std::string() << std::string("before");
}

void tst_SysInfo::getKeyValue() {
    QFETCH(bool, keyExists);
    QFETCH(uint, type);
    QFETCH(std::string, bytes);
    QFETCH(bool, read);
    QFETCH(std::string, text);
    QFETCH(std::string, before);

    FixtureRegistry registry;
    if (keyExists) {
        // Naming the key creates it empty, so that it opens even when the value is missing.
        registry.keys["K"];
        if (type != 0) {
            registry.keys["K"]["V"] = {type, bytes};
        }
    }
    std::string value = before;
    QCOMPARE(GetKeyValue(registry, kHKeyLocalMachine, "K", "V", value), read);
    QCOMPARE(value, text);
    QCOMPARE(registry.openKeys, 0);     // every key opened is closed
    QCOMPARE(registry.strayCloses, 0);  // and no other
}

void tst_SysInfo::launchSystemInfoTool_data() {
    QTest::addColumn<std::string>("path");    // the PATH value, or none
    QTest::addColumn<std::string>("folder");  // the MSINFO value, or none
    QTest::addColumn<Strings>("files");
    QTest::addColumn<QString>("launch");  // "succeeds", "fails" or "throws"
    QTest::addColumn<bool>("started");
    QTest::addColumn<Strings>("launched");
    QTest::addColumn<Strings>("lookedUp");

    const std::string tool = "C:\\tools\\MSINFO32.EXE";
    QTest::newRow("full path, launched as read without a lookup")
        << std::string("C:\\missing\\msinfo.exe") << std::string("C:\\tools") << Strings{tool}
        << u"succeeds"_s << true << Strings{"C:\\missing\\msinfo.exe"} << Strings{};
    // The folder does hold the tool, yet it is not tried after the failed launch: one launch, no
    // lookup.
    QTest::newRow("full path that does not start")
        << std::string("C:\\missing\\msinfo.exe") << std::string("C:\\tools") << Strings{tool}
        << u"fails"_s << false << Strings{"C:\\missing\\msinfo.exe"} << Strings{};
    QTest::newRow("folder holding the tool")
        << std::string() << std::string("C:\\tools") << Strings{tool} << u"succeeds"_s << true
        << Strings{tool} << Strings{tool};
    QTest::newRow("folder without the tool")
        << std::string() << std::string("C:\\tools") << Strings{} << u"succeeds"_s << false
        << Strings{} << Strings{tool};
    QTest::newRow("nothing in the registry") << std::string() << std::string() << Strings{}
                                             << u"succeeds"_s << false << Strings{} << Strings{};
    // With its zero the value is 2001 bytes, so it is not read, and there is no folder to turn to.
    QTest::newRow("full path too long for the buffer, no folder")
        << std::string(2000, 'x') << std::string() << Strings{} << u"succeeds"_s << false
        << Strings{} << Strings{};
    QTest::newRow("launch throws") << std::string("C:\\msinfo.exe") << std::string() << Strings{}
                                   << u"throws"_s << false << Strings{} << Strings{};
    // A relative path ends the search: the folder, which holds the tool, is not looked in.
    QTest::newRow("relative full path refused")
        << std::string("msinfo32.exe") << std::string("C:\\tools") << Strings{tool} << u"succeeds"_s
        << false << Strings{} << Strings{};
    // The fixture has a file of exactly this relative name, so the empty lookup list shows the
    // folder was refused before the lookup.
    QTest::newRow("relative folder refused")
        << std::string() << std::string("tools") << Strings{"tools\\MSINFO32.EXE"} << u"succeeds"_s
        << false << Strings{} << Strings{};
}

void tst_SysInfo::launchSystemInfoTool() {
    QFETCH(std::string, path);
    QFETCH(std::string, folder);
    QFETCH(Strings, files);
    QFETCH(QString, launch);
    QFETCH(bool, started);
    QFETCH(Strings, launched);
    QFETCH(Strings, lookedUp);

    FixtureRegistry registry;
    // An empty column leaves out the key itself, so the open fails rather than the query.
    if (!path.empty()) {
        registry.keys[kMsInfoKey][kMsInfoValue] = {kRegistryString, String(path)};
    }
    if (!folder.empty()) {
        registry.keys[kMsInfoFolderKey][kMsInfoFolderValue] = {kRegistryString, String(folder)};
    }
    registry.files = files;
    FixtureTool tool(registry);
    tool.launchSucceeds = launch != u"fails"_s;
    tool.throwOnLaunch = launch == u"throws"_s;
    QCOMPARE(LaunchSystemInfoTool(tool), started);
    QCOMPARE(tool.launched, launched);
    QCOMPARE(registry.lookedUp, lookedUp);
    QCOMPARE(registry.openKeys, 0);
    QCOMPARE(registry.strayCloses, 0);
    // A user who is not elevated may only read HKEY_LOCAL_MACHINE: asking for any other right
    // (KEY_READ is 0x20019) makes the key fail to open on a PC where the tool is there.
    QVERIFY(!registry.accessAsked.empty());
    // Bits outside 0x20019 fail the first test: 0x2001B leaves 0x2. The second requires 0x1, the
    // right to query values, without which an opened key could not be read.
    for (const std::uint32_t access : registry.accessAsked) {
        QVERIFY2((access & ~0x20019u) == 0 && (access & 0x1u) != 0,
                 qPrintable(u"access 0x"_s + QString::number(access, 16)));
    }
}

void tst_SysInfo::absoluteWindowsPaths_data() {
    QTest::addColumn<std::string>("path");
    QTest::addColumn<bool>("absolute");
    QTest::newRow("drive") << std::string("C:\\Windows\\msinfo32.exe") << true;
    QTest::newRow("drive, forward slash") << std::string("d:/tools/msinfo32.exe") << true;
    QTest::newRow("share") << std::string("\\\\server\\tools\\msinfo32.exe") << true;
    QTest::newRow("a share without a server") << std::string("\\\\\\tools\\msinfo32.exe") << false;
    // A server alone is named in full: nothing in it depends on the current folder or drive.
    QTest::newRow("a server alone") << std::string("\\\\x") << true;
    QTest::newRow("two separators alone") << std::string("\\\\") << false;
    // A drive is a letter: not a digit, nor a character between the capitals and the small letters.
    QTest::newRow("a digit for a drive") << std::string("1:\\tools\\msinfo32.exe") << false;
    // The bracket comes right after Z in ASCII, and the backquote of the next row right before a,
    // so a range check from A to z would wrongly accept both.
    QTest::newRow("a bracket for a drive") << std::string("[:\\tools\\msinfo32.exe") << false;
    QTest::newRow("a backquote for a drive") << std::string("`:\\tools\\msinfo32.exe") << false;
    QTest::newRow("file name") << std::string("msinfo32.exe") << false;
    QTest::newRow("relative folder") << std::string("tools\\msinfo32.exe") << false;
    // Without a separator after the colon, Windows starts from the current folder of drive C.
    QTest::newRow("relative to a drive") << std::string("C:msinfo32.exe") << false;
    QTest::newRow("root of the current drive") << std::string("\\tools\\msinfo32.exe") << false;
    QTest::newRow("empty") << std::string() << false;
}

void tst_SysInfo::absoluteWindowsPaths() {
    QFETCH(std::string, path);
    QFETCH(bool, absolute);
    QCOMPARE(IsAbsoluteWindowsPath(path), absolute);
}

QTEST_APPLESS_MAIN(tst_SysInfo)
#include "tst_sysinfo.moc"
