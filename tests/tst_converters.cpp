// The CV-to-kW and kW-to-CV windows through their real widgets, opened from the main window's menu.
#include "converters/converterform.h"
#include "main_window/form1.h"
#include "runtime/formlayout.h"
#include "support/menus.h"
#include "support/session.h"
#include "support/windows.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_Converters : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() { IgnoreOffscreenPlatformNotices(); }
    void init();
    void cleanup();

    void design_data();
    void design();
    void convert_data();
    void convert();
    void emptyInputKeepsResult_data();
    void emptyInputKeepsResult();
    void focusOrder_data();
    void focusOrder();
    void clear_data();
    void clear();
    void showingAgainKeepsTheWindow();
    void closedIsDestroyed_data();
    void closedIsDestroyed();

  private:
    // Opens a converter from the main window's menu, as a user does.
    ConverterForm* open(const QString& form);

    WindowSession session_;
    Form1* main_ = nullptr;
    const MessageBoxes* boxes_ = nullptr;
};

namespace {

const QLocale kC = QLocale::c();

template <typename T>
T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QLatin1StringView(name));
}

void AddFormColumn() {
    QTest::addColumn<QString>("form");
    QTest::newRow("Form2") << u"Form2"_s;
    QTest::newRow("Form3") << u"Form3"_s;
}

}  // namespace

void tst_Converters::init() {
    QVERIFY(session_.start());
    main_ = session_.main();
    boxes_ = &session_.boxes();
}

void tst_Converters::cleanup() {
    QLocale::setDefault(kC);
    const QString problems = session_.finish();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

ConverterForm* tst_Converters::open(const QString& form) {
    const bool toKw = form == u"Form2"_s;
    if (!ChooseMenuItem(main_, "convertitore", toKw ? "cvkw" : "kwcv")) {
        return nullptr;
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == form && window->isVisible()) {
            auto* converter = qobject_cast<ConverterForm*>(window);
            return QTest::qWaitForWindowActive(converter) ? converter : nullptr;
        }
    }
    return nullptr;
}

void tst_Converters::design_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("clientTwips");
    QTest::addColumn<QString>("inputLabel");
    QTest::addColumn<QString>("outputLabel");
    QTest::addColumn<QString>("initialFocus");
    QTest::newRow("Form2") << u"Form2"_s << u"Convertitore CV - Kw"_s << QSize(3855, 2070)
                           << u"Inserire CV"_s << u"I Kw sono"_s << u"Text1"_s;
    QTest::newRow("Form3") << u"Form3"_s << u"Convertitore Kw - CV"_s << QSize(3855, 2085)
                           << u"Inserire Kw"_s << u"I CV sono"_s << u"Command3"_s;
}

void tst_Converters::design() {
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QSize, clientTwips);
    QFETCH(QString, inputLabel);
    QFETCH(QString, outputLabel);
    QFETCH(QString, initialFocus);
    ConverterForm* window = open(form);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    QVERIFY(!(window->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(window->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    const qreal dpi = window->screen()->logicalDotsPerInchY();
    QCOMPARE(window->size(), QSize(TwipsToPixels(clientTwips.width(), dpi),
                                   TwipsToPixels(clientTwips.height(), dpi)));
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(Child<QLabel>(window, "Label1")->text(), inputLabel);
    QCOMPARE(Child<QLabel>(window, "Label2")->text(), outputLabel);
    QCOMPARE(Child<QLineEdit>(window, "Text1")->accessibleName(), inputLabel);
    QCOMPARE(QApplication::focusWidget()->objectName(), initialFocus);
    // The buttons keep the window's default font; none is a default button.
    for (auto* button : window->findChildren<QPushButton*>()) {
        QVERIFY(!button->font().bold());
        QVERIFY(!button->isDefault() && !button->autoDefault());
    }
    QVERIFY(Child<QLabel>(window, "Label1")->font().bold());
    QCOMPARE(Child<QLabel>(window, "Label3")->font().pointSizeF(), 9.75);
    QCOMPARE(ClippedControls(window), QStringList());
}

void tst_Converters::convert_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("messages");
    const QLocale italian(QLocale::Italian, QLocale::Italy);
    QTest::newRow("Form2: 100 CV")
        << u"Form2"_s << kC << u"100"_s << u"73.5294117647059"_s << QStringList();
    QTest::newRow("Form2, it_IT: 100 CV")
        << u"Form2"_s << italian << u"100"_s << u"73,5294117647059"_s << QStringList();
    QTest::newRow("Form3: 100 kW")
        << u"Form3"_s << kC << u"100"_s << u"136.36364"_s << QStringList();
    QTest::newRow("Form3: Form2's result back")
        << u"Form3"_s << kC << u"73.5294117647059"_s << u"100.267382352941"_s << QStringList();
    QTest::newRow("Form2: not a number") << u"Form2"_s << kC << u"abc"_s << u"0"_s << QStringList();
    QTest::newRow("Form3: overflow")
        << u"Form3"_s << kC << u"1.5e308"_s << QString()
        << QStringList{u"Errore di calcolo: risultato troppo grande"_s};
}

void tst_Converters::convert() {
    QFETCH(QString, form);
    QFETCH(QLocale, locale);
    QFETCH(QString, input);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    QLocale::setDefault(locale);
    ConverterForm* window = open(form);
    QVERIFY(window);
    TypeInto(Child<QLineEdit>(window, "Text1"), input);
    QTest::mouseClick(Child<QPushButton>(window, "Command3"), Qt::LeftButton);
    QCOMPARE(Child<QLabel>(window, "Label3")->text(), result);
    QCOMPARE(boxes_->texts(), messages);
}

void tst_Converters::emptyInputKeepsResult_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("message");
    QTest::newRow("Form2") << u"Form2"_s << u"Inserisci i CV"_s;
    QTest::newRow("Form3") << u"Form3"_s << u"Inserisci i Kw"_s;
}

void tst_Converters::emptyInputKeepsResult() {
    QFETCH(QString, form);
    QFETCH(QString, message);
    ConverterForm* window = open(form);
    QVERIFY(window);
    auto* input = Child<QLineEdit>(window, "Text1");
    TypeInto(input, u"50"_s);
    QTest::mouseClick(Child<QPushButton>(window, "Command3"), Qt::LeftButton);
    const QString shown = Child<QLabel>(window, "Label3")->text();
    QVERIFY(!shown.isEmpty());
    TypeInto(input, QString());
    QTest::mouseClick(Child<QPushButton>(window, "Command3"), Qt::LeftButton);
    QCOMPARE(boxes_->texts(), QStringList{message});
    QCOMPARE(boxes_->seen().first().title, u"Corvessa"_s);
    QCOMPARE(Child<QLabel>(window, "Label3")->text(), shown);
}

void tst_Converters::focusOrder_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Form2") << u"Form2"_s
                           << QStringList{u"Text1"_s, u"Command1"_s, u"Command2"_s, u"Command3"_s,
                                          u"Text1"_s};
    QTest::newRow("Form3") << u"Form3"_s
                           << QStringList{u"Command3"_s, u"Command2"_s, u"Command1"_s, u"Text1"_s,
                                          u"Command3"_s};
}

void tst_Converters::focusOrder() {
    QFETCH(QString, form);
    QFETCH(QStringList, order);
    QVERIFY(open(form));
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, order);
}

void tst_Converters::clear_data() {
    AddFormColumn();
}

void tst_Converters::clear() {
    QFETCH(QString, form);
    ConverterForm* window = open(form);
    QVERIFY(window);
    TypeInto(Child<QLineEdit>(window, "Text1"), u"100"_s);
    QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY(!Child<QLabel>(window, "Label3")->text().isEmpty());
    QTest::keyClick(window, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(Child<QLabel>(window, "Label3")->text(), QString());
    QCOMPARE(Child<QLineEdit>(window, "Text1")->text(), QString());
}

void tst_Converters::showingAgainKeepsTheWindow() {
    ConverterForm* form2 = open(u"Form2"_s);
    QVERIFY(form2);
    TypeInto(Child<QLineEdit>(form2, "Text1"), u"100"_s);
    QTest::mouseClick(Child<QPushButton>(form2, "Command3"), Qt::LeftButton);
    ConverterForm* form3 = open(u"Form3"_s);
    QVERIFY(form3);
    main_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main_));
    QCOMPARE(open(u"Form2"_s), form2);
    QCOMPARE(OpenWindows(), (QStringList{u"Form1"_s, u"Form2"_s, u"Form3"_s}));
    QCOMPARE(QApplication::activeWindow(), form2);
    QCOMPARE(Child<QLineEdit>(form2, "Text1")->text(), u"100"_s);
    QCOMPARE(Child<QLabel>(form2, "Label3")->text(), u"73.5294117647059"_s);
}

void tst_Converters::closedIsDestroyed_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Form2, Esci") << u"Form2"_s << true;
    QTest::newRow("Form3, Esci") << u"Form3"_s << true;
    QTest::newRow("Form2, close box") << u"Form2"_s << false;
}

void tst_Converters::closedIsDestroyed() {
    QFETCH(QString, form);
    QFETCH(bool, byButton);
    QPointer<ConverterForm> window = open(form);
    QVERIFY(window);
    TypeInto(Child<QLineEdit>(window, "Text1"), u"100"_s);
    if (byButton) {
        QTest::mouseClick(Child<QPushButton>(window, "Command1"), Qt::LeftButton);
    } else {
        window->close();
    }
    // Shown again at once, before the closed one is gone: a new window in its design state.
    ConverterForm* reopened = open(form);
    QVERIFY(reopened);
    QVERIFY(reopened != window);
    QCOMPARE(Child<QLineEdit>(reopened, "Text1")->text(), QString());
    QTRY_VERIFY(!window);
    QCOMPARE(OpenWindows(), (QStringList{u"Form1"_s, form}));
}

QTEST_MAIN(tst_Converters)
#include "tst_converters.moc"
