// The CV-to-kW and kW-to-CV windows through their real widgets, opened from the main window's menu.
#include "converters/converterform.h"
#include "main_window/form1.h"
#include "support/menus.h"
#include "support/scopedenvironment.h"
#include "support/windowchecks.h"
#include "support/windowtest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

// Qt Test runs each private slot as a test, once per row where a slot of the same name ending in
// _data fills a table. The tests share one path: open() reaches a converter through the menu,
// QVERIFY stops the test if that gave null, and the controls are then found by object name. Both
// converters use the same object names, which lets one test body serve both forms. Calls to main()
// here mean the main window, not the program's entry point.
class tst_Converters : public WindowTest {
    Q_OBJECT
  private Q_SLOTS:
    void design_data();
    void design();
    void layout_data();
    void layout();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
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
};

namespace {

// The C locale writes decimals with a point, so rows using it expect the same text whatever the
// machine's settings are.
const QLocale kC = QLocale::c();

}  // namespace

// Any name other than Form2 selects the kwcv item, so a third form would need its own branch here.
// The cast gives null when the window is not a ConverterForm, which is why callers check the
// result before using it.
ConverterForm* tst_Converters::open(const QString& form) {
    return qobject_cast<ConverterForm*>(
        OpenFromMenu(main(), "convertitore", form == u"Form2"_s ? "cvkw" : "kwcv", form));
}

// The two forms differ in height: at 96 DPI a pixel is 15 twips, so Form2 is 257 by 138 pixels and
// Form3 257 by 139. They also start with the focus in different places, the text box in Form2 and
// the Calcola button in Form3.
void tst_Converters::design_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("client");  // twips
    QTest::addColumn<QString>("inputLabel");
    QTest::addColumn<QString>("outputLabel");
    QTest::addColumn<QString>("initialFocus");
    QTest::newRow("Form2") << u"Form2"_s << u"Convertitore CV - Kw"_s << QSize(3855, 2070)
                           << u"Inserire CV"_s << u"I Kw sono"_s << u"Text1"_s;
    QTest::newRow("Form3") << u"Form3"_s << u"Convertitore Kw - CV"_s << QSize(3855, 2085)
                           << u"Inserire Kw"_s << u"I CV sono"_s << u"Command3"_s;
}

// Checks what belongs to the window as a whole; layout() takes the controls one by one. QVERIFY
// and QCOMPARE return from the test when they fail, so the order matters: the null check has to
// come before the first use of the window.
void tst_Converters::design() {
    QFETCH(QString, form);
    QFETCH(QString, caption);
    QFETCH(QSize, client);
    QFETCH(QString, inputLabel);
    QFETCH(QString, outputLabel);
    QFETCH(QString, initialFocus);
    ConverterForm* window = open(form);
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), caption);
    // The hint combines the minimise and the maximise bit, so a zero result means that neither
    // button is there.
    QVERIFY(!(window->windowFlags() & Qt::WindowMinMaxButtonsHint));
    QCOMPARE(window->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));
    // The design gives only a size, so it is passed as a rectangle at the origin and just the size
    // of the converted rectangle is compared.
    QCOMPARE(window->size(), DesignedPixels(window, QRect(QPoint(), client)).size());
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(child<QLabel>(window, "Label1")->text(), inputLabel);
    QCOMPARE(child<QLabel>(window, "Label2")->text(), outputLabel);
    // A line edit has no caption of its own, so a screen reader depends on this name, which has to
    // be the text of the label beside it.
    QCOMPARE(QAccessible::queryAccessibleInterface(child<QLineEdit>(window, "Text1"))
                 ->text(QAccessible::Name),
             inputLabel);
    QCOMPARE(QApplication::focusWidget()->objectName(), initialFocus);
    // No default button: only the focused button answers Enter.
    for (auto* button : window->findChildren<QPushButton*>()) {
        // A button that has the focus may report itself as default, and in Form3 Command3 has it
        // from the start. Only a default button without the focus is an error.
        QVERIFY(!button->isDefault() || button->hasFocus());
    }
    QCOMPARE(ClippedControls(window), QStringList());
    // Joining the list into one string makes a failure print the problems themselves; an empty
    // string means there were none.
    QCOMPARE(CaptionsNotDrawnBold(window).join(u"; "_s), QString());
    QCOMPARE(CaptionsNotAtTopLeft(window).join(u"; "_s), QString());
}

// Seven controls times two forms give 14 rows. Positions and fonts are common to both forms, and
// only the captions of Label1 and Label2 differ, so a control that moves is changed in one place.
void tst_Converters::layout_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");  // as designed
    QTest::addColumn<QString>("font");
    // clang-format off
    const struct {
        const char* name;
        QString form2Caption;
        QString form3Caption;
        QRect twips;
        const char* font;
    } rows[] = {
        {"Label1",   u"Inserire CV"_s, u"Inserire Kw"_s, {240, 240, 1215, 255},  "8.25 bold"},
        {"Text1",    QString(),        QString(),        {1680, 120, 1935, 375}, "9.75 bold"},
        {"Label2",   u"I Kw sono"_s,   u"I CV sono"_s,   {240, 960, 1215, 255},  "8.25 bold"},
        {"Label3",   QString(),        QString(),        {1680, 840, 1935, 375}, "9.75 bold"},
        // The buttons have the window's default font.
        {"Command1", u"&Esci"_s,       u"&Esci"_s,       {240, 1560, 975, 375}, "8.25"},
        {"Command2", u"Ca&ncella"_s,   u"Ca&ncella"_s,   {1440, 1560, 975, 375}, "8.25"},
        {"Command3", u"&Calcola"_s,    u"&Calcola"_s,    {2640, 1560, 975, 375}, "8.25"},
    };
    // clang-format on
    for (const auto& row : rows) {
        for (const QString& form : {u"Form2"_s, u"Form3"_s}) {
            // The form is part of the row name, as in "Form2 Label1", because a control name alone
            // would occur twice in the table.
            QTest::addRow("%s %s", qPrintable(form), row.name)
                << form << QString::fromLatin1(row.name)
                << (form == u"Form2"_s ? row.form2Caption : row.form3Caption) << row.twips
                << QString::fromLatin1(row.font);
        }
    }
}

// Compares one control with its design. At 15 twips per pixel Text1, {1680, 120, 1935, 375}, has
// to stand at 112, 8 and measure 129 by 25 pixels.
void tst_Converters::layout() {
    QFETCH(QString, form);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, font);
    ConverterForm* window = open(form);
    QVERIFY(window);
    auto* control = child<QWidget>(window, name.toLatin1().constData());
    QCOMPARE(control->geometry(), DesignedPixels(control, twips));
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    const auto* label = qobject_cast<const QLabel*>(control);
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    // The last branch uses the line edit without a test, so a control added to the table has to be
    // a button, a label or a line edit.
    QCOMPARE(button ? button->text() : label ? label->text() : edit->text(), caption);
    // The exact font is compared only where this condition holds for the control; the caption
    // check below runs in either case.
    if (MeasuredAsInTheTables(control)) {
        QCOMPARE(DrawnFont(control), font);
    }
    QCOMPARE(CaptionProblem(control, font), QString());
    if (!button) {
        // Labels paint their text with the WindowText role and line edits with Text, so the role
        // read depends on the kind. The input and the result, the two controls in 9.75 bold, are
        // blue; the other labels keep the application's colour.
        QCOMPARE(control->palette().color(label ? QPalette::WindowText : QPalette::Text),
                 font == u"9.75 bold"_s ? QColor(0, 0, 255)
                                        : QApplication::palette().color(QPalette::WindowText));
    }
}

void tst_Converters::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("result");
    QTest::newRow("Form2 Calcola") << u"Form2"_s << u"Command3"_s << u"73.5294117647059"_s;
    QTest::newRow("Form2 Cancella") << u"Form2"_s << u"Command2"_s << QString();
    QTest::newRow("Form3 Calcola") << u"Form3"_s << u"Command3"_s << u"136.36364"_s;
}

// Reaches a button with Tab and presses Return on it. The loop reads the focus afresh on each
// turn, so it works from whichever control has the focus after typing.
void tst_Converters::enterPressesTheFocusedButton() {
    QFETCH(QString, form);
    QFETCH(QString, button);
    QFETCH(QString, result);
    ConverterForm* window = open(form);
    QVERIFY(window);
    TypeInto(child<QLineEdit>(window, "Text1"), u"100"_s);
    // The placeholder matches no expected result. Without it the Cancella row, which expects an
    // empty label, would pass before the key had any effect.
    child<QLabel>(window, "Label3")->setText(u"x"_s);
    // Tab visits each control of the window once in a round.
    for (int press = 0; QApplication::focusWidget()->objectName() != button; ++press) {
        // The check comes before the key, so at most ten Tabs are sent. That is more than a full
        // round of the four stops, and it ends the loop if the button cannot be reached.
        QVERIFY2(press < 10, qPrintable(u"Tab never reached "_s + button));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(window, "Label3")->text(), result, Promptly());
}

// The rows show the arithmetic: Form2 divides by 1.36 and Form3 multiplies by 1.3636364, so 100 CV
// give 73.5294117647059 and 100 kW give 136.36364. An empty list of messages means that no box may
// appear.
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
    QTest::newRow("Form3, it_IT: a typed decimal comma, 73,5 kW")
        << u"Form3"_s << italian << u"73,5"_s << u"100,2272754"_s << QStringList();
    // 100,2272754 / 1.36 = 73,6965260294118. The input is what Form3 gives for 73,5, so the round
    // trip does not return exactly to the start.
    QTest::newRow("Form2, it_IT: Form3's result back, 100,2272754 CV")
        << u"Form2"_s << italian << u"100,2272754"_s << u"73,6965260294118"_s << QStringList();
    // With the C locale reading ends at the comma, leaving 73: 73 × 1.3636364 = 99.5454572. No
    // message tells the user that the rest was ignored.
    QTest::newRow("Form3: a comma stops the number, 73,5 kW")
        << u"Form3"_s << kC << u"73,5"_s << u"99.5454572"_s << QStringList();
    QTest::newRow("Form3: Form2's result back")
        << u"Form3"_s << kC << u"73.5294117647059"_s << u"100.267382352941"_s << QStringList();
    // Text without a leading number counts as 0 and gives the result 0. Only an empty box is
    // answered with a message, as emptyInputKeepsResult() checks.
    QTest::newRow("Form2: not a number") << u"Form2"_s << kC << u"abc"_s << u"0"_s << QStringList();
    // 1.5e308 still fits a double, but 1.5e308 × 1.3636364 is about 2.05e308, above the largest
    // double of about 1.8e308. The result label then stays empty.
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
    // The locale has to be in place before the window opens and the text is read, and it must last
    // to the end of the test, hence a named object.
    const ScopedLocale scopedLocale(locale);
    ConverterForm* window = open(form);
    QVERIFY(window);
    TypeInto(child<QLineEdit>(window, "Text1"), input);
    QTest::mouseClick(child<QPushButton>(window, "Command3"), Qt::LeftButton);
    QCOMPARE(child<QLabel>(window, "Label3")->text(), result);
    QCOMPARE(boxes().texts(), messages);
}

void tst_Converters::emptyInputKeepsResult_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("message");
    QTest::newRow("Form2") << u"Form2"_s << u"Inserisci i CV"_s;
    QTest::newRow("Form3") << u"Form3"_s << u"Inserisci i Kw"_s;
}

// Needs a first result to prove that it is kept: 50 is converted, then the box is emptied and the
// button pressed again. The second press has to show exactly one box and leave the label alone.
void tst_Converters::emptyInputKeepsResult() {
    QFETCH(QString, form);
    QFETCH(QString, message);
    ConverterForm* window = open(form);
    QVERIFY(window);
    auto* input = child<QLineEdit>(window, "Text1");
    TypeInto(input, u"50"_s);
    QTest::mouseClick(child<QPushButton>(window, "Command3"), Qt::LeftButton);
    const QString shown = child<QLabel>(window, "Label3")->text();
    QVERIFY(!shown.isEmpty());
    TypeInto(input, QString());
    QTest::mouseClick(child<QPushButton>(window, "Command3"), Qt::LeftButton);
    QCOMPARE(boxes().texts(), QStringList{message});
    QCOMPARE(boxes().seen().first().title, u"Corvessa"_s);
    QCOMPARE(child<QLabel>(window, "Label3")->text(), shown);
}

// The first name is the control with the initial focus, and the last repeats it to prove that the
// round closes. Form3 goes through its controls in the reverse order of Form2.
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

// The forms empty their two fields in opposite orders, and clear() observes which comes first.
void tst_Converters::clear_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("resultFirst");  // the result is emptied before the input
    QTest::newRow("Form2") << u"Form2"_s << true;
    QTest::newRow("Form3") << u"Form3"_s << false;
}

// Alt+C presses Calcola and Alt+N Cancella, from the marked letters in their captions. The test
// looks at the result at the moment the input changes: if it is already empty, the result was
// emptied first.
void tst_Converters::clear() {
    QFETCH(QString, form);
    QFETCH(bool, resultFirst);
    ConverterForm* window = open(form);
    QVERIFY(window);
    auto* input = child<QLineEdit>(window, "Text1");
    auto* result = child<QLabel>(window, "Label3");
    TypeInto(input, u"100"_s);
    QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
    QTRY_VERIFY_WITH_TIMEOUT(!result->text().isEmpty(), Promptly());
    // The order in which the fields are emptied, as a change signal sees it.
    QString resultWhenInputEmptied = u"(not emptied)"_s;
    // Connected only after the typing and the calculation, so that the one change it sees is the
    // clearing. The lambda refers to local variables, and so the connection is removed before the
    // final checks.
    const auto watch = connect(input, &QLineEdit::textChanged, this,
                               [&] { resultWhenInputEmptied = result->text(); });
    QTest::keyClick(window, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(result->text(), QString(), Promptly());
    disconnect(watch);
    QCOMPARE(input->text(), QString());
    QCOMPARE(resultWhenInputEmptied.isEmpty(), resultFirst);
}

// The same pointer, input and result after the second opening prove that the window was brought
// back and not rebuilt.
void tst_Converters::showingAgainKeepsTheWindow() {
    ConverterForm* form2 = open(u"Form2"_s);
    QVERIFY(form2);
    TypeInto(child<QLineEdit>(form2, "Text1"), u"100"_s);
    QTest::mouseClick(child<QPushButton>(form2, "Command3"), Qt::LeftButton);
    ConverterForm* form3 = open(u"Form3"_s);
    QVERIFY(form3);
    // Puts Form2 behind the main window first; otherwise the later check that opening activates it
    // could pass without anything having happened.
    main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main(), Promptly()));
    QCOMPARE(open(u"Form2"_s), form2);
    QCOMPARE(OpenWindows(), (QStringList{u"Form1"_s, u"Form2"_s, u"Form3"_s}));
    QCOMPARE(QApplication::activeWindow(), form2);
    QCOMPARE(child<QLineEdit>(form2, "Text1")->text(), u"100"_s);
    QCOMPARE(child<QLabel>(form2, "Label3")->text(), u"73.5294117647059"_s);
}

void tst_Converters::closedIsDestroyed_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Form2, Esci") << u"Form2"_s << true;
    QTest::newRow("Form3, Esci") << u"Form3"_s << true;
    QTest::newRow("Form2, close box") << u"Form2"_s << false;
}

// The QPointer turns null by itself when the window is destroyed, so it can be tested safely after
// closing, where a plain pointer would dangle.
void tst_Converters::closedIsDestroyed() {
    QFETCH(QString, form);
    QFETCH(bool, byButton);
    QPointer<ConverterForm> window = open(form);
    QVERIFY(window);
    TypeInto(child<QLineEdit>(window, "Text1"), u"100"_s);
    if (byButton) {
        QTest::mouseClick(child<QPushButton>(window, "Command1"), Qt::LeftButton);
    } else {
        window->close();
    }
    // Shown again at once, before the closed one is gone: a new window in its design state.
    ConverterForm* reopened = open(form);
    QVERIFY(reopened);
    QVERIFY(reopened != window);
    QCOMPARE(child<QLineEdit>(reopened, "Text1")->text(), QString());
    // Destruction may come only after control has returned to the event loop, so the test polls
    // for it here.
    QTRY_VERIFY_WITH_TIMEOUT(!window, Promptly());
    QCOMPARE(OpenWindows(), (QStringList{u"Form1"_s, form}));
}

// Supplies the program's entry point and the application object. The .moc file has to be included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_Converters)
#include "tst_converters.moc"
