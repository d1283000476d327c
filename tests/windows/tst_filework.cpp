// The setup's file work on its own, under wine: a folder known by what it is however it is spelt,
// the folders the setup refuses, names in a list that are taken literally, and a file held open
// by another program stopping a job before it changes anything.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "filework.h"

using namespace Qt::StringLiterals;

namespace {

std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
QString FromNative(const std::wstring& path) {
    return QString::fromStdWString(path);
}

void Write(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// The same folder as wine shows it on its Z: drive (the Unix root); "" elsewhere.
QString OnDriveZ(const QString& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    // Through the generic function type, as a function found by name is cast.
    const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (unixName == nullptr) {
        return {};
    }
    char* name = unixName(Native(path).c_str());
    const QString result = name ? u"Z:"_s + QString::fromLocal8Bit(name) : QString();
    HeapFree(GetProcessHeap(), 0, name);
    // Wine names drive C: through a link whose name holds a colon, which no Windows path may.
    return QDir::toNativeSeparators(result).replace(u"\\dosdevices\\c:\\"_s, u"\\drive_c\\"_s);
}

// Holds a file open sharing nothing, as virus scanners and backup tools do.
struct HeldOpen {
    HANDLE handle;
    explicit HeldOpen(const QString& path)
        : handle(CreateFileW(Native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr)) {}
    ~HeldOpen() { CloseHandle(handle); }
};

}  // namespace

class TestFileWork : public QObject {
    Q_OBJECT

  private:
    QTemporaryDir temp;
    QString root;  // the temporary folder as the file system names it
    QString Path(const QString& name) const { return QDir::toNativeSeparators(root + u'/' + name); }
    filework::Places Places() const {
        filework::Places places;
        places.windows = filework::CanonicalPath(L"C:\\windows");
        places.programCollections = {Native(root + u"/Programmi"_s)};
        places.otherKindInstallation = Native(root + u"/Altro tipo"_s);
        return places;
    }
    // A folder with an installation of Corvessa's list and the payload of a version.
    filework::Entry TestEntry(const QString& version) const {
        filework::Entry entry;
        entry.allUsers = false;
        entry.shortcut = Native(root + u"/menu/Corvessa.lnk"_s);
        entry.name = L"Corvessa";
        entry.version = version.toStdWString();
        entry.publisher = L"Morvakel";
        entry.sizeKiB = 1;
        return entry;
    }
    void MakePayload(const QString& name, const QByteArray& marker) {
        Write(Path(name + u"/program/corvessa.exe"_s), "program " + marker);
        Write(Path(name + u"/program/platforms/qwindows.dll"_s), "plugin " + marker);
        Write(Path(name + u"/uninstall.exe"_s), "uninstaller " + marker);
    }

  private Q_SLOTS:
    void initTestCase() {
        QVERIFY(temp.isValid());
        root = QDir::fromNativeSeparators(FromNative(filework::CanonicalPath(Native(temp.path()))));
        QVERIFY(!root.isEmpty());
        QVERIFY(QDir().mkpath(root + u"/Esiste/Dentro"_s));
        QVERIFY(QDir().mkpath(root + u"/Altro tipo"_s));
        QVERIFY(QDir().mkpath(root + u"/Programmi"_s));
        QVERIFY(QDir().mkpath(root + u"/Vuota"_s));
        Write(Path(u"Occupata/lettera.txt"_s), "di un utente");
        Write(Path(u"Un file"_s), "un file");
        Write(Path(u"Lavoro altrui/~corvessa-setup/diario.txt"_s), "di un utente");
    }

    void canonicalPath_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        const QString existing = Path(u"Esiste"_s);
        QTest::newRow("as the file system names it") << existing << existing;
        QTest::newRow("\\\\?\\ before it") << u"\\\\?\\"_s + existing << existing;
        QTest::newRow("\\\\.\\ before it") << u"\\\\.\\"_s + existing << existing;
        QTest::newRow("\"/\" as the separator") << QDir::fromNativeSeparators(existing) << existing;
        QTest::newRow("a trailing separator") << existing + u"\\"_s << existing;
        QTest::newRow("\"..\" and \".\"") << existing + u"\\Dentro\\..\\.\\"_s << existing;
        QTest::newRow("other letter case") << existing.toUpper() << existing;
        QTest::newRow("a part that is not there yet")
            << existing + u"/Nuova/Corvessa"_s << existing + u"\\Nuova\\Corvessa"_s;
        const QString onZ = OnDriveZ(existing);
        if (!onZ.isEmpty()) {
            QTest::newRow("wine's Z: drive") << onZ << existing;
        }
        QTest::newRow("relative") << u"rel\\Corv"_s << QString();
        QTest::newRow("relative to a drive's current folder") << u"C:Corvessa"_s << QString();
        QTest::newRow("without a drive") << u"\\Corvessa"_s << QString();
        QTest::newRow("a quote in it") << existing + u"\\a\"b"_s << QString();
        QTest::newRow("a wildcard in it") << existing + u"\\*"_s << QString();
        QTest::newRow("a colon inside") << existing + u"\\a:b"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void canonicalPath() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        QVERIFY2(FromNative(filework::CanonicalPath(Native(given))) == expected, qPrintable(given));
    }

    void sameFolderSpeltTwoWays() {
        const std::wstring existing = Native(root + u"/Esiste"_s);
        QVERIFY(filework::IsSameOrInside(Native(root + u"/Esiste/Dentro"_s), existing));
        QVERIFY(filework::IsSameOrInside(L"\\\\?\\" + existing, existing));
        QVERIFY(!filework::IsSameOrInside(Native(root + u"/Esistente"_s), existing));
        const QString onZ = OnDriveZ(root + u"/Esiste"_s);
        if (!onZ.isEmpty()) {
            QVERIFY(filework::SameFile(Native(onZ), existing));
        }
    }

    void checkFolder_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("refusal");  // the start of the reason; "" where accepted
        QTest::newRow("a new folder") << Path(u"Nuova/Corvessa"_s) << QString();
        QTest::newRow("an empty folder") << Path(u"Vuota"_s) << QString();
        QTest::newRow("relative") << u"rel\\Corv"_s << u"Indicare il percorso completo"_s;
        QTest::newRow("a quote") << u"C:\\T\\a\"b"_s << u"Indicare il percorso completo"_s;
        QTest::newRow("a drive's root") << u"C:\\"_s << u"C:\\ è la cartella principale"_s;
        QTest::newRow("a drive's root, \\\\?\\")
            << u"\\\\?\\C:\\"_s << u"C:\\ è la cartella principale"_s;
        QTest::newRow("system32, \\\\?\\")
            << u"\\\\?\\C:\\windows\\system32\\Corvessa"_s
            << u"Corvessa non può essere installato nella cartella di Windows"_s;
        QTest::newRow("Windows, with \"/\"")
            << u"C:/Windows/Corvessa"_s
            << u"Corvessa non può essere installato nella cartella di Windows"_s;
        QTest::newRow("Windows, through \"..\"")
            << Path(u"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\windows"_s)
            << u"Corvessa non può essere installato nella cartella di Windows"_s;
        QTest::newRow("the programs' folder")
            << Path(u"Programmi"_s)
            << Path(u"Programmi"_s) + u" è la cartella che raccoglie i programmi"_s;
        QTest::newRow("a file") << Path(u"Un file"_s) << Path(u"Un file"_s) + u" è un file"_s;
        QTest::newRow("another's files")
            << Path(u"Occupata"_s) << u"La cartella "_s + Path(u"Occupata"_s);
        QTest::newRow("a stray file in a work folder")
            << Path(u"Lavoro altrui"_s) << u"La cartella "_s + Path(u"Lavoro altrui"_s);
        QTest::newRow("the other kind's installation, \\\\?\\")
            << u"\\\\?\\"_s + Path(u"Altro tipo"_s) << u"In "_s + Path(u"Altro tipo"_s);
        QTest::newRow("inside the other kind's installation")
            << Path(u"Altro tipo/dentro"_s) << u"In "_s + Path(u"Altro tipo"_s);
    }
    void checkFolder() {
        QFETCH(QString, given);
        QFETCH(QString, refusal);
        const auto check = filework::CheckFolder(Native(given), Places());
        QVERIFY2(FromNative(check.refusal).startsWith(refusal),
                 qPrintable(FromNative(check.refusal)));
        QCOMPARE(check.folder.empty(), !refusal.isEmpty());
    }

    // A list names files, never patterns, and nothing outside its folder.
    void listNamesAreLiteral() {
        const QString folder = root + u"/Lista"_s;
        Write(folder + u"/installed-files.txt"_s,
              "installed-files.txt\r\nnostro.txt\r\n*.txt\r\n?.txt\r\nsotto\\*\r\n"
              "..\\fuori.txt\r\n" +
                  QDir::toNativeSeparators(root + u"/fuori.txt"_s).toUtf8() + "\r\n");
        for (const QString& name :
             {u"nostro.txt"_s, u"a.txt"_s, u"mio.txt"_s, u"sotto/mio.txt"_s, u"../fuori.txt"_s}) {
            Write(folder + u'/' + name, "contenuto");
        }
        const auto outcome = filework::Uninstall(Native(folder), TestEntry(u"1.0.0"_s), L"");
        QCOMPARE(outcome.code, filework::Outcome::Done);
        QVERIFY(!QFile::exists(folder + u"/nostro.txt"_s));
        QVERIFY(!QFile::exists(folder + u"/installed-files.txt"_s));
        for (const QString& name :
             {u"a.txt"_s, u"mio.txt"_s, u"sotto/mio.txt"_s, u"../fuori.txt"_s}) {
            QVERIFY2(QFile::exists(folder + u'/' + name), qPrintable(name));
        }
    }

    // A file held open stops an update and an uninstall before anything changes; once free, both
    // complete.
    void heldFileStopsTheJob() {
        const std::wstring folder = Native(root + u"/Installata"_s);
        MakePayload(u"payload-1"_s, "1");
        MakePayload(u"payload-2"_s, "2");
        auto outcome =
            filework::Install(folder, Native(root + u"/payload-1"_s), TestEntry(u"1.0.0"_s));
        QCOMPARE(outcome.code, filework::Outcome::Done);
        const QString dll = root + u"/Installata/1.0.0/platforms/qwindows.dll"_s;
        QVERIFY(QFile::exists(dll));
        {
            const HeldOpen held(dll);
            outcome =
                filework::Install(folder, Native(root + u"/payload-2"_s), TestEntry(u"2.0.0"_s));
            QCOMPARE(outcome.code, filework::Outcome::Held);
            QVERIFY2(FromNative(outcome.message).contains(QDir::toNativeSeparators(dll)),
                     qPrintable(FromNative(outcome.message)));
            QCOMPARE(
                QDir(root + u"/Installata"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                QStringList({u"1.0.0"_s, u"installed-files.txt"_s, u"uninstall.exe"_s}));
            outcome = filework::Uninstall(folder, TestEntry(u"1.0.0"_s), L"");
            QCOMPARE(outcome.code, filework::Outcome::Held);
            QVERIFY(QFile::exists(root + u"/Installata/installed-files.txt"_s));
            QVERIFY(QFile::exists(root + u"/Installata/1.0.0/corvessa.exe"_s));
        }
        outcome = filework::Install(folder, Native(root + u"/payload-2"_s), TestEntry(u"2.0.0"_s));
        QCOMPARE(outcome.code, filework::Outcome::Done);
        QCOMPARE(QDir(root + u"/Installata"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList({u"2.0.0"_s, u"installed-files.txt"_s, u"uninstall.exe"_s}));
        outcome = filework::Uninstall(folder, TestEntry(u"2.0.0"_s), L"");
        QCOMPARE(outcome.code, filework::Outcome::Done);
        QVERIFY(!QFileInfo::exists(root + u"/Installata"_s));
    }
};

QTEST_APPLESS_MAIN(TestFileWork)
#include "tst_filework.moc"
