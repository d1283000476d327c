// The system information launcher's registry reads against the real registry, through advapi32:
// values of each kind read as text.
#include "about/sysinfo.h"
#include "about/sysinfo_windows.h"

#include <QTest>

#include <windows.h>

using namespace corvessa;
Q_DECLARE_METATYPE(std::string)

namespace {

// The test's own key, under the current user's root, which any user may write.
constexpr std::uint32_t kHKeyCurrentUser = 0x80000001;
constexpr const char* kTestKey = "Software\\Corvessa\\Test";

// Writes value `name` of the test's key with the given type and bytes.
void SetValue(const char* name, DWORD type, const std::string& bytes) {
    HKEY key = nullptr;
    QCOMPARE(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                             &key, nullptr),
             LONG(ERROR_SUCCESS));
    QCOMPARE(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                            DWORD(bytes.size())),
             LONG(ERROR_SUCCESS));
    RegCloseKey(key);
}

}  // namespace

class tst_Registry : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void getKeyValue_data();
    void getKeyValue();
};

void tst_Registry::initTestCase() {
    SetValue("Text", REG_SZ, std::string("Trattore 4 valvole") + '\0');
    SetValue("Number", REG_DWORD, std::string("\x02\x01\x00\x00", 4));
    SetValue("Large", REG_DWORD, std::string(4, '\xFF'));
    SetValue("Empty", REG_SZ, std::string(1, '\0'));
    SetValue("Long", REG_SZ, std::string(1500, 'x') + '\0');
}

void tst_Registry::cleanupTestCase() {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Corvessa");
}

void tst_Registry::getKeyValue_data() {
    QTest::addColumn<std::string>("key");
    QTest::addColumn<std::string>("value");
    QTest::addColumn<bool>("read");
    QTest::addColumn<std::string>("text");
    const std::string key = kTestKey;
    QTest::newRow("string") << key << std::string("Text") << true
                            << std::string("Trattore 4 valvole");
    QTest::newRow("32-bit number 0x00000102")
        << key << std::string("Number") << true << std::string("258");
    QTest::newRow("32-bit number 0xFFFFFFFF")
        << key << std::string("Large") << true << std::string("4294967295");
    QTest::newRow("empty string") << key << std::string("Empty") << true << std::string();
    QTest::newRow("string longer than 1024 characters")
        << key << std::string("Long") << false << std::string();
    QTest::newRow("missing value") << key << std::string("Missing") << false << std::string();
    QTest::newRow("missing key") << std::string("Software\\Corvessa\\Missing")
                                 << std::string("Text") << false << std::string();
}

void tst_Registry::getKeyValue() {
    QFETCH(std::string, key);
    QFETCH(std::string, value);
    QFETCH(bool, read);
    QFETCH(std::string, text);
    // A number's digits are appended to what the text held, as the launcher passes it: empty.
    const bool number = value == "Number" || value == "Large";
    std::string got = number ? "" : "before";
    QCOMPARE(GetKeyValue(WindowsRegistry(), kHKeyCurrentUser, key, value, got), read);
    QCOMPARE(QByteArray::fromStdString(got), QByteArray::fromStdString(text));
}

QTEST_APPLESS_MAIN(tst_Registry)
#include "tst_registry.moc"
