// A window closed while its own message box is up, as an accessibility client can do it at any
// time: the box and the handler that showed it end normally, and the window closes afterwards.
#include "about/frmabout.h"
#include "converters/converterform.h"
#include "main_window/form1.h"
#include "support/menus.h"
#include "support/scopedenvironment.h"
#include "support/windowchecks.h"
#include "support/windowtest.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#ifdef CORVESSA_TEST_XCB
#include <xcb/xcb.h>
#endif

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

// Presses a button or a menu item through the accessibility interface, as a screen reader does.
void PressAccessibly(QObject* target, const QString& itemText = {}) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(target);
    QVERIFY(accessible);
    if (!itemText.isEmpty()) {
        QAccessibleInterface* item = nullptr;
        for (int i = 0; i < accessible->childCount() && !item; ++i) {
            if (accessible->child(i)->text(QAccessible::Name) == itemText) {
                item = accessible->child(i);
            }
        }
        QVERIFY2(item, qPrintable(itemText));
        accessible = item;
    }
    QVERIFY(accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace

class tst_Closing : public WindowTest {
    Q_OBJECT
  private Q_SLOTS:
    void closedUnderItsMessageBox_data();
    void closedUnderItsMessageBox();
    void destroyedByAnotherClientUnderItsMessageBox();
    void destroyNoticeGoesOnToQt();
};

void tst_Closing::closedUnderItsMessageBox_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("opener");  // the button that shows the message
    QTest::addColumn<QString>("closer");  // the button or menu item pressed meanwhile
    QTest::addColumn<QStringList>("messages");
    const QStringList empty{u"Inserire la cilindrata"_s, u"Inserire il regime"_s};
    QTest::newRow("Form1, Esci") << u"Form1"_s << u"Command1"_s << u"Command5"_s << empty;
    QTest::newRow("Form1, File Esci") << u"Form1"_s << u"Command1"_s << u"Esci"_s << empty;
    QTest::newRow("Form2, Esci") << u"Form2"_s << u"Command3"_s << u"Command1"_s
                                 << QStringList{u"Inserisci i CV"_s};
    QTest::newRow("Form3, Esci") << u"Form3"_s << u"Command3"_s << u"Command1"_s
                                 << QStringList{u"Inserisci i Kw"_s};
    QTest::newRow("frmAbout, OK")
        << u"frmAbout"_s << u"cmdSysInfo"_s << u"cmdOK"_s
        << QStringList{u"Le informazioni sul sistema non sono disponibili in questa fase"_s};
}

void tst_Closing::closedUnderItsMessageBox() {
    QFETCH(QString, window);
    QFETCH(QString, opener);
    QFETCH(QString, closer);
    QFETCH(QStringList, messages);

    const ScopedVariable path("PATH", "");  // no system information tool
    QWidget* shown = main();
    if (window == u"Form2"_s || window == u"Form3"_s) {
        shown = ShowConverter(window == u"Form2"_s ? ConverterKind::CvToKw : ConverterKind::KwToCv);
    } else if (window == u"frmAbout"_s) {
        shown = ShowAbout();
    }
    QVERIFY(QTest::qWaitForWindowActive(shown, Promptly()));
    QPointer<QWidget> target = shown;

    bool closedWhileShown = false;
    boxes().whileNextShown([&](QMessageBox*) {
        if (closer == u"Esci"_s) {
            PressAccessibly(child<QMenu>(target, "file"), u"Esci"_s);
        } else {
            PressAccessibly(child<QPushButton>(target, closer.toLatin1().constData()));
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closedWhileShown = !target;
    });
    QTest::mouseClick(child<QPushButton>(shown, opener.toLatin1().constData()), Qt::LeftButton);

    QVERIFY(!closedWhileShown);
    QCOMPARE(boxes().texts(), messages);
    // The handler ended normally: the main window's calculation wrote its result.
    if (window == u"Form1"_s) {
        QVERIFY(target);
        QCOMPARE(child<QLabel>(target, "Label4")->text(), u"0"_s);
    }
    WAIT_UNTIL(!target, "the window to close");
    QCOMPARE(OpenWindows().contains(window), false);
}

void tst_Closing::destroyedByAnotherClientUnderItsMessageBox() {
#ifdef CORVESSA_TEST_XCB
    if (QGuiApplication::platformName() != u"xcb"_s) {
        QSKIP("another X11 client destroys the window: run on an X server");
    }
    // Sees the window system tell that the window is gone.
    class DestroyNotices final : public QAbstractNativeEventFilter {
      public:
        explicit DestroyNotices(xcb_window_t window) : window_(window) {}
        bool seen = false;
        bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
            const auto* event = static_cast<const xcb_generic_event_t*>(message);
            seen = seen ||
                   ((event->response_type & ~0x80) == XCB_DESTROY_NOTIFY &&
                    reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window == window_);
            return false;
        }

      private:
        xcb_window_t window_;
    };

    QPointer<QWidget> converter =
        ShowConverter(ConverterKind::CvToKw);  // another window, which stays open
    QVERIFY(QTest::qWaitForWindowExposed(converter));
    main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main(), Promptly()));
    QPointer<QWidget> target = main();
    DestroyNotices notices(xcb_window_t(main()->winId()));
    QCoreApplication::instance()->installNativeEventFilter(&notices);
    boxes().whileNextShown([&](QMessageBox*) {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        // Checked: the request is done when the check returns.
        free(xcb_request_check(other,
                               xcb_destroy_window_checked(other, xcb_window_t(target->winId()))));
        xcb_disconnect(other);
        WAIT_UNTIL(notices.seen, "the X server's notice that the window was destroyed");
        QVERIFY(target);  // the handler that showed the box still runs
    });
    QTest::mouseClick(child<QPushButton>(main(), "Command1"), Qt::LeftButton);
    QCoreApplication::instance()->removeNativeEventFilter(&notices);
    // Closed like the close box closes it, once the box is answered; the converter stays.
    WAIT_UNTIL(!target, "the window another client destroyed to close");
    QCOMPARE(OpenWindows(), QStringList{u"Form2"_s});
    QVERIFY(converter);
#else
    QSKIP("built without X11");
#endif
}

// The program closes a window whose native window went, and leaves the notice to Qt's own handling
// and to any other filter.
void tst_Closing::destroyNoticeGoesOnToQt() {
#ifdef CORVESSA_TEST_XCB
    if (QGuiApplication::platformName() != u"xcb"_s) {
        QSKIP("X11's notices: run on an X server");
    }
    QPointer<QWidget> converter = ShowConverter(ConverterKind::CvToKw);
    QVERIFY(QTest::qWaitForWindowExposed(converter));
    xcb_destroy_notify_event_t notice{};
    notice.response_type = XCB_DESTROY_NOTIFY;
    notice.event = notice.window = xcb_window_t(converter->winId());
    qintptr result = 0;
    QVERIFY2(!QAbstractEventDispatcher::instance()->filterNativeEvent("xcb_generic_event_t",
                                                                      &notice, &result),
             "the notice was taken from Qt");
    WAIT_UNTIL(!converter, "the converter whose native window went to close");
#else
    QSKIP("built without X11");
#endif
}

QTEST_MAIN(tst_Closing)
#include "tst_closing.moc"
