// The About window through its real widgets, opened from the main window's menu.
#include "about/frmabout.h"
#include "main_window/form1.h"
#include "support/menus.h"
#include "support/session.h"
#include "support/windows.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_About : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { IgnoreOffscreenPlatformNotices(); }
    void init();
    void cleanup();

    void design();
    void closesFromTheKeyboard_data();
    void closesFromTheKeyboard();
    void enterOnSystemInfoPressesIt();
    void showingAgainDoesNotReload();
    void isModeless();
    void systemInfo_data();
    void systemInfo();

  private:
    frmAbout* open();

    WindowSession session_;
    Form1* main_ = nullptr;
    const MessageBoxes* boxes_ = nullptr;
};

void tst_About::init() {
    QVERIFY(session_.start());
    main_ = session_.main();
    boxes_ = &session_.boxes();
}

void tst_About::cleanup() {
    const QString problems = session_.finish();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

frmAbout* tst_About::open() {
    if (!ChooseMenuItem(main_, "x", "informazioni")) {
        return nullptr;
    }
    auto* about = qobject_cast<frmAbout*>(QApplication::activeWindow());
    if (!about) {
        QTest::qWait(50);
        about = qobject_cast<frmAbout*>(QApplication::activeWindow());
    }
    return about;
}

void tst_About::design() {
    frmAbout* about = open();
    QVERIFY(about);
    QCOMPARE(about->windowTitle(), u"Informazioni su Corvessa"_s);
    QCOMPARE(about->findChild<QLabel*>(u"lblTitle"_s)->text(), u"Corvessa"_s);
    QCOMPARE(about->findChild<QLabel*>(u"Label3"_s)->text(), u"Versione 1.0"_s);
    QCOMPARE(about->findChild<QLabel*>(u"Label2"_s)->palette().color(QPalette::WindowText),
             QColor(Qt::blue));
    QVERIFY(about->findChild<QLabel*>(u"lblDescription"_s)->text().endsWith(u"trarttrice"_s));
    QVERIFY(!about->findChild<QLabel*>(u"picIcon"_s)->pixmap().isNull());
    QCOMPARE(about->findChild<QLabel*>(u"picIcon"_s)->pixmap().size(), QSize(32, 32));
    QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdOK"_s);
    QVERIFY(about->findChild<QPushButton*>(u"cmdOK"_s)->isDefault());
    // A tool window: no task-bar entry, no minimize or maximize; it still keeps the program
    // running while it is open.
    QCOMPARE(about->windowType(), Qt::Tool);
    QVERIFY(!(about->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QVERIFY(about->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(about->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    QCOMPARE(ClippedControls(about), QStringList());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), u"cmdSysInfo"_s);
}

void tst_About::closesFromTheKeyboard_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void tst_About::closesFromTheKeyboard() {
    QFETCH(int, key);
    QPointer<frmAbout> about = open();
    QVERIFY(about);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QTRY_VERIFY(!about);
    QCOMPARE(OpenWindows(), QStringList{u"Form1"_s});
    QVERIFY(boxes_->seen().isEmpty());
}

void tst_About::enterOnSystemInfoPressesIt() {
    QPointer<frmAbout> about = open();
    QVERIFY(about);
    auto* sysInfo = about->findChild<QPushButton*>(u"cmdSysInfo"_s);
    sysInfo->setFocus();
    QTest::keyClick(sysInfo, Qt::Key_Return);
    QTRY_COMPARE(boxes_->seen().size(), 1);
    QVERIFY(about && about->isVisible());
}

void tst_About::showingAgainDoesNotReload() {
    frmAbout* about = open();
    QVERIFY(about);
    about->setWindowTitle(u"changed"_s);
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_));
    QCOMPARE(open(), about);
    QCOMPARE(about->windowTitle(), u"changed"_s);
}

void tst_About::isModeless() {
    QVERIFY(open());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_));
    TypeInto(main_->findChild<QLineEdit*>(u"Text3"_s), u"3500"_s);
    TypeInto(main_->findChild<QLineEdit*>(u"Text4"_s), u"72"_s);
    QTest::mouseClick(main_->findChild<QPushButton*>(u"Command3"_s), Qt::LeftButton);
    QCOMPARE(main_->findChild<QLabel*>(u"Label9"_s)->text(), u"48.6111111111111"_s);
    QCOMPARE(OpenWindows(), (QStringList{u"Form1"_s, u"frmAbout"_s}));
}

void tst_About::systemInfo_data() {
    QTest::addColumn<QString>("folder");   // the only folder on PATH
    QTest::addColumn<QByteArray>("tool");  // the content of its "hardinfo", or none
    QTest::addColumn<bool>("starts");

    const QByteArray standIn = "#!/bin/sh\necho ran > \"$0.ran\"\n";
    QTest::newRow("tool found and started") << u"bin"_s << standIn << true;
    QTest::newRow("shell characters in its path are part of the name")
        << u"bin; touch pwned1 $(touch pwned2) `touch pwned3` 'q\""_s << standIn << true;
    QTest::newRow("no tool") << u"bin"_s << QByteArray() << false;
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
    if (!tool.isEmpty()) {
        QFile file(toolPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(tool);
        file.close();
        QVERIFY(file.setPermissions(file.permissions() | QFileDevice::ExeOwner));
    }
    const QByteArray savedPath = qgetenv("PATH");
    const QString savedFolder = QDir::currentPath();
    qputenv("PATH", QFile::encodeName(root.filePath(folder)));
    QDir::setCurrent(root.path());

    QPointer<frmAbout> about = open();
    QVERIFY(about);
    QTest::mouseClick(about->findChild<QPushButton*>(u"cmdSysInfo"_s), Qt::LeftButton);
    if (starts) {
        QTRY_VERIFY(QFile::exists(toolPath + u".ran"_s));
        QVERIFY(boxes_->seen().isEmpty());
    } else {
        QTRY_COMPARE(
            boxes_->texts(),
            QStringList{u"Le informazioni sul sistema non sono disponibili in questa fase"_s});
        QCOMPARE(boxes_->seen().first().title, u"Corvessa"_s);
    }
    QTest::qWait(100);
    QVERIFY(about && about->isVisible());
    // Nothing but the tool ran: no file other than the tool and its mark was made.
    QStringList made;
    for (const QString& entry : root.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        made << entry;
    }
    QCOMPARE(made, QStringList{folder.section(u'/', 0, 0)});

    qputenv("PATH", savedPath);
    QDir::setCurrent(savedFolder);
}

QTEST_MAIN(tst_About)
#include "tst_about.moc"
