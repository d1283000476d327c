// The About window through its real widgets, opened from the main window's menu.
#include "about/frmabout.h"
#include "main_window/form1.h"
#include "support/menus.h"
#include "support/scopedenvironment.h"
#include "support/windowchecks.h"
#include "support/windowtest.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

// Opens the About window from the main window's menu and checks its look, its keyboard handling
// and its System Info button on the real widgets. The WindowTest fixture supplies the main window
// and the recorded message boxes, and each test gets its About window through open(). A slot whose
// name ends in _data builds the rows that the slot of the same name then runs through, one run a
// row. The System Info test has two versions: on Windows the tool is named by a registry value,
// elsewhere it is looked for on PATH.
class tst_About : public WindowTest {
    Q_OBJECT
  private Q_SLOTS:
    void design();
    void layout_data();
    void layout();
    void okStaysTheDefaultWhileInactive();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();
    void enterOnSystemInfoPressesIt();
    void showingAgainDoesNotReload();
    void isModeless();
    void systemInfo_data();
    void systemInfo();

  private:
    frmAbout* open();
};

// Takes object names, not captions. The result is null when the menu choice failed or the window
// is not a frmAbout, so callers check it before going on.
frmAbout* tst_About::open() {
    return qobject_cast<frmAbout*>(OpenFromMenu(main(), "x", "informazioni", u"frmAbout"_s));
}

void tst_About::design() {
    frmAbout* about = open();
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), u"Informazioni su Corvessa"_s);
    QCOMPARE(child<QLabel>(about, "lblTitle")->text(), u"Corvessa"_s);
    QCOMPARE(child<QLabel>(about, "Label3")->text(), u"Versione 1.0"_s);
    QCOMPARE(child<QLabel>(about, "Label2")->palette().color(QPalette::WindowText),
             QColor(Qt::blue));
    // Only the ending is compared here. The lblDescription row in layout_data holds the whole
    // text, so a change of its last word has to be made in both places.
    QVERIFY(child<QLabel>(about, "lblDescription")->text().endsWith(u"trarttrice"_s));
    QVERIFY(!child<QLabel>(about, "picIcon")->pixmap().isNull());
    QCOMPARE(child<QLabel>(about, "picIcon")->pixmap().size(), QSize(32, 32));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdOK"_s);
    QVERIFY(child<QPushButton>(about, "cmdOK")->isDefault());
    // A tool window: no task-bar entry, no minimize or maximize; it still keeps the program
    // running while it is open.
    QCOMPARE(about->windowType(), Qt::Tool);
    QVERIFY(!(about->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(about->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(about->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    QCOMPARE(ClippedControls(about), QStringList());
    // Joined into one text so that a failure prints the captions concerned with their
    // measurements, not just a difference in list length.
    QCOMPARE(CaptionsNotDrawnBold(about).join(u"; "_s), QString());
    QCOMPARE(CaptionsNotAtTopLeft(about).join(u"; "_s), QString());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdSysInfo"_s);
}

// Each row is run with a fresh main window and a newly opened About window, so no row depends on
// what another did.
void tst_About::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");    // as designed; a line's start and offset to its end
    QTest::addColumn<QString>("font");   // as designed
    QTest::addColumn<QString>("drawn");  // as the metric-compatible face draws it at 96 DPI
    QTest::addColumn<QColor>("colour");  // of the text, or of a line
    const QColor black(0, 0, 0);
    const QColor standard = QApplication::palette().color(QPalette::WindowText);
    const auto row = [](const char* name, const QString& caption, QRect twips, const char* font,
                        QColor colour, const char* drawn = nullptr) {
        // The values go in by the order of the addColumn calls, which is not that of the
        // parameters: drawn comes before colour. Without a drawn font of its own, a row expects
        // the designed one.
        QTest::newRow(name) << QString::fromLatin1(name) << caption << twips
                            << QString::fromLatin1(font)
                            << QString::fromLatin1(drawn ? drawn : font) << colour;
    };
    // clang-format off
    row("picIcon",        QString(),                                              {240, 240, 480, 480},  "8.25",      standard);
    // At 96 DPI a pixel is 15 twips, so this label is expected at 72, 16 with a size of 267 by 23
    // pixels.
    row("lblTitle",       u"Corvessa"_s,                                          {1080, 240, 4005, 345},  "8.25 bold", black);
    row("Label3",         u"Versione 1.0"_s,                                      {1080, 600, 3615, 255},  "8.25",      standard);
    // Seven lines of the metric-compatible face need a little more room than the design's six.
    row("lblDescription", u"Programma che permette di calcolare i cavalli di un trattore, conoscendo "
                          u"alcune informazioni come: cilindrata, giri/min a cui sviluppa la massima "
                          u"potenza, tipo di alimentazione, valvole per cilindro. C'è inoltre la "
                          u"possibilità di calcolare il rapporto Peso/Potenza, parametro molto "
                          u"importante nella valutazione della trarttrice"_s,   {1050, 960, 4125, 1170},  "8.25",      black, "7.75");
    row("Label2",         u"Ideato e programmato da Morvakel"_s,                  {1080, 2280, 4455, 255},  "8.25 bold", QColor(0, 0, 255));
    // At 96 DPI the grey line starts at 6, 179 and ends at x = 377 (5654 twips, rounded), both
    // ends included: 372 by 1 pixels. The white one starts at 7, 180, directly below it, and is
    // 371 by 2.
    row("Line1_1",        QString(),                                              {90, 2685, 5564, 0},  "8.25",      QColor(0x80, 0x80, 0x80));
    row("Line1_0",        QString(),                                              {105, 2700, 5549, 0},  "8.25",      QColor(0xFF, 0xFF, 0xFF));
    // A little wider than the design's face too.
    row("lblDisclaimer",  u"Supportato dai seguenti Sistemi Operativi:"_s,        {120, 2880, 3030, 300},  "8.25",      black, "7.75");
    row("Label1",         u"Windows (95, 98, ME, NT, 2000, XP, Server 2003)"_s,   {120, 3240, 3735, 255},  "8.25",      standard);
    // The colour given for the two buttons is not compared; layout checks it for labels and lines
    // only.
    row("cmdOK",          u"OK"_s,                                                {4245, 2865, 1260, 345},  "8.25",      standard);
    row("cmdSysInfo",     u"&System Info..."_s,                                   {4260, 3315, 1245, 345},  "8.25",      standard);
    // clang-format on
}

void tst_About::layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, font);
    QFETCH(QString, drawn);
    QFETCH(QColor, colour);
    frmAbout* about = open();
    QVERIFY(about);
    // The designed size is that of the area inside the window frame: 381 by 255 pixels at 96 DPI.
    QCOMPARE(child<QWidget>(about, "client")->size(),
             DesignedPixels(about, QRect(0, 0, 5715, 3825)).size());
    // The temporary byte array lives until the end of this statement, long enough for child to
    // look the name up. A name that is not found ends the whole run through qFatal.
    auto* control = child<QWidget>(about, name.toLatin1().constData());
    // The etched separator: a grey line one pixel wide over a white one two pixels wide.
    const int lineWidth = name == u"Line1_1"_s ? 1 : name == u"Line1_0"_s ? 2 : 0;
    QCOMPARE(control->geometry(), DesignedPixels(control, twips, lineWidth));
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const auto* label = qobject_cast<const QLabel*>(control);
    // A line is neither a button nor a label, so its caption counts as empty, as its row says.
    QCOMPARE(button ? button->text() : label ? label->text() : QString(), caption);
    if (MeasuredAsInTheTables(control)) {
        QCOMPARE(DrawnFont(control), drawn);
    }
    // Unlike the exact comparison above, this applies with any face and DPI: it accepts a caption
    // shrunk below the designed size, such as 7.75 for 8.25, but not a larger one or another
    // weight.
    QCOMPARE(CaptionProblem(control, font), QString());
    if (!button) {
        const bool line = !label;
        // A line has no text whose colour could be read from the palette, so its first drawn pixel
        // is taken.
        QCOMPARE(line ? control->grab().toImage().pixelColor(0, 0)
                      : control->palette().color(QPalette::WindowText),
                 colour);
    }
}

// While another window has the focus, OK is still the button Enter presses, and is drawn so.
void tst_About::okStaysTheDefaultWhileInactive() {
    frmAbout* about = open();
    QVERIFY(about);
    auto* ok = child<QPushButton>(about, "cmdOK");
    auto* sysInfo = child<QPushButton>(about, "cmdSysInfo");
    main()->activateWindow();
    // Activation is only a request to the window system; the default marks mean nothing here until
    // the main window really is the active one.
    QVERIFY(QTest::qWaitForWindowActive(main(), Promptly()));
    QVERIFY(ok->isDefault());
    QVERIFY(!sysInfo->isDefault());
    // Back in the window, Tab takes the default mark along to System Info, as Windows does; out of
    // it again, the mark is OK's.
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about, Promptly()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QVERIFY(sysInfo->isDefault());
    main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main(), Promptly()));
    // Both are compared together because the mark has to leave System Info as well as return to
    // OK.
    QCOMPARE(std::pair(ok->isDefault(), sysInfo->isDefault()), std::pair(true, false));
}

void tst_About::closesFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void tst_About::closesFromTheKeyboard() {
    QFETCH(int, key);
    // The window may be destroyed on closing. A QPointer turns null then, which is what the wait
    // below looks for; a plain pointer would dangle.
    QPointer<frmAbout> about = open();
    QVERIFY(about);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY_WITH_TIMEOUT(!about, Promptly());
    QCOMPARE(OpenWindows(), QStringList{u"Form1"_s});
    QVERIFY(boxes().seen().isEmpty());
}

// The message box is the sign that System Info was pressed, so this test needs a machine where no
// system information tool starts. Had Enter gone to OK, the window would have closed.
void tst_About::enterOnSystemInfoPressesIt() {
    QPointer<frmAbout> about = open();
    QVERIFY(about);
    auto* sysInfo = child<QPushButton>(about, "cmdSysInfo");
    sysInfo->setFocus();
    QTest::keyClick(sysInfo, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(boxes().seen().size(), 1, Promptly());
    QVERIFY(about && about->isVisible());
}

void tst_About::showingAgainDoesNotReload() {
    frmAbout* about = open();
    QVERIFY(about);
    // The altered title serves as a mark: a window loaded afresh would not carry it.
    about->setWindowTitle(u"changed"_s);
    // About has to lose the activation first. Otherwise it would still be shown and active, and
    // the wait in OpenFromMenu could succeed whatever the menu choice did.
    main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main(), Promptly()));
    QCOMPARE(open(), about);
    QCOMPARE(about->windowTitle(), u"changed"_s);
}

void tst_About::isModeless() {
    QVERIFY(open());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main(), Promptly()));
    TypeInto(child<QLineEdit>(main(), "Text3"), u"3500"_s);
    TypeInto(child<QLineEdit>(main(), "Text4"), u"72"_s);
    QTest::mouseClick(child<QPushButton>(main(), "Command3"), Qt::LeftButton);
    // 3500 / 72 to 15 significant digits. The main window takes the input and calculates while
    // About stays open.
    QCOMPARE(child<QLabel>(main(), "Label9")->text(), u"48.6111111111111"_s);
    QCOMPARE(OpenWindows(), (QStringList{u"Form1"_s, u"frmAbout"_s}));
}

#ifdef Q_OS_WIN
void tst_About::systemInfo_data() {
    QTest::addColumn<QString>("value");  // the registry's PATH value: "tool" for the stand-in
    QTest::addColumn<bool>("starts");
    QTest::newRow("tool named in the registry") << u"tool"_s << true;
    // A file of this name does lie in the current folder during the test, so the message cannot be
    // due to a missing program.
    QTest::newRow("relative path refused") << u"standin.exe"_s << false;
    QTest::newRow("no program where it says") << u"C:\\Corvessa\\manca\\msinfo32.exe"_s << false;
    QTest::newRow("no value") << QString() << false;
}

void tst_About::systemInfo() {
    QFETCH(QString, value);
    QFETCH(bool, starts);

    // The stand-in leaves "<its path>.ran" behind; a copy of it in a folder of this test's own,
    // which is also the current folder, where a relative path would find it.
    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    QString standIn = qEnvironmentVariable("CORVESSA_STANDIN");
    if (standIn.startsWith(u'/')) {
        standIn.prepend(u"Z:"_s);  // wine's drive for the Unix root
    }
    const QString tool = QDir(sandbox.path()).filePath(u"standin.exe"_s);
    QVERIFY(QFile::copy(standIn, tool));
    // Declared after the sandbox, so it is undone first: the process has left the folder by the
    // time the folder is deleted.
    const ScopedCurrentFolder inSandbox(sandbox.path());

    QSettings registry(u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Shared Tools\\MSINFO"_s,
                       QSettings::NativeFormat);
    if (value.isEmpty()) {
        // Needed besides the removal at the end, which a row that fails a check returns too early
        // to reach.
        registry.remove(u"PATH"_s);
    } else {
        registry.setValue(u"PATH"_s, value == u"tool"_s ? QDir::toNativeSeparators(tool) : value);
    }
    // Writes the change out before the button is clicked, so that the program finds this row's
    // value.
    registry.sync();

    QPointer<frmAbout> about = open();
    QVERIFY(about);
    QTest::mouseClick(child<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    if (starts) {
        // A process has to start and write its mark here, which Promptly() is not meant to cover.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tool + u".ran"_s), 10000);
        QVERIFY(boxes().seen().isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes().texts(),
            QStringList{u"Le informazioni sul sistema non sono disponibili in questa fase"_s},
            Promptly());
        // Refused before anything was started.
        QVERIFY(!QFile::exists(tool + u".ran"_s));
    }
    QVERIFY(about && about->isVisible());
    registry.remove(u"PATH"_s);
}

#else
void tst_About::systemInfo_data() {
    QTest::addColumn<QString>("folder");   // the only folder on PATH
    QTest::addColumn<QByteArray>("tool");  // the content of its "hardinfo", or none
    QTest::addColumn<bool>("starts");

    // The script leaves its mark beside itself, under the path it was started with. It gets by
    // with the shell's built-in echo, since PATH holds nothing but the tool's folder.
    const QByteArray standIn = "#!/bin/sh\necho ran > \"$0.ran\"\n";
    QTest::newRow("tool found and started") << u"bin"_s << standIn << true;
    // The mark is expected under exactly this folder name, so it appears only if the name is used
    // whole, with its spaces, quotes and semicolon.
    QTest::newRow("shell characters in its path are part of the name")
        << u"bin; touch pwned1 $(touch pwned2) `touch pwned3` 'q\""_s << standIn << true;
    QTest::newRow("no tool") << u"bin"_s << QByteArray() << false;
    // This file is executable but has no format the system can run: the tool is found, and
    // starting it fails.
    QTest::newRow("tool that cannot start") << u"bin"_s << QByteArray("not a program\n") << false;
}

void tst_About::systemInfo() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, tool);
    QFETCH(bool, starts);

    QTemporaryDir sandbox;
    QVERIFY(sandbox.isValid());
    const QDir root(sandbox.path());
    QVERIFY(root.mkpath(folder));
    const QString toolPath = root.filePath(folder + u"/hardinfo"_s);
    // Empty content stands for no tool at all: the folder exists, but no file is made in it.
    if (!tool.isEmpty()) {
        QFile file(toolPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(tool);
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    // Replaces PATH instead of adding to it, so a hardinfo installed on the machine cannot be
    // found in place of this one. It has to be set before the button is clicked.
    const ScopedVariable path("PATH", QFile::encodeName(root.filePath(folder)));
    const ScopedCurrentFolder inSandbox(root.path());

    QPointer<frmAbout> about = open();
    QVERIFY(about);
    QTest::mouseClick(child<QPushButton>(about, "cmdSysInfo"), Qt::LeftButton);
    if (starts) {
        QTRY_VERIFY(QFile::exists(toolPath + u".ran"_s));
        QVERIFY(boxes().seen().isEmpty());
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(
            boxes().texts(),
            QStringList{u"Le informazioni sul sistema non sono disponibili in questa fase"_s},
            Promptly());
        QCOMPARE(boxes().seen().first().title, u"Corvessa"_s);
    }
    QVERIFY(about && about->isVisible());
    // Nothing but the tool ran: no file other than the tool and its mark was made.
    QStringList made;
    // Lists the sandbox's top level, which is also the current folder. The tool and its mark lie
    // one level down, so the row's folder is the one entry expected.
    for (const QString& entry : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        made << entry;
    }
    QCOMPARE(made, QStringList{folder.section(u'/', 0, 0)});
}

#endif

// Supplies a main function that creates the QApplication and runs the slots. The moc output is
// included below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_About)
#include "tst_about.moc"
