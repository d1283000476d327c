// Finding the system information tool in the registry and starting it, against a fixture registry.
#include "about/sysinfo.h"

#include <QTest>

#include <map>
#include <stdexcept>
#include <vector>

using namespace corvessa;

namespace {

struct Value {
    std::uint32_t type;
    std::string bytes;
};

// A registry of keys under HKEY_LOCAL_MACHINE, files that exist, and a record of launches.
class FixtureServices final : public SystemServices {
  public:
    std::map<std::string, std::map<std::string, Value>> keys;
    std::vector<std::string> files;
    bool launchSucceeds = true;
    bool throwOnLaunch = false;
    std::vector<std::string> launched;
    std::vector<std::string> lookedUp;
    int openKeys = 0;

    long OpenKey(std::uint32_t root, const std::string& keyName, std::uint32_t options,
                 std::uint32_t access, RegistryKey& key) override {
        const auto found = keys.find(keyName);
        if (root != kHKeyLocalMachine || options != 0 || access != kRegistryAccess ||
            found == keys.end()) {
            key = 0;
            return kRegistryNotFound;
        }
        key = reinterpret_cast<RegistryKey>(&found->second);
        ++openKeys;
        return kRegistrySuccess;
    }
    long QueryValue(RegistryKey key, const std::string& valueName, std::uint32_t& type, char* data,
                    std::uint32_t& size) override {
        const auto& values = *reinterpret_cast<std::map<std::string, Value>*>(key);
        const auto found = values.find(valueName);
        if (found == values.end()) {
            return kRegistryNotFound;
        }
        const std::uint32_t room = size;
        size = static_cast<std::uint32_t>(found->second.bytes.size());
        type = found->second.type;
        if (size > room) {
            return kRegistryMoreData;
        }
        found->second.bytes.copy(data, size);
        return kRegistrySuccess;
    }
    void CloseKey(RegistryKey key) override {
        if (key) {
            --openKeys;
        }
    }
    std::string FindFile(const std::string& path) override {
        lookedUp.push_back(path);
        for (const std::string& file : files) {
            if (file == path) {
                return path.substr(path.find_last_of('\\') + 1);
            }
        }
        return {};
    }
    bool Launch(const std::string& path) override {
        if (throwOnLaunch) {
            throw std::runtime_error("launch");
        }
        launched.push_back(path);
        return launchSucceeds;
    }
};

std::string String(const std::string& text) {
    return text + '\0';
}

}  // namespace

Q_DECLARE_METATYPE(std::string)

class tst_SysInfo : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void getKeyValue_data();
    void getKeyValue();
    void launchesTheFullPathAsRead();
    void launchesFromTheFolder();
    void folderWithoutTheTool();
    void nothingInTheRegistry();
    void failuresEndInTheMessage();
};

void tst_SysInfo::getKeyValue_data() {
    QTest::addColumn<bool>("keyExists");
    QTest::addColumn<uint>("type");
    QTest::addColumn<std::string>("bytes");  // empty with no type: the value is missing
    QTest::addColumn<bool>("read");
    QTest::addColumn<std::string>("text");

    QTest::newRow("string") << true << 1u << String("C:\\Programmi\\msinfo32.exe") << true
                            << std::string("C:\\Programmi\\msinfo32.exe");
    QTest::newRow("string without terminating zero")
        << true << 1u << std::string("abc") << true << std::string("abc");
    QTest::newRow("empty string") << true << 1u << String("") << true << std::string();
    QTest::newRow("size 0") << true << 1u << std::string() << true << std::string();
    QTest::newRow("string filling the buffer")
        << true << 1u << String(std::string(1023, 'x')) << true << std::string(1023, 'x');
    QTest::newRow("string too long for the buffer")
        << true << 1u << String(std::string(1024, 'x')) << false << std::string();
    QTest::newRow("number 0x00000102")
        << true << 4u << std::string("\x02\x01\x00\x00", 4) << true << std::string("258");
    QTest::newRow("number 0") << true << 4u << std::string(4, '\0') << true << std::string("0");
    QTest::newRow("number 0xFFFFFFFF")
        << true << 4u << std::string(4, '\xFF') << true << std::string("4294967295");
    QTest::newRow("number 0x0A000000")
        << true << 4u << std::string("\x00\x00\x00\x0A", 4) << true << std::string("167772160");
    QTest::newRow("other type leaves the text")
        << true << 3u << std::string("\x01\x02", 2) << true << std::string("before");
    QTest::newRow("missing value") << true << 0u << std::string() << false << std::string();
    QTest::newRow("missing key") << false << 0u << std::string() << false << std::string();
}

void tst_SysInfo::getKeyValue() {
    QFETCH(bool, keyExists);
    QFETCH(uint, type);
    QFETCH(std::string, bytes);
    QFETCH(bool, read);
    QFETCH(std::string, text);

    FixtureServices services;
    if (keyExists) {
        services.keys["K"];
        if (type != 0) {
            services.keys["K"]["V"] = {type, bytes};
        }
    }
    std::string value = type == 3 ? "before" : "";
    QCOMPARE(GetKeyValue(services, kHKeyLocalMachine, "K", "V", value), read);
    QCOMPARE(value, text);
    QCOMPARE(services.openKeys, 0);  // every key opened is closed
}

void tst_SysInfo::launchesTheFullPathAsRead() {
    FixtureServices services;
    services.keys[kMsInfoKey][kMsInfoValue] = {kRegistryString, String("C:\\missing\\msinfo.exe")};
    services.keys[kMsInfoFolderKey][kMsInfoFolderValue] = {kRegistryString, String("C:\\tools")};
    services.files = {"C:\\tools\\MSINFO32.EXE"};
    QVERIFY(StartSysInfo(services));
    QCOMPARE(services.launched, std::vector<std::string>{"C:\\missing\\msinfo.exe"});
    QVERIFY(services.lookedUp.empty());
    // A path that does not start is the same as no tool at all.
    services.launchSucceeds = false;
    QVERIFY(!StartSysInfo(services));
}

void tst_SysInfo::launchesFromTheFolder() {
    FixtureServices services;
    services.keys[kMsInfoFolderKey][kMsInfoFolderValue] = {kRegistryString, String("C:\\tools")};
    services.files = {"C:\\tools\\MSINFO32.EXE"};
    QVERIFY(StartSysInfo(services));
    QCOMPARE(services.launched, std::vector<std::string>{"C:\\tools\\MSINFO32.EXE"});
}

void tst_SysInfo::folderWithoutTheTool() {
    FixtureServices services;
    services.keys[kMsInfoFolderKey][kMsInfoFolderValue] = {kRegistryString, String("C:\\tools")};
    QVERIFY(!StartSysInfo(services));
    QCOMPARE(services.lookedUp, std::vector<std::string>{"C:\\tools\\MSINFO32.EXE"});
    QVERIFY(services.launched.empty());
}

void tst_SysInfo::nothingInTheRegistry() {
    FixtureServices services;
    QVERIFY(!StartSysInfo(services));
    QVERIFY(services.launched.empty());
    QVERIFY(services.lookedUp.empty());
}

void tst_SysInfo::failuresEndInTheMessage() {
    FixtureServices services;
    services.keys[kMsInfoKey][kMsInfoValue] = {kRegistryString, String(std::string(2000, 'x'))};
    QVERIFY(!StartSysInfo(services));  // too long for the buffer, and no second value
    services.keys[kMsInfoKey][kMsInfoValue] = {kRegistryString, String("C:\\msinfo.exe")};
    services.throwOnLaunch = true;
    QVERIFY(!StartSysInfo(services));
}

QTEST_APPLESS_MAIN(tst_SysInfo)
#include "tst_sysinfo.moc"
