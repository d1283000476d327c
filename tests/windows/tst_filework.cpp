// The setup's file work on its own, under wine: a folder known by what it is however it is spelt,
// the folders the setup refuses, names in a list that are taken literally, and a file held open
// by another program stopping a job before it changes anything.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "filework.h"

using namespace Qt::StringLiterals;

namespace {

// Gives the backslash spelling as a wide string, the form in which the tests hand paths to
// filework. Text without a slash passes through unchanged, which is why versions() can send
// version numbers through it too.
std::wstring Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdWString();
}
QString FromNative(const std::wstring& path) {
    return QString::fromStdWString(path);
}

// Creates the parent folders first, so a test can name a file in a folder that does not exist yet,
// and replaces the content of a file that does. A failed QVERIFY in here marks the test as failed
// but returns only from this helper; the calling test runs on.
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
    // The function is an export of wine's kernel32. Where it is not found the result is empty, and
    // the callers then leave out their Z: checks instead of failing.
    if (unixName == nullptr) {
        return {};
    }
    // Wine answers with the Unix path in a buffer from the process heap that the caller has to
    // free. The text is copied into result before HeapFree releases it.
    char* name = unixName(Native(path).c_str());
    const QString result = name ? u"Z:"_s + QString::fromLocal8Bit(name) : QString();
    HeapFree(GetProcessHeap(), 0, name);
    // Wine names drive C: through a link whose name holds a colon, which no Windows path may.
    return QDir::toNativeSeparators(result).replace(u"\\dosdevices\\c:\\"_s, u"\\drive_c\\"_s);
}

// A file that cannot be opened reads as empty, the same as one that holds nothing.
QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps what the file already holds, so an installation's own list stays intact in front of the
// lines a test adds.
void Append(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(text);
}

// Gives 64 lower-case hex digits, the spelling the lists and journals use; records() checks that
// upper case is not accepted.
QByteArray Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// What FOLDER holds: each folder by its path, each file by its path and size, sorted.
QStringList Tree(const QString& folder) {
    // Two equal results mean that no name appeared or went and no size changed; a change of
    // content at the same length does not show. Names are relative and use "/", for example
    // "Archivio" for a folder and "Archivio/lettera.txt 7" for a file of seven bytes in it. Hidden
    // entries are listed too, so nothing left behind under that attribute is missed.
    QStringList tree;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString path = QDir(folder).relativeFilePath(info.filePath());
        tree << (info.isDir() ? path : path + u' ' + QString::number(info.size()));
    }
    tree.sort();
    return tree;
}

// Holds a file open sharing nothing, as virus scanners and backup tools do.
struct HeldOpen {
    HANDLE handle;
    // A share mode of 0 makes other attempts to open the file for reading, writing or deleting
    // fail with a sharing violation for as long as this object lives. The file has to exist
    // already, since OPEN_EXISTING creates none.
    explicit HeldOpen(const QString& path)
        : handle(CreateFileW(Native(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0,
                             nullptr)) {}
    ~HeldOpen() { CloseHandle(handle); }
};

// The current user's Add/Remove Programs entry.
const wchar_t kUserEntry[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvessa";

}  // namespace

// The tests share one temporary folder and one registry entry of the current user. Qt Test runs
// initTestCase() once at the start and init() before each test function and each of its data rows,
// so the registry entry never carries over, while folders on disk do. Each test therefore works in
// folders of its own name, and one with several rows clears its folder first.
class TestFileWork : public QObject {
    Q_OBJECT

  private:
    // Removes the folder and what the tests left in it when the test object is destroyed.
    QTemporaryDir temp;
    QString root;  // the temporary folder as the file system names it
    // Only joins and turns the separators; ".." stays in the result, which the row that climbs to
    // the Windows folder relies on.
    QString Path(const QString& name) const { return QDir::toNativeSeparators(root + u'/' + name); }
    // Describes the machine to CheckFolder: the Windows folder, one folder that collects programs
    // and one that holds an installation of the other kind, the last two made by initTestCase().
    // allUsers keeps its default here; a test about the other kind sets it on its copy.
    filework::Places Places() const {
        filework::Places places;
        places.windows = filework::CanonicalPath(L"C:\\windows");
        places.programCollections = {Native(root + u"/Programmi"_s)};
        places.otherKindInstallation = Native(root + u"/Altro tipo"_s);
        return places;
    }
    // A folder with an installation of Corvessa's list and the payload of a version.
    filework::Entry TestEntry(const QString& version) const {
        // The shortcut points into the temporary folder, so installing never touches the user's
        // real Start menu. The registry entry is a real one under the current user, which init()
        // deletes.
        filework::Entry entry;
        entry.allUsers = false;
        entry.shortcut = Native(root + u"/menu/Corvessa.lnk"_s);
        entry.name = L"Corvessa";
        entry.version = version.toStdWString();
        entry.publisher = L"Morvakel";
        entry.sizeKiB = 1;
        return entry;
    }
    // Lays out what Install takes: the content of program ends up in a folder named after the
    // version, such as 1.0.0/platforms/qwindows.dll, and uninstall.exe directly in the
    // installation folder. The marker makes the bytes, and so the recorded hashes, differ from one
    // payload to another.
    void MakePayload(const QString& name, const QByteArray& marker) {
        Write(Path(name + u"/program/corvessa.exe"_s), "program " + marker);
        Write(Path(name + u"/program/platforms/qwindows.dll"_s), "plugin " + marker);
        Write(Path(name + u"/uninstall.exe"_s), "uninstaller " + marker);
    }

    // Takes the target as a full path but the payload as a name under root, as MakePayload() does.
    filework::Outcome Install(const QString& folder, const QString& payload,
                              const QString& version) {
        return filework::Install(Native(folder), Native(root + u'/' + payload), TestEntry(version));
    }

  private Q_SLOTS:
    // Each test starts with no entry of the current user's, nor its Start menu entry: another
    // test's installation would hold them.
    void init() {
        // Deletes the key with its values and subkeys. On a first run there is no such key, and
        // the error that gives is of no interest. The entry has to go because it keeps a copy of
        // the installed list, which could make a later uninstall find an installation the test did
        // not mean to have.
        RegDeleteTreeW(HKEY_CURRENT_USER, kUserEntry);
        QFile::remove(root + u"/menu/Corvessa.lnk"_s);
    }

    void initTestCase() {
        QVERIFY(temp.isValid());
        // The system may give the temporary path in a short spelling or another letter case. The
        // tests compare paths as exact text, so root has to be the canonical spelling from the
        // start. It is kept with "/" because the tests append "/name" to it; Path() and Native()
        // turn it back.
        root = QDir::fromNativeSeparators(FromNative(filework::CanonicalPath(Native(temp.path()))));
        // An empty root would put the test folders at the top of the current drive.
        QVERIFY(!root.isEmpty());
        // The data functions run after this one, so their rows can rely on these folders and
        // files. "Altro tipo" and "Programmi" are the two that Places() names.
        QVERIFY(QDir().mkpath(root + u"/Esiste/Dentro"_s));
        QVERIFY(QDir().mkpath(root + u"/Altro tipo"_s));
        QVERIFY(QDir().mkpath(root + u"/Programmi"_s));
        QVERIFY(QDir().mkpath(root + u"/Vuota"_s));
        // The name is longer than eight characters and has blanks, so a file system that keeps 8.3
        // names gives it a short one that differs.
        QVERIFY(QDir().mkpath(root + u"/Nome lungo della cartella"_s));
        Write(Path(u"Occupata/lettera.txt"_s), "di un utente");
        Write(Path(u"Un file"_s), "un file");
        // The folder has the name of the setup's work folder, but its content is not the setup's.
        Write(Path(u"Lavoro altrui/~corvessa-setup/diario.txt"_s), "di un utente");
    }

    void canonicalPath_data() {
        QTest::addColumn<QString>("given");
        // An empty expectation means that the path is refused: CanonicalPath answers with an empty
        // string for a path it cannot or will not resolve.
        QTest::addColumn<QString>("expected");
        const QString existing = Path(u"Esiste"_s);
        QTest::newRow("as the file system names it") << existing << existing;
        QTest::newRow("\\\\?\\ before it") << u"\\\\?\\"_s + existing << existing;
        QTest::newRow("\\\\.\\ before it") << u"\\\\.\\"_s + existing << existing;
        QTest::newRow("\"/\" as the separator") << QDir::fromNativeSeparators(existing) << existing;
        QTest::newRow("a trailing separator") << existing + u"\\"_s << existing;
        // Resolves step by step: into Dentro, back out through "..", on the spot with ".", and the
        // last separator dropped, which leaves the existing folder.
        QTest::newRow("\"..\" and \".\"") << existing + u"\\Dentro\\..\\.\\"_s << existing;
        QTest::newRow("other letter case") << existing.toUpper() << existing;
        // The part that exists gets its spelling from the file system; the rest is appended as
        // given, with "/" turned into a backslash. An installation folder normally does not exist
        // yet, so this has to work.
        QTest::newRow("a part that is not there yet")
            << existing + u"/Nuova/Corvessa"_s << existing + u"\\Nuova\\Corvessa"_s;
        const QString onZ = OnDriveZ(existing);
        if (!onZ.isEmpty()) {
            QTest::newRow("wine's Z: drive") << onZ << existing;
        }
        const QString longName = Path(u"Nome lungo della cartella"_s);
        wchar_t shortName[MAX_PATH] = {};
        // Where no 8.3 names are kept, the call gives the long name back. The row would then test
        // nothing new, so it is left out.
        if (GetShortPathNameW(Native(longName).c_str(), shortName, MAX_PATH) > 0 &&
            FromNative(shortName) != longName) {
            QTest::newRow("its short name") << FromNative(shortName) << longName;
            QTest::newRow("its short name, a part not there yet")
                << FromNative(shortName) + u"\\Corvessa"_s << longName + u"\\Corvessa"_s;
        }
        // From here on the rows expect a refusal. A server that does not answer leaves nothing to
        // resolve the path against, so it counts as a failure and not as a folder still to be
        // made.
        QTest::newRow("a share no server answers for")
            << u"\\\\nessun-server\\programmi\\Corvessa"_s << QString();
        // Relies on the machine having no drive Q:.
        QTest::newRow("a drive that is not there") << u"Q:\\Corvessa"_s << QString();
        QTest::newRow("relative") << u"rel\\Corv"_s << QString();
        // Without a backslash after the colon the path depends on the current folder of drive C:,
        // so it does not name one fixed place.
        QTest::newRow("relative to a drive's current folder") << u"C:Corvessa"_s << QString();
        QTest::newRow("without a drive") << u"\\Corvessa"_s << QString();
        QTest::newRow("a quote in it") << existing + u"\\a\"b"_s << QString();
        QTest::newRow("a wildcard in it") << existing + u"\\*"_s << QString();
        // A colon is accepted only after the drive letter; further on it would name a stream of a
        // file.
        QTest::newRow("a colon inside") << existing + u"\\a:b"_s << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void canonicalPath() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        // The comparison is exact, letter case included, and the message shows the path as given,
        // since several rows share one expected value.
        QVERIFY2(FromNative(filework::CanonicalPath(Native(given))) == expected, qPrintable(given));
    }

    void sameFolderSpeltTwoWays() {
        const std::wstring existing = Native(root + u"/Esiste"_s);
        QVERIFY(filework::IsSameOrInside(Native(root + u"/Esiste/Dentro"_s), existing));
        QVERIFY(filework::IsSameOrInside(L"\\\\?\\" + existing, existing));
        // "Esistente" begins with the letters of "Esiste" but is a folder beside it. A comparison
        // of the beginnings alone, without looking for a separator after them, would wrongly take
        // it as inside.
        QVERIFY(!filework::IsSameOrInside(Native(root + u"/Esistente"_s), existing));
        const QString onZ = OnDriveZ(root + u"/Esiste"_s);
        if (!onZ.isEmpty()) {
            // The two spellings start at different drives, so comparing them as text could not
            // show that they are one folder.
            QVERIFY(filework::SameFile(Native(onZ), existing));
        }
    }

    void checkFolder_data() {
        QTest::addColumn<QString>("given");
        // Only the beginning is compared, so most rows name just enough of the message to tell one
        // reason from another.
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
        // At the root of a drive ".." stays where it is, so there may be more of them than the
        // temporary folder is deep. The path ends at the Windows folder as long as the temporary
        // folder lies on drive C:.
        QTest::newRow("Windows, through \"..\"")
            << Path(u"..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\..\\windows"_s)
            << u"Corvessa non può essere installato nella cartella di Windows"_s;
        // The collecting folder itself is refused, since the uninstaller and the list would lie
        // loose among other programs.
        QTest::newRow("the programs' folder")
            << Path(u"Programmi"_s)
            << Path(u"Programmi"_s) + u" è la cartella che raccoglie i programmi"_s;
        QTest::newRow("a file") << Path(u"Un file"_s) << Path(u"Un file"_s) + u" è un file"_s;
        QTest::newRow("a share no server answers for")
            << u"\\\\nessun-server\\programmi\\Corvessa"_s
            << u"La cartella \\\\nessun-server\\programmi\\Corvessa non è raggiungibile"_s;
        QTest::newRow("a path too long for Windows")
            << Path(QString(250, u'x')) << u"Il percorso "_s + Path(QString(250, u'x'));
        // Windows takes 259 characters: the folder, a separator and the longest name inside.
        const qsizetype longest = 258 - Path(QString()).size();
        QTest::newRow("a path as long as Windows takes")
            << Path(QString(longest, u'y')) << QString();
        QTest::newRow("a path one character longer")
            << Path(QString(longest + 1, u'y'))
            << u"Il percorso "_s + Path(QString(longest + 1, u'y')) +
                   u" è troppo lungo: i file di Corvessa supererebbero i 259 caratteri che Windows "
                   u"consente. Scegliere una cartella con un percorso più corto."_s;
        QTest::newRow("another's files")
            << Path(u"Occupata"_s) << u"La cartella "_s + Path(u"Occupata"_s);
        // The name of the work folder alone does not make its content the setup's: with diario.txt
        // in it the folder counts as holding someone else's files.
        QTest::newRow("a stray file in a work folder")
            << Path(u"Lavoro altrui"_s) << u"La cartella "_s + Path(u"Lavoro altrui"_s);
        QTest::newRow("the other kind's installation, \\\\?\\")
            << u"\\\\?\\"_s + Path(u"Altro tipo"_s) << u"In "_s + Path(u"Altro tipo"_s);
        // The folder "dentro" does not exist, and the refusal names the installation around it,
        // not the folder asked for.
        QTest::newRow("inside the other kind's installation")
            << Path(u"Altro tipo/dentro"_s) << u"In "_s + Path(u"Altro tipo"_s);
    }
    void checkFolder() {
        QFETCH(QString, given);
        QFETCH(QString, refusal);
        const auto check = filework::CheckFolder(Native(given), Places());
        // Each string starts with the empty one, so for an accepted row this line passes whatever
        // the message says. The next comparison is what tells such a row from a refused one.
        QVERIFY2(FromNative(check.refusal).startsWith(refusal),
                 qPrintable(FromNative(check.refusal)));
        // A result holds a folder exactly when the path is accepted, so a caller can go by either
        // field.
        QCOMPARE(check.folder.empty(), !refusal.isEmpty());
    }

    // A list names files, never patterns, devices or anything outside its folder; a line the
    // setup did not write is ignored.
    void listNamesAreLiteral() {
        const QString folder = root + u"/Lista"_s;
        MakePayload(u"payload-lista"_s, "lista");
        // A real installation comes first, so that the list is genuine and the uninstall obeys it;
        // only the lines added afterwards are foreign.
        QCOMPARE(Install(folder, u"payload-lista"_s, u"1.0.0"_s).code, filework::kExitDone);
        QByteArray hostile;
        // Each name would reach a file made below if it were taken as a pattern or a path: "*.txt"
        // and "?.txt" match a.txt, "..\fuori.txt" and the absolute path both lead to the same file
        // beside the folder. CON is a device and no file at all.
        for (const QString& name : {u"*.txt"_s, u"?.txt"_s, u"sotto\\*"_s, u"..\\fuori.txt"_s,
                                    QDir::toNativeSeparators(root + u"/fuori.txt"_s), u"CON"_s}) {
            // Each with the very bytes of the user's file it would name.
            hostile += "file=" + Sha256("contenuto") + " 9 " + name.toUtf8() + "\r\n";
        }
        // Bare names without "file=", hash and size are not in the form of a record, so these
        // lines must not count even though the files exist.
        hostile += "mio.txt\r\nsotto\\mio.txt\r\n";
        Append(folder + u"/installed-files.txt"_s, hostile);
        // "contenuto" has nine bytes, as the added lines say. Hash and size therefore match, and
        // the names are the one thing that can keep these files from being removed.
        for (const QString& name :
             {u"a.txt"_s, u"mio.txt"_s, u"sotto/mio.txt"_s, u"../fuori.txt"_s}) {
            Write(folder + u'/' + name, "contenuto");
        }
        const auto outcome = filework::Uninstall(Native(folder), TestEntry(u"1.0.0"_s), L"");
        QCOMPARE(outcome.code, filework::kExitDone);
        // The installation itself has to be gone. Otherwise the files below would also survive an
        // uninstall that did nothing.
        QVERIFY(!QFile::exists(folder + u"/installed-files.txt"_s));
        QVERIFY(!QFile::exists(folder + u"/1.0.0"_s));
        for (const QString& name :
             {u"a.txt"_s, u"mio.txt"_s, u"sotto/mio.txt"_s, u"../fuori.txt"_s}) {
            QVERIFY2(QFile::exists(folder + u'/' + name), qPrintable(name));
        }
    }

    // /D= in the forms quoting gives: the folder as written, or none.
    void givenFolder_data() {
        QTest::addColumn<QString>("commandLine");
        // The dash keeps "no /D= given" apart from a folder that is empty.
        QTest::addColumn<QString>("folder");  // "-" where there is none
        const QString setup = u"\"C:\\Temp\\corvessa-setup.exe\" "_s;
        // Without quotes the folder runs to the end of the line, blanks included, so it has to be
        // the last argument.
        QTest::newRow("as NSIS takes it") << setup + u"/S /D=C:\\a b"_s << u"C:\\a b"_s;
        QTest::newRow("quoted after /D=") << setup + u"/S /D=\"C:\\a b\""_s << u"C:\\a b"_s;
        QTest::newRow("quoted whole") << setup + u"/S \"/D=C:\\a b\""_s << u"C:\\a b"_s;
        QTest::newRow("blanks after it") << setup + u"/D=C:\\a   "_s << u"C:\\a"_s;
        // An earlier /D= is dropped and does not become part of the folder: the result is C:\b and
        // not "C:\a /D=C:\b".
        QTest::newRow("the last one") << setup + u"/D=C:\\a /D=C:\\b"_s << u"C:\\b"_s;
        // The switch counts only at the start of a word, so a path or argument that merely
        // contains it is left alone.
        QTest::newRow("inside a word") << setup + u"/S x/D=C:\\a"_s << u"-"_s;
        QTest::newRow("lower case") << setup + u"/d=C:\\a"_s << u"-"_s;
        QTest::newRow("none") << setup + u"/S"_s << u"-"_s;
        QTest::newRow("empty") << QString() << u"-"_s;
        QTest::newRow("a share") << setup + u"/D=\\\\nas\\p"_s << u"\\\\nas\\p"_s;
    }
    void givenFolder() {
        QFETCH(QString, commandLine);
        QFETCH(QString, folder);
        const auto given = filework::GivenFolder(commandLine.toStdWString());
        QCOMPARE(given ? FromNative(*given) : u"-"_s, folder);
    }

    void plainRelativeNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("a file") << u"qt.conf"_s << true;
        QTest::newRow("in a folder") << u"1.0.0\\platforms\\qwindows.dll"_s << true;
        // Windows reserves COM1 to COM9; a second digit makes it an ordinary name, so a check of
        // the first four letters would refuse too much.
        QTest::newRow("COM10, no device") << u"COM10"_s << true;
        QTest::newRow("up a folder") << u"..\\fuori.txt"_s << false;
        // Goes down one folder and up two, so it ends outside although it does not begin with
        // "..".
        QTest::newRow("up inside") << u"a\\..\\..\\b"_s << false;
        QTest::newRow("a drive") << u"C:\\Vittima\\segreto.txt"_s << false;
        QTest::newRow("a share") << u"\\\\server\\share\\x"_s << false;
        QTest::newRow("rooted") << u"\\Windows"_s << false;
        QTest::newRow("\"/\"") << u"a/b"_s << false;
        QTest::newRow("a pattern") << u"*.dll"_s << false;
        QTest::newRow("CON") << u"CON"_s << false;
        // Windows takes a device name in either letter case and with an extension, so con.txt can
        // mean the console.
        QTest::newRow("con.txt") << u"con.txt"_s << false;
        QTest::newRow("NUL in a folder") << u"sotto\\NUL"_s << false;
        QTest::newRow("CONIN$") << u"CONIN$"_s << false;
        QTest::newRow("COM1 with an extension") << u"COM1.log"_s << false;
        // Windows reads the superscript digits one to three as digits in COM and LPT names, so
        // this is a port as well.
        QTest::newRow("LPT with a superscript") << u"LPT\u00b9"_s << false;
        // Windows drops dots and blanks at the end of a name, so "a." would reach the file "a",
        // which the list does not name.
        QTest::newRow("a trailing dot") << u"a."_s << false;
        QTest::newRow("a trailing blank") << u"a "_s << false;
        QTest::newRow("a stream") << u"a:b"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void plainRelativeNames() {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(filework::IsPlainRelative(name.toStdWString()), plain);
    }

    void records_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        const QString hash = QString::fromLatin1(Sha256("x"));
        // A record is the hash, a blank, the size, a blank and then the name. The name runs to the
        // end of the text, so the blank in "b c.txt" belongs to it.
        QTest::newRow("as written") << hash + u" 1 a\\b c.txt"_s << true;
        QTest::newRow("upper-case hash") << hash.toUpper() + u" 1 a.txt"_s << false;
        // One digit short of the 64 that a SHA-256 has in hex.
        QTest::newRow("short hash") << hash.left(63) + u" 1 a.txt"_s << false;
        QTest::newRow("no size") << hash + u" a.txt"_s << false;
        QTest::newRow("a negative size") << hash + u" -1 a.txt"_s << false;
        QTest::newRow("no name") << hash + u" 1 "_s << false;
        QTest::newRow("a name outside") << hash + u" 1 ..\\a.txt"_s << false;
        QTest::newRow("a device") << hash + u" 1 CONOUT$"_s << false;
    }
    void records() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto record = filework::ParseRecord(text.toStdWString());
        QCOMPARE(record.has_value(), valid);
        if (record) {
            // Writing a parsed record gives the same text again, so a list can be read and written
            // back without changing.
            QCOMPARE(FromNative(filework::RecordText(*record)), text);
        }
    }

    // A journal that no job of the setup's wrote (the entry does not mark it) is never obeyed:
    // neither the uninstall nor the setup reaches outside the folder or into a user's folder.
    void plantedJournals_data() {
        QTest::addColumn<QString>("slot");
        QTest::newRow("paths outside") << u"1.0.0"_s;
        QTest::newRow("a slot that is the user's folder") << u"Archivio"_s;
    }
    void plantedJournals() {
        QFETCH(QString, slot);
        const QString folder = root + u"/Piantata"_s;
        // Both rows use the same two folders, so what the first row left has to go before the
        // second one starts.
        QDir(folder).removeRecursively();
        QDir(root + u"/Vittima"_s).removeRecursively();
        MakePayload(u"payload-piantata"_s, "p");
        // The folder holds a proper installation, so the refusal further down can come only from
        // the planted journal.
        QCOMPARE(Install(folder, u"payload-piantata"_s, u"1.0.0"_s).code, filework::kExitDone);
        Write(root + u"/Vittima/segreto.txt"_s, "segreto");
        Write(root + u"/Vittima/importante.txt"_s, "importante");
        Write(folder + u"/Archivio/lettera.txt"_s, "lettera");
        const QByteArray victim = QDir::toNativeSeparators(root + u"/Vittima"_s).toUtf8();
        // The old and new lines give the true hashes and sizes of existing files, "segreto" and
        // "lettera" with seven bytes each. A check of the content would let them pass, so the
        // files are kept only if the journal as a whole is not obeyed.
        Write(folder + u"/~corvessa-setup/journal.txt"_s,
              "format=2\r\nkind=user\r\nversion=1.0.0\r\nslot=" + slot.toUtf8() + "\r\nold=" +
                  Sha256("segreto") + " 7 ..\\Vittima\\segreto.txt\r\nnew=" + Sha256("lettera") +
                  " 7 Archivio\\lettera.txt\r\nlink=" + Sha256("importante") + " 10 " + victim +
                  "\\importante.lnk\r\n");
        // Taken with the journal in place, so the comparison after the refused setup also shows
        // that the journal was neither carried out nor removed.
        const QStringList before = Tree(folder);
        const auto outcome = filework::Install(
            Native(folder), Native(root + u"/payload-piantata"_s), TestEntry(u"1.0.0"_s));
        QCOMPARE(outcome.code, filework::kExitRefused);
        QVERIFY2(FromNative(outcome.message).contains(u"~corvessa-setup"_s),
                 qPrintable(FromNative(outcome.message)));
        QCOMPARE(Tree(folder), before);
        QCOMPARE(Tree(root + u"/Vittima"_s),
                 QStringList({u"importante.txt 10"_s, u"segreto.txt 7"_s}));
        // The same journal alone does not make a folder of the user's the setup's.
        Write(root + u"/Dati/Foto/mare.jpg"_s, "foto");
        // QFile::copy() creates no folders, so the work folder has to be there before the journal
        // is copied into it.
        QDir().mkpath(root + u"/Dati/~corvessa-setup"_s);
        QFile::copy(folder + u"/~corvessa-setup/journal.txt"_s,
                    root + u"/Dati/~corvessa-setup/journal.txt"_s);
        QVERIFY(!filework::CheckFolder(Native(root + u"/Dati"_s), Places()).refusal.empty());
        // The uninstall takes the installation and leaves the journal where it found it.
        const QByteArray journal = Read(folder + u"/~corvessa-setup/journal.txt"_s);
        // Where the setup refuses because of the journal, the uninstall completes: it goes by the
        // installation's own list and leaves the work folder alone.
        QCOMPARE(filework::Uninstall(Native(folder), TestEntry(u"1.0.0"_s), L"").code,
                 filework::kExitDone);
        // Of the folder only the user's letter and the journal remain, each with its size
        // unchanged.
        QCOMPARE(
            Tree(folder),
            QStringList({u"Archivio"_s, u"Archivio/lettera.txt 7"_s, u"~corvessa-setup"_s,
                         u"~corvessa-setup/journal.txt "_s + QString::number(journal.size())}));
        QCOMPARE(Tree(root + u"/Vittima"_s),
                 QStringList({u"importante.txt 10"_s, u"segreto.txt 7"_s}));
    }

    // A folder holding another program's list, or an installation of the other kind, is not
    // taken; nothing there is removed.
    void foreignLists_data() {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<bool>("allUsers");
        QTest::newRow("another program's list")
            << QByteArray("strumento.exe\r\ndati\\config.ini\r\nleggimi.txt\r\n") << false;
        // The list is well formed and its record matches strumento.exe, nine bytes. Only
        // "kind=user" against a setup for all users stands between that file and its removal.
        QTest::newRow("a list of this format for another kind")
            << QByteArray("format=2\r\nkind=user\r\nversion=1.0.0\r\nslot=1.0.0\r\nfile=" +
                          Sha256("strumento") + " 9 strumento.exe\r\n")
            << true;
        // Here the kinds would not contradict each other, but a list that does not say its kind
        // proves no installation of either one.
        QTest::newRow("a list without its kind")
            << QByteArray("format=2\r\nversion=1.0.0\r\nslot=1.0.0\r\nfile=" + Sha256("strumento") +
                          " 9 strumento.exe\r\n")
            << false;
    }
    void foreignLists() {
        QFETCH(QByteArray, list);
        QFETCH(bool, allUsers);
        const QString folder = root + u"/Strumenti"_s;
        // The rows share the folder and differ in the list, so each one builds it anew.
        QDir(folder).removeRecursively();
        Write(folder + u"/strumento.exe"_s, "strumento");
        Write(folder + u"/dati/config.ini"_s, "config");
        Write(folder + u"/leggimi.txt"_s, "leggimi");
        Write(folder + u"/installed-files.txt"_s, list);
        const QStringList before = Tree(folder);
        auto places = Places();
        places.allUsers = allUsers;
        QVERIFY(!filework::CheckFolder(Native(folder), places).refusal.empty());
        MakePayload(u"payload-strumenti"_s, "s");
        auto entry = TestEntry(u"1.0.0"_s);
        entry.allUsers = allUsers;
        // The row for all users is tried with the folder check and the uninstall alone; no setup
        // for all users is run here.
        if (!allUsers) {
            const auto outcome =
                filework::Install(Native(folder), Native(root + u"/payload-strumenti"_s), entry);
            QCOMPARE(outcome.code, filework::kExitRefused);
            // The whole message is compared, including its closing sentence that nothing was
            // changed, which the comparison of the trees at the end confirms.
            QCOMPARE(FromNative(outcome.message),
                     u"In "_s + QDir::toNativeSeparators(folder) +
                         u" c'è un elenco installed-files.txt che non è di un'installazione di "
                         u"Corvessa per l'utente attuale.\r\nNon è stato modificato nulla."_s);
        }
        QCOMPARE(filework::Uninstall(Native(folder), entry, L"").code, filework::kExitRefused);
        QCOMPARE(Tree(folder), before);
    }

    // The uninstaller aimed at a folder that holds no installation (only another program's
    // uninstall.exe, or an installation whose list is missing or held, and that no entry records)
    // removes nothing.
    void uninstallWithoutInstallation_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("another program") << u"another"_s;
        QTest::newRow("the list missing") << u"missing"_s;
        QTest::newRow("the list held open") << u"held"_s;
    }
    void uninstallWithoutInstallation() {
        QFETCH(QString, what);
        const QString folder = root + u"/Senza"_s;
        QDir(folder).removeRecursively();
        // Only this row never installs; its uninstall.exe is merely a file with the same name as
        // the setup's. The other two start from a complete installation and then lose access to
        // its list.
        if (what == u"another"_s) {
            Write(folder + u"/uninstall.exe"_s, "altro programma");
        } else {
            MakePayload(u"payload-senza"_s, "x");
            QCOMPARE(Install(folder, u"payload-senza"_s, u"1.0.0"_s).code, filework::kExitDone);
        }
        if (what == u"missing"_s) {
            QVERIFY(QFile::remove(folder + u"/installed-files.txt"_s));
            // The installation has just written its entry, after init() ran, and the entry holds a
            // copy of the list. With that copy still there the uninstall would go by it and
            // succeed, as listGoneEntryKeepsIt() shows.
            RegDeleteTreeW(HKEY_CURRENT_USER, kUserEntry);
        }
        const QStringList before = Tree(folder);
        // Declared outside the condition so that the file stays held during the uninstall and can
        // be let go at a chosen moment.
        std::optional<HeldOpen> held;
        if (what == u"held"_s) {
            held.emplace(folder + u"/installed-files.txt"_s);
        }
        const auto outcome = filework::Uninstall(Native(folder), TestEntry(u"1.0.0"_s), L"");
        // The rows may fail for different reasons, so the test asks only that the uninstall does
        // not report success and that it gives a message.
        QVERIFY2(outcome.code != filework::kExitDone, qPrintable(FromNative(outcome.message)));
        QVERIFY(!outcome.message.empty());
        held.reset();
        QCOMPARE(Tree(folder), before);
    }

    // A list that is gone (deleted by the user or a scanner) is not "nothing installed": the entry
    // keeps its copy, and the uninstall removes what it records. That copy proves nothing in
    // another folder the entry is made to name.
    void listGoneEntryKeepsIt() {
        const QString folder = root + u"/Senza elenco"_s;
        MakePayload(u"payload-senza-elenco"_s, "e");
        QCOMPARE(Install(folder, u"payload-senza-elenco"_s, u"1.0.0"_s).code, filework::kExitDone);
        // Eight bytes that no record names; this file has to be all that is left in the folder at
        // the end.
        Write(folder + u"/appunti.txt"_s, "mie note");
        QVERIFY(QFile::remove(folder + u"/installed-files.txt"_s));

        const QString other = root + u"/Altro programma"_s;
        Write(other + u"/uninstall.exe"_s, "altro programma");
        HKEY key = nullptr;
        // Also shows that the installation wrote its entry, since opening a key that is not there
        // fails.
        QCOMPARE(RegOpenKeyExW(HKEY_CURRENT_USER, kUserEntry, 0, KEY_SET_VALUE, &key), 0L);
        const std::wstring otherFolder = Native(other);
        // The size of a registry string is given in bytes and includes the closing zero: a path of
        // 10 characters takes 11 * 2 = 22 bytes.
        const auto setLocation = [&](const std::wstring& location) {
            RegSetValueExW(key, L"InstallLocation", 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(location.c_str()),
                           static_cast<DWORD>((location.size() + 1) * sizeof(wchar_t)));
        };
        setLocation(otherFolder);
        // The entry now names the other folder but still holds the copy of the first one's list.
        // Taking that copy as proof would make the other program's folder an installation of the
        // setup's.
        QVERIFY(!filework::ReadInstallation(otherFolder, L"user"));
        // Puts the true folder back, as the uninstall below has nothing but the entry to learn the
        // list from.
        setLocation(Native(folder));
        RegCloseKey(key);

        const auto outcome = filework::Uninstall(Native(folder), TestEntry(u"1.0.0"_s), L"");
        QCOMPARE(outcome.code, filework::kExitDone);
        QCOMPARE(Tree(folder), QStringList({u"appunti.txt 8"_s}));
        QCOMPARE(Tree(other), QStringList({u"uninstall.exe 15"_s}));
    }

    // Only a file that holds the bytes the setup wrote is removed: one the user changed stays.
    // A read-only file of the setup's goes, as Windows Installer removes one.
    void onlyRecordedBytesGo() {
        const QString folder = root + u"/Contenuto"_s;
        MakePayload(u"payload-contenuto-1"_s, "1");
        MakePayload(u"payload-contenuto-2"_s, "2");
        QCOMPARE(Install(folder, u"payload-contenuto-1"_s, u"1.0.0"_s).code, filework::kExitDone);
        QFile::setPermissions(folder + u"/1.0.0/platforms/qwindows.dll"_s, QFile::ReadOwner);
        // The name stays and the content becomes 20 bytes long, so size and hash no longer match
        // the record.
        Write(folder + u"/1.0.0/corvessa.exe"_s, "cambiato dall'utente");
        const auto outcome = Install(folder, u"payload-contenuto-2"_s, u"2.0.0"_s);
        QCOMPARE(outcome.code, filework::kExitDone);
        // The update removed the read-only plugin and the platforms folder that it left empty, but
        // kept the changed program, and with it the folder 1.0.0.
        QCOMPARE(Tree(folder + u"/1.0.0"_s), QStringList({u"corvessa.exe 20"_s}));
        QFile::setPermissions(folder + u"/2.0.0/corvessa.exe"_s, QFile::ReadOwner);
        QCOMPARE(filework::Uninstall(Native(folder), TestEntry(u"2.0.0"_s), L"").code,
                 filework::kExitDone);
        // The changed file outlasts the uninstall of the later version too, while the read-only
        // program in 2.0.0 is gone.
        QCOMPARE(Tree(folder), QStringList({u"1.0.0"_s, u"1.0.0/corvessa.exe 20"_s}));
    }

    // An older version never replaces a newer one, nor does a job left unfinished make it.
    void newerVersionStays() {
        const QString folder = root + u"/Recente"_s;
        MakePayload(u"payload-recente-1"_s, "1");
        MakePayload(u"payload-recente-2"_s, "2");
        // Compared as text 1.10.0 would come before 1.9.2, since "1" is less than "9"; compared
        // part by part as numbers 10 is greater than 9. These two versions therefore also show
        // which way the comparison goes.
        QCOMPARE(Install(folder, u"payload-recente-2"_s, u"1.10.0"_s).code, filework::kExitDone);
        const QStringList before = Tree(folder);
        const auto outcome = Install(folder, u"payload-recente-1"_s, u"1.9.2"_s);
        QCOMPARE(outcome.code, filework::kExitRefused);
        QVERIFY2(FromNative(outcome.message).contains(u"più recente"_s),
                 qPrintable(FromNative(outcome.message)));
        QCOMPARE(Tree(folder), before);
        QCOMPARE(filework::Uninstall(Native(folder), TestEntry(u"1.10.0"_s), L"").code,
                 filework::kExitDone);
    }

    void versions_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Whether a is newer than b; equal versions give false, so installing the same version
        // again is not treated as a step back.
        QTest::addColumn<bool>("newer");
        QTest::newRow("minor, two digits") << u"1.10.0"_s << u"1.9.2"_s << true;
        QTest::newRow("equal") << u"1.0.0"_s << u"1.0.0"_s << false;
        QTest::newRow("older") << u"0.9.0"_s << u"1.0.0"_s << false;
        // The first three parts are equal, and the extra part decides.
        QTest::newRow("a part more") << u"1.0.0.1"_s << u"1.0.0"_s << true;
        // An empty version is older than a real one and so never blocks an installation.
        QTest::newRow("nothing installed") << QString() << u"1.0.0"_s << false;
    }
    void versions() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, newer);
        QCOMPARE(filework::IsNewer(Native(a), Native(b)), newer);
    }

    // An installation of one kind is not taken by a setup of the other, nor removed by it.
    void theListTellsTheKind() {
        const QString folder = root + u"/Per me"_s;
        MakePayload(u"payload-per-me"_s, "m");
        QCOMPARE(Install(folder, u"payload-per-me"_s, u"1.0.0"_s).code, filework::kExitDone);
        auto places = Places();
        places.allUsers = true;
        const auto check = filework::CheckFolder(Native(folder), places);
        QVERIFY2(FromNative(check.refusal).contains(u"solo per l'utente attuale"_s),
                 qPrintable(FromNative(check.refusal)));
        // The same folder is accepted for the current user's kind, so the refusal above comes from
        // the kind and from nothing else in the folder.
        QVERIFY(filework::CheckFolder(Native(folder), Places()).refusal.empty());
        QCOMPARE(filework::Uninstall(Native(folder), TestEntry(u"1.0.0"_s), L"").code,
                 filework::kExitDone);
    }

    // A file held open stops an update and an uninstall before anything changes; once free, both
    // complete.
    void heldFileStopsTheJob() {
        const std::wstring folder = Native(root + u"/Installata"_s);
        MakePayload(u"payload-1"_s, "1");
        MakePayload(u"payload-2"_s, "2");
        auto outcome =
            filework::Install(folder, Native(root + u"/payload-1"_s), TestEntry(u"1.0.0"_s));
        QCOMPARE(outcome.code, filework::kExitDone);
        const QString dll = root + u"/Installata/1.0.0/platforms/qwindows.dll"_s;
        QVERIFY(QFile::exists(dll));
        {
            // The braces limit how long the file is held: the destructor closes it before the
            // second round below.
            const HeldOpen held(dll);
            // The held file belongs to the old version, which the update would have to remove. The
            // job has to notice this before it copies the new version in.
            outcome =
                filework::Install(folder, Native(root + u"/payload-2"_s), TestEntry(u"2.0.0"_s));
            QCOMPARE(outcome.code, filework::kExitHeld);
            QVERIFY2(FromNative(outcome.message).contains(QDir::toNativeSeparators(dll)),
                     qPrintable(FromNative(outcome.message)));
            // Neither a folder 2.0.0 nor a visible work folder is left behind. entryList() sorts
            // by name, so the order is fixed.
            QCOMPARE(
                QDir(root + u"/Installata"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                QStringList({u"1.0.0"_s, u"installed-files.txt"_s, u"uninstall.exe"_s}));
            outcome = filework::Uninstall(folder, TestEntry(u"1.0.0"_s), L"");
            QCOMPARE(outcome.code, filework::kExitHeld);
            // These two files are not held and could have been deleted; that they are still there
            // shows that the uninstall stopped before its first removal.
            QVERIFY(QFile::exists(root + u"/Installata/installed-files.txt"_s));
            QVERIFY(QFile::exists(root + u"/Installata/1.0.0/corvessa.exe"_s));
        }
        // Repeats the very update that was stopped, which shows that the failed attempts left
        // nothing in its way.
        outcome = filework::Install(folder, Native(root + u"/payload-2"_s), TestEntry(u"2.0.0"_s));
        QCOMPARE(outcome.code, filework::kExitDone);
        QCOMPARE(QDir(root + u"/Installata"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList({u"2.0.0"_s, u"installed-files.txt"_s, u"uninstall.exe"_s}));
        outcome = filework::Uninstall(folder, TestEntry(u"2.0.0"_s), L"");
        QCOMPARE(outcome.code, filework::kExitDone);
        // With no file of the user's inside, the installation folder itself goes as well.
        QVERIFY(!QFileInfo::exists(root + u"/Installata"_s));
    }
};

// Runs the test class without creating an application object; the slots work on files, the
// registry and strings and need no event loop.
QTEST_APPLESS_MAIN(TestFileWork)
#include "tst_filework.moc"
