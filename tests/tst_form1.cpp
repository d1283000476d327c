// The main window through its real widgets: layout, keyboard access, menu, and both calculations
// from the buttons and the menu items, with the real message boxes.
#include "main_window/form1.h"
#include "runtime/forms/schemecolours.h"
#include "support/menus.h"
#include "support/scopedenvironment.h"
#include "support/windowchecks.h"
#include "support/windowtest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

// Two fixed locales, one with a decimal point and one with a decimal comma, keep the expected
// texts independent of the machine.
const QLocale kC = QLocale::c();
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

}  // namespace

// Works on the window that main() returns, by object name and with simulated mouse and keys. The
// tables supply inputs with the texts and messages expected. Where a row has a Via column, the
// same action is run from the button or from the menu item, and both have to give the same
// outcome. Actions that may finish later are polled with the QTRY macros.
class tst_Form1 : public WindowTest {
    Q_OBJECT
  private Q_SLOTS:
    void window();
    void layout_data();
    void layout();
    void designFace();
    void desktopFontStaysTheApplicationFont();
    void nothingIsClipped();
    void boldCaptionsAreDrawnBold();
    void focusOrder();
    void accessKeysPressButtons();
    void menusOpenFromTheKeyboard_data();
    void menusOpenFromTheKeyboard();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void menuBar();
    void screenReaderNamesTheTextBoxes();
    void qtTextsAreItalian();
    void resultCanBeSelectedAndCopied();

    void computeCV_data();
    void computeCV();
    void computeCVFailureKeepsLastResult();
    void inTheUsersOwnDecimalSymbol();
    void optionChangeRemovesIncrease();
    void computeWeightPerCV_data();
    void computeWeightPerCV();
    void clearFrame_data();
    void clearFrame();
    void exitClosesOnlyTheMainWindow_data();
    void exitClosesOnlyTheMainWindow();

  private:
    // Looks a control up in the main window, so that the tests need only its name.
    template <typename T>
    T* child(const char* name) const {
        // The leading :: is needed because this member hides the free function of the same name.
        return ::child<T>(main(), name);
    }
    void type(const char* box, const QString& text);
};

// Reads the text back because a box could refuse or change part of what is typed, and a later
// result would then be wrong for no visible reason. A mismatch fails the test but returns only
// from this helper, not from its caller.
void tst_Form1::type(const char* box, const QString& text) {
    auto* edit = child<QLineEdit>(box);
    TypeInto(edit, text);
    QCOMPARE(edit->text(), text);
}

// Checks the frame of the window, its icon and its size. The menu bar comes on top of the designed
// client area, so the two heights are compared separately and then as a sum.
void tst_Form1::window() {
    QCOMPARE(main()->windowTitle(), u"Calcolatore Corvessa - MORVAKEL"_s);
    const Qt::WindowFlags flags = main()->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!main()->windowIcon().isNull());
    QCOMPARE(main()->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));

    // 7830 × 7590 twips at 96 DPI.
    QCOMPARE(main()->screen()->logicalDotsPerInchY(), 96);
    const QWidget* client = ::child<QWidget>(main(), "client");
    QCOMPARE(client->size(), QSize(522, 506));
    // Fixed: the window cannot be resized.
    QCOMPARE(main()->minimumSize(), main()->maximumSize());
    // The menu bar is in the window's design font, which sets its height, and so the window's.
    const auto* bar = main()->findChild<QMenuBar*>();
    QCOMPARE(DrawnFont(bar), u"8.25"_s);
    // The family is taken from the font actually found, not the one asked for, so both sides pass
    // through the same substitution.
    QCOMPARE(QFontInfo(bar->font()).family(), QFontInfo(client->font()).family());
    QCOMPARE(main()->size().height(), client->height() + bar->height());
    // A fixed total needs a known menu bar height: 524 is the client's 506 plus 18 for the bar.
    // Elsewhere only the sum above is checked.
    if (MeasuredAsInTheTables(bar)) {
        QCOMPARE(main()->size(), QSize(522, 524));
    }
}

// One row per control, named after it. Positions count from the parent, so moving a frame changes
// one row and its contents follow.
void tst_Form1::layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");  // as designed, relative to the parent
    QTest::addColumn<QString>("font");

    // The object name doubles as the row name, so a failure names its control, and a name can
    // appear only once in the table.
    const auto row = [](const char* name, const char* kind, const char* parent,
                        const QString& caption, QRect twips, const char* font) {
        QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(kind)
                            << QString::fromLatin1(parent) << caption << twips
                            << QString::fromLatin1(font);
    };
    // clang-format off
    row("Frame1",   "corvessa::FrameBox",    "client", u"CALCOLO CAVALLI"_s,                          {120, 240, 7575, 3855},   "8.25 bold");
    // Inside Frame1 this gives 16, 48 and a size of 161 by 27 pixels at 15 twips per pixel.
    row("Text1",    "corvessa::TextBox",     "Frame1", QString(),                                     {240, 720, 2415, 405},   "9.75 bold");
    row("Text2",    "corvessa::TextBox",     "Frame1", QString(),                                     {240, 1680, 2895, 405},  "9.75 bold");
    row("Option1",  "QRadioButton",          "Frame1", u"Se il motore è aspirato"_s,                  {3840, 720, 2895, 255},  "8.25 bold");
    row("Option2",  "QRadioButton",          "Frame1", u"Se il motore è Turbocompresso"_s,            {3840, 1200, 3015, 255},  "8.25 bold");
    row("Option3",  "QRadioButton",          "Frame1", u"Se il motore è Turbo Intercooler"_s,         {3840, 1680, 3255, 255}, "8.25 bold");
    // Designed 195 twips high: taller where the style draws a taller indicator.
    row("Check1",   "QCheckBox",             "Frame1", u"4 valvole per cilindro"_s,                   {4200, 2880, 2655, 195}, "8.25 bold");
    row("Command1", "QPushButton",           "Frame1", u"&Calcola CV"_s,                              {4320, 3360, 1815, 375}, "8.25 bold");
    row("Command2", "QPushButton",           "Frame1", u"C&ancella"_s,                                {1440, 3360, 1815, 375},  "8.25 bold");
    row("Label1",   "corvessa::FittedLabel", "Frame1", u"Inserire la Cilindrata"_s,                   {240, 480, 1935, 255},   "8.25 bold");
    row("Label2",   "corvessa::FittedLabel", "Frame1", u"Inserire il regime di max potenza"_s,        {240, 1440, 3255, 255},   "8.25 bold");
    row("Label3",   "corvessa::FittedLabel", "Frame1", u"Il Trattore sviluppa una potenza di "_s,     {960, 2400, 3015, 255},  "8.25 bold");
    row("Label4",   "corvessa::FittedLabel", "Frame1", QString(),                                     {4080, 2280, 2295, 375}, "9.75 bold");
    row("Label5",   "corvessa::FittedLabel", "Frame1", u"CV"_s,                                       {6480, 2400, 255, 255},  "8.25 bold");
    // A vertical line is designed with a width of 0 and a height of 1560 twips, which is 104
    // pixels.
    row("Line2",    "corvessa::LineWidget",  "Frame1", QString(),                                     {3720, 600, 0, 1560},   "8.25");
    row("Frame2",   "corvessa::FrameBox",    "client", u"CALCOLO RAPPORTO PESO / POTENZA"_s,          {120, 4440, 7575, 2415},  "8.25 bold");
    row("Text3",    "corvessa::TextBox",     "Frame2", QString(),                                     {240, 600, 2775, 375},   "9.75 bold");
    row("Text4",    "corvessa::TextBox",     "Frame2", QString(),                                     {4080, 600, 2535, 375},  "9.75 bold");
    row("Command3", "QPushButton",           "Frame2", u"Calc&ola rapporto"_s,                        {3960, 1920, 1815, 375}, "8.25 bold");
    row("Command4", "QPushButton",           "Frame2", u"Ca&ncella"_s,                                {1440, 1920, 1815, 375},  "8.25 bold");
    row("Label6",   "corvessa::FittedLabel", "Frame2", u"Inserire il peso del trattore in Kg"_s,      {240, 360, 2895, 255},   "8.25 bold");
    row("Label7",   "corvessa::FittedLabel", "Frame2", u"Inserire i Cavalli del trattore"_s,          {4080, 360, 2895, 255},  "8.25 bold");
    row("Line1",    "corvessa::LineWidget",  "Frame2", QString(),                                     {3600, 360, 0, 600},    "8.25");
    row("Label8",   "corvessa::FittedLabel", "Frame2", u"Il rapporto peso/potenza del trattore è di "_s, {240, 1440, 3495, 255}, "8.25 bold");
    row("Label9",   "corvessa::FittedLabel", "Frame2", QString(),                                     {3840, 1320, 2055, 375},  "9.75 bold");
    row("Label10",  "corvessa::FittedLabel", "Frame2", u"Kg per Cavallo"_s,                           {6000, 1440, 1335, 255},   "8.25 bold");
    row("Command5", "QPushButton",           "client", u"&Esci"_s,                                    {6120, 7080, 1335, 375},  "8.25 bold");
    // clang-format on
}

// Compares class, parent, geometry, caption, font and colours of one control. The class and parent
// come first, since a geometry relative to the wrong parent would mean nothing.
void tst_Form1::layout() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, parentName);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(QString, font);
    auto* control = child<QWidget>(name.toLatin1().constData());
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), kind);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    // The lines are the only kind with a designed width of 0, and the only one to pass 1 as the
    // last argument.
    QRect pixels = DesignedPixels(control, twips, kind == u"corvessa::LineWidget"_s ? 1 : 0);
    if (name == u"Check1"_s) {
        // The design gives 195 / 15 = 13 pixels. A style whose indicator is 16 high makes the
        // expected height 16, while one of 13 or less leaves it at 13.
        pixels.setHeight(
            std::max(pixels.height(),
                     control->style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, control)));
    }
    QCOMPARE(control->geometry(), pixels);
    // Stays empty for the two lines, which have no text, and so agrees with the empty caption in
    // their rows.
    QString shown;
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        shown = button->text();
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
        shown = label->text();
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        shown = frame->title();
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        shown = edit->text();
    }
    QCOMPARE(shown, caption);
    if (MeasuredAsInTheTables(control)) {
        QCOMPARE(DrawnFont(control),
                 font);  // nothing needs to shrink in the metric-compatible face
    }
    QCOMPARE(CaptionProblem(control, font), QString());
    // Typed and computed numbers: blue, centred, on the window colour for results.
    if (font == u"9.75 bold"_s) {
        const auto* label = qobject_cast<const QLabel*>(control);
        const auto* edit = qobject_cast<const QLineEdit*>(control);
        QCOMPARE(control->palette().color(label ? QPalette::WindowText : QPalette::Text),
                 QColor(0, 0, 255));
        QCOMPARE(label ? label->alignment() : edit->alignment(), Qt::AlignCenter);
        // Only the results are sampled as painted. The palette alone would not tell what shows
        // when the field colour is partly transparent.
        if (label) {
            QWidget* window = control->window();
            const QImage drawn = window->grab().toImage();
            // One pixel inside the corner, which is away from the centred text. It is converted to
            // window coordinates because the picture is of the whole window.
            const QPoint corner = control->mapTo(window, QPoint(1, 1));
            // The field colour as it shows over the window: the windows11 style's light one is
            // see-through.
            const QColor field = QApplication::palette().color(QPalette::Base);
            const QColor behind = QApplication::palette().color(QPalette::Window);
            // Ordinary alpha blending for one channel: a field of 255 at alpha 0.5 over a window
            // of 241 gives 127.5 + 120.5 = 248. At alpha 1 the window colour drops out.
            const auto channel = [&](int over, int under) {
                return int(std::lround(field.alphaF() * over + (1 - field.alphaF()) * under));
            };
            const QColor fill(channel(field.red(), behind.red()),
                              channel(field.green(), behind.green()),
                              channel(field.blue(), behind.blue()));
            // The picture is in device pixels, so the point is scaled first: at a ratio of 1.5 the
            // point 100, 40 is read at 150, 60.
            const QColor drawnColour =
                drawn.pixelColor((QPointF(corner) * drawn.devicePixelRatio()).toPoint());
            // A difference of 1 per channel is allowed, since the painter may round the blend
            // differently from the sum above.
            QVERIFY2(std::abs(drawnColour.red() - fill.red()) <= 1 &&
                         std::abs(drawnColour.green() - fill.green()) <= 1 &&
                         std::abs(drawnColour.blue() - fill.blue()) <= 1,
                     qPrintable(drawnColour.name() + u" instead of "_s + fill.name()));
        }
    }
}

// QFontInfo reports the face really used, so a missing font that was silently replaced shows up
// here.
void tst_Form1::designFace() {
    // The face in use: the metric-compatible one, or the one a test run asks for.
    const QByteArray expected = qgetenv("CORVESSA_EXPECTED_FACE");
    QCOMPARE(QFontInfo(child<QLabel>("Label1")->font()).family(),
             expected.isEmpty() ? u"Liberation Sans"_s : QString::fromUtf8(expected));
}

void tst_Form1::desktopFontStaysTheApplicationFont() {
    // The window is built in the designed font; message boxes and menus keep the desktop's.
    QCOMPARE(QApplication::font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

// Checks the window first as it opens, then with very long results in the labels, and last in the
// painted picture. The results come from real calculations, so their text is formatted as the user
// would see it.
void tst_Form1::nothingIsClipped() {
    QCOMPARE(ClippedControls(main()), QStringList());
    // And each label's caption where the design has it, at its top left.
    QCOMPARE(CaptionsNotAtTopLeft(main()).join(u"; "_s), QString());
    // The widest results still show whole.
    type("Text1", u"-1e200"_s);
    type("Text2", u"1e100"_s);
    QTest::mouseClick(child<QCheckBox>("Check1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label4")->text(), u"-8.73710700658831E+294"_s);
    // -1e-300 / 3e8 is about -3.33e-309. This lies below the normal range of a double, yet it has
    // to be shown as a number and not as 0, and without a message.
    type("Text3", u"-1e-300"_s);
    type("Text4", u"3e8"_s);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label9")->text(), u"-3.33333333333333E-309"_s);
    QCOMPARE(ClippedControls(main()), QStringList());
    QVERIFY(boxes().seen().isEmpty());
    // As the window paints them: each whole, clear of its field's edges.
    const QImage drawn = main()->grab().toImage();
    for (const char* name : {"Label4", "Label9"}) {
        const auto* field = child<QLabel>(name);
        const qreal ratio = drawn.devicePixelRatio();
        // Position and size are scaled to device pixels, because the loops below walk over the
        // pixels of the picture and not over widget coordinates.
        const QRect area(field->mapTo(main(), QPoint(0, 0)) * ratio, field->size() * ratio);
        const QColor fill = field->palette().color(QPalette::Window);
        // Both start at the opposite edge, so the first ink pixel found replaces them, and they
        // then spread to the outermost ink on either side.
        int left = area.right();
        int right = area.left();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // Ink, not what a fractional scale blends into the field's edges.
                if (ContrastRatio(drawn.pixelColor(x, y), fill) >= 1.5) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // Ink has to stay more than one pixel from either edge. The message gives the extent
        // relative to the field, for example ink from 3 to 130 of 137.
        QVERIFY2(left > area.left() + 1 && right < area.right() - 1,
                 qPrintable(QString::fromLatin1(name) + u": ink from "_s +
                            QString::number(left - area.left()) + u" to "_s +
                            QString::number(right - area.left()) + u" of "_s +
                            QString::number(area.width())));
    }
    // Typed numbers as long as the results fit the boxes too.
    for (const char* name : {"Text1", "Text2", "Text3", "Text4"}) {
        auto* edit = child<QLineEdit>(name);
        // Measures a number with 15 digits and a decimal point in the box's own font, and asks for
        // 8 pixels to spare.
        QVERIFY2(edit->fontMetrics().horizontalAdvance(u"93.0327154061522"_s) <= edit->width() - 8,
                 name);
    }
}

void tst_Form1::boldCaptionsAreDrawnBold() {
    QCOMPARE(CaptionsNotDrawnBold(main()).join(u"; "_s), QString());
}

// Sends eleven Tabs for the twelve names; the last one has to return to Text1. Option2 and Option3
// are absent because Tab stops only once in the group.
void tst_Form1::focusOrder() {
    QCOMPARE(QApplication::focusWidget(), child<QWidget>("Text1"));
    // Option buttons are one stop while none is selected; arrows move inside the group.
    const QStringList expected{u"Text1"_s,    u"Text2"_s,    u"Option1"_s,  u"Check1"_s,
                               u"Command1"_s, u"Command2"_s, u"Text3"_s,    u"Text4"_s,
                               u"Command3"_s, u"Command4"_s, u"Command5"_s, u"Text1"_s};
    QStringList order{QApplication::focusWidget()->objectName()};
    for (int i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, expected);
}

// The marked letters are O for Calc&ola rapporto and N for the Ca&ncella of the second frame. The
// first frame's button is C&ancella, with A, so Alt+N must clear Label9 and Text3.
void tst_Form1::accessKeysPressButtons() {
    // Alt and a button's access key presses it, wherever the focus is.
    type("Text3", u"3500"_s);
    type("Text4", u"72"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label9")->text(), u"48.6111111111111"_s, Promptly());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label9")->text(), QString(), Promptly());
    QCOMPARE(child<QLineEdit>("Text3")->text(), QString());

    // "&Calcola CV" shares its key with the menu "&Convertitore": one Alt+C calculates.
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    // Pressed twice because Qt offers an ambiguous shortcut to its owners in turn: the first press
    // could reach the button and the second the menu. The label is emptied before each press, so
    // an old result cannot pass for a new one.
    for (int press = 0; press < 2; ++press) {
        child<QLabel>("Label4")->clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"32.6620822676198"_s,
                                  Promptly());
        QVERIFY(!QApplication::activePopupWidget());
    }
    // The letters must not have ended up in the text box, and no converter may have been opened by
    // way of the menu.
    QCOMPARE(child<QLineEdit>("Text2")->text(), u"2500"_s);
    QCOMPARE(OpenWindows(), QStringList{u"Form1"_s});

    // No default button: only the focused button answers Enter.
    for (auto* button : main()->findChildren<QPushButton*>()) {
        QVERIFY(!button->isDefault() || button->hasFocus());
    }
    QVERIFY(boxes().seen().isEmpty());
}

// The first row contrasts with accessKeysPressButtons(): C after Alt was released opens the menu,
// whereas C together with Alt presses the button. With the arrows, Right twice goes from File past
// Modifica to Convertitore, and Down opens it.
void tst_Form1::menusOpenFromTheKeyboard_data() {
    QTest::addColumn<QList<int>>("keys");  // after Alt alone, or with Alt when the first is Alt
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");  // chosen with Enter
    QTest::addColumn<QString>("opened");
    QTest::newRow("Alt, C: Convertitore")
        << QList<int>{Qt::Key_C} << u"convertitore"_s << u"cvkw"_s << u"Form2"_s;
    QTest::newRow("Alt, arrows: Convertitore")
        << QList<int>{Qt::Key_Right, Qt::Key_Right, Qt::Key_Down} << u"convertitore"_s << u"cvkw"_s
        << u"Form2"_s;
    QTest::newRow("Alt, ?: Informazioni")
        << QList<int>{Qt::Key_Question} << u"x"_s << u"informazioni"_s << u"frmAbout"_s;
    QTest::newRow("Alt+F, L: Calcola i CV")
        << QList<int>{Qt::Key_Alt, Qt::Key_F} << u"file"_s << u"calcolacvmenu"_s << u"Form1"_s;
}

// Opens a menu from the keyboard, walks down to the item and chooses it. The inputs are typed in
// all cases, so a calculation started by mistake would show in Label4.
void tst_Form1::menusOpenFromTheKeyboard() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, opened);
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    if (keys.first() == Qt::Key_Alt) {
        // Here the first key only marks the row as one with Alt held down, and the last key is the
        // letter pressed with it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys.last()), Qt::AltModifier);
    } else {
        // Alt alone gives the menu bar the keyboard.
        QTest::keyPress(QApplication::focusWidget(), Qt::Key_Alt, Qt::AltModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Alt);
        // The focus has to reach the menu bar before the letters are sent; otherwise they would go
        // to the text box.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), main()->findChild<QMenuBar*>(),
                                  Promptly());
        for (const int key : keys) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        }
    }
    QMenu* popup = nullptr;
    // The assignment inside the condition is repeated on each poll, so popup holds the menu found
    // by the last try.
    QTRY_VERIFY_WITH_TIMEOUT((popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())),
                             Promptly());
    QCOMPARE(popup->objectName(), menu);
    // A newly opened menu may have no active item, hence the null test. The limit allows one Down
    // more than there are actions: five for the four entries of File, of which one is a separator.
    for (int press = 0; !popup->activeAction() || popup->activeAction()->objectName() != item;
         ++press) {
        QVERIFY2(press <= popup->actions().size(),
                 qPrintable(u"Down never reached the item "_s + item));
        QTest::keyClick(popup, Qt::Key_Down);
    }
    QTest::keyClick(popup, Qt::Key_Return);
    // Form1 stands for the calculation, which opens no window and shows in Label4. For the other
    // rows the named window has to appear and Label4 has to stay empty.
    if (opened == u"Form1"_s) {
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), u"32.6620822676198"_s,
                                  Promptly());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(ShownWindow(opened), Promptly());
        QVERIFY(child<QLabel>("Label4")->text().isEmpty());
    }
}

// The counts follow the order in focusOrder(): Text1, Text2, the option group and Check1 make
// Command1 the fourth Tab, and Command3 is the eighth. A control added in between changes them.
void tst_Form1::enterPressesTheFocusedButton_data() {
    QTest::addColumn<int>("tabs");  // from Text1
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("result");
    QTest::newRow("Calcola CV") << 4 << u"Command1"_s << u"Label4"_s << u"32.6620822676198"_s;
    QTest::newRow("Cancella") << 5 << u"Command2"_s << u"Label4"_s << QString();
    QTest::newRow("Calcola rapporto") << 8 << u"Command3"_s << u"Label9"_s << u"48.6111111111111"_s;
}

void tst_Form1::enterPressesTheFocusedButton() {
    QFETCH(int, tabs);
    QFETCH(QString, button);
    QFETCH(QString, label);
    QFETCH(QString, result);
    type("Text3", u"3500"_s);
    type("Text4", u"72"_s);
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);  // Label4 not empty
    // The typing and the click have moved the focus, so it is put back to where the counting
    // starts.
    child<QLineEdit>("Text1")->setFocus();
    for (int i = 0; i < tabs; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(QApplication::focusWidget()->objectName(), button);
    // Label4 already holds the very result the first row expects, so it is overwritten: only a new
    // calculation can bring it back.
    child<QLabel>(label.toLatin1().constData())->setText(u"x"_s);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(label.toLatin1().constData())->text(), result,
                              Promptly());
}

// Flattens the menus into lines of name=text, with the items indented by two spaces and separators
// shown as "-". One comparison then covers names, captions, access keys and order. The names
// matter beyond this test, since the other tests choose items by them.
void tst_Form1::menuBar() {
    QStringList shown;
    for (QAction* top : main()->findChild<QMenuBar*>()->actions()) {
        shown << top->objectName() + u'=' + top->text();
        for (QAction* item : top->menu()->actions()) {
            shown << u"  "_s + item->objectName() + u'=' +
                         (item->isSeparator() ? u"-"_s : item->text());
        }
    }
    const QStringList expected{
        u"file=&File"_s,
        u"  calcolacvmenu=Ca&lcola i CV"_s,
        u"  calcolarapportopp=Cal&cola il rapporto P/P"_s,
        u"  s1=-"_s,
        u"  esci=&Esci"_s,
        u"modifica=&Modifica"_s,
        u"  cancellamodulocv=Ca&ncella modulo CV"_s,
        u"  s2=-"_s,
        u"  cancellapp=Canc&ella modulo rapporto P/P"_s,
        u"convertitore=&Convertitore"_s,
        u"  cvkw=CV in Kw"_s,
        u"  s3=-"_s,
        u"  kwcv=Kw in CV"_s,
        u"x=&?"_s,
        u"  informazioni=In&formazioni"_s,
    };
    QCOMPARE(shown, expected);
}

// The names have to equal the captions of the labels above the boxes, because a line edit offers a
// screen reader no text of its own to announce it by.
void tst_Form1::screenReaderNamesTheTextBoxes() {
    const std::pair<const char*, QString> named[] = {
        {"Text1", u"Inserire la Cilindrata"_s},
        {"Text2", u"Inserire il regime di max potenza"_s},
        {"Text3", u"Inserire il peso del trattore in Kg"_s},
        {"Text4", u"Inserire i Cavalli del trattore"_s},
    };
    for (const auto& [box, name] : named) {
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(child<QWidget>(box));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
}

// Uses the context menu of a text box, whose texts come from Qt and not from the program, to see
// that Qt's own translation is loaded.
void tst_Form1::qtTextsAreItalian() {
    QStringList texts;
    // The caller owns the menu that Qt creates here, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(child<QLineEdit>("Text1")->createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        // Qt may put the shortcut after a tab in the same text; only the part before it is the
        // caption.
        texts << action->text().section(u'\t', 0, 0);
    }
    QVERIFY2(texts.contains(u"&Copia"_s) && texts.contains(u"&Incolla"_s),
             qPrintable(texts.join(u", "_s)));
}

// The result can be selected with the mouse although the label never takes the focus, so selecting
// must not pull the keyboard away from the control in use.
void tst_Form1::resultCanBeSelectedAndCopied() {
    type("Text3", u"3500"_s);
    type("Text4", u"72"_s);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    auto* result = child<QLabel>("Label9");
    QCOMPARE(result->text(), u"48.6111111111111"_s);
    QCOMPARE(result->focusPolicy(), Qt::NoFocus);
    QWidget* focused = QApplication::focusWidget();
    // Drag across the whole field.
    const int middle = result->height() / 2;
    // The text is centred, so a drag from just inside the left edge to the right edge starts
    // before the first digit and ends after the last.
    QTest::mousePress(result, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(result, QPoint(result->width() / 2, middle));
    QTest::mouseMove(result, QPoint(result->width() - 1, middle));
    QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(result->width() - 1, middle));
    QCOMPARE(result->selectedText(), u"48.6111111111111"_s);
    // The focus stayed where it was.
    QCOMPARE(QApplication::focusWidget(), focused);
}

// The rows give the factors away: four valves and turbo, 76.886541657977 × 1.21 =
// 93.0327154061522, and intercooler over aspirato, 32.6620822676198 × 1.4 = 45.7269151746677. An
// empty option column leaves the group without a choice, which adds nothing to the power.
void tst_Form1::computeCV_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Via>("via");
    QTest::addColumn<QString>("displacement");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<bool>("fourValves");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");

    QTest::newRow("C: 4000 x 2200, 4 valvole, turbo, button")
        << kC << Via::Button << u"4000"_s << u"2200"_s << true << u"Option2"_s << QStringList()
        << u"93.0327154061522"_s;
    QTest::newRow("it_IT: 4000 x 2200, 4 valvole, turbo, menu")
        << kItalian << Via::Menu << u"4000"_s << u"2200"_s << true << u"Option2"_s << QStringList()
        << u"93,0327154061522"_s;
    QTest::newRow("it_IT: 4000 x 2200, 4 valvole, button")
        << kItalian << Via::Button << u"4000"_s << u"2200"_s << true << QString() << QStringList()
        << u"76,886541657977"_s;
    QTest::newRow("C: 1600 x 2500, intercooler, menu")
        << kC << Via::Menu << u"1600"_s << u"2500"_s << false << u"Option3"_s << QStringList()
        << u"45.7269151746677"_s;
    QTest::newRow("C: 1600 x 2500, aspirato, button")
        << kC << Via::Button << u"1600"_s << u"2500"_s << false << u"Option1"_s << QStringList()
        << u"32.6620822676198"_s;
    // An empty box gives its message, the calculation goes on with 0 and the result is 0. The
    // weight calculation behaves differently when its power is empty.
    QTest::newRow("C: both empty, button")
        << kC << Via::Button << QString() << QString() << false << QString()
        << QStringList{u"Inserire la cilindrata"_s, u"Inserire il regime"_s} << u"0"_s;
    QTest::newRow("C: displacement empty, menu")
        << kC << Via::Menu << QString() << u"2200"_s << true << u"Option3"_s
        << QStringList{u"Inserire la cilindrata"_s} << u"0"_s;
}

void tst_Form1::computeCV() {
    QFETCH(QLocale, locale);
    QFETCH(Via, via);
    QFETCH(QString, displacement);
    QFETCH(QString, speed);
    QFETCH(bool, fourValves);
    QFETCH(QString, option);
    QFETCH(QStringList, messages);
    QFETCH(QString, result);
    // Set before anything is typed or calculated, because the locale decides both how the input is
    // read and how the result is written.
    const ScopedLocale scopedLocale(locale);

    type("Text1", displacement);
    type("Text2", speed);
    if (fourValves) {
        QTest::mouseClick(child<QCheckBox>("Check1"), Qt::LeftButton);
    }
    if (!option.isEmpty()) {
        QTest::mouseClick(child<QRadioButton>(option.toLatin1().constData()), Qt::LeftButton);
    }
    Run(via, "Command1", "file", "calcolacvmenu");
    // Polled, as the result may appear only after the call returns. The boxes are compared
    // afterwards, when the calculation has ended.
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), result, Promptly());
    QCOMPARE(boxes().texts(), messages);
    // Checks the look of the boxes as well: the program's title, no icon and a single button.
    for (const MessageBoxes::Seen& box : boxes().seen()) {
        QCOMPARE(box.title, u"Corvessa"_s);
        QVERIFY(!box.hasIcon);
        QCOMPARE(box.buttons.size(), 1);
    }
}

// Both frames with the user's own decimal symbol, whatever it is (Windows lets it be up to three
// characters): typed with it, the results written with it.
void tst_Form1::inTheUsersOwnDecimalSymbol() {
    const ScopedLocale usersOwn(QLocale::system());
    // A test run can name the symbol it has set up through the environment; without that the
    // system's own symbol is expected.
    const QString symbol =
        qEnvironmentVariable("CORVESSA_EXPECTED_DECIMAL", QLocale::system().decimalPoint());
    QCOMPARE(QLocale().decimalPoint(), symbol);
    // Works on a copy, since replace() changes the string it is called on. The symbol is a string
    // and not one character, so longer ones work too.
    const auto inSymbol = [&](const QString& text) { return QString(text).replace(u'.', symbol); };
    type("Text1", inSymbol(u"1600.0"_s));
    type("Text2", u"2500"_s);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label4")->text(), inSymbol(u"32.6620822676198"_s),
                              Promptly());
    type("Text3", u"3500"_s);
    // This is the input that shows whether the symbol is understood: 3500 / 72.5 =
    // 48.2758620689655, whereas reading that stopped at the symbol would give 3500 / 72 =
    // 48.6111111111111.
    type("Text4", inSymbol(u"72.5"_s));
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>("Label9")->text(), inSymbol(u"48.2758620689655"_s),
                              Promptly());
    QVERIFY(boxes().seen().isEmpty());
}

// 1e308 fits a double but ten times as much does not, so the calculation fails. The label has to
// keep the earlier result, and the window has to stay open.
void tst_Form1::computeCVFailureKeepsLastResult() {
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label4")->text(), u"32.6620822676198"_s);
    type("Text1", u"1e308"_s);
    type("Text2", u"10"_s);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(boxes().texts(), QStringList{u"Errore di calcolo: risultato troppo grande"_s});
    QCOMPARE(child<QLabel>("Label4")->text(), u"32.6620822676198"_s);
    QVERIFY(main()->isVisible());
}

// The increase belongs to the option and must not build up: turbo gives 32.6620822676198 × 1.21 =
// 39.52111954382, and going back to aspirato has to give exactly the first value again.
void tst_Form1::optionChangeRemovesIncrease() {
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    QTest::mouseClick(child<QRadioButton>("Option2"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label4")->text(), u"39.52111954382"_s);
    QTest::mouseClick(child<QRadioButton>("Option1"), Qt::LeftButton);
    QVERIFY(!child<QRadioButton>("Option2")->isChecked());
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label4")->text(), u"32.6620822676198"_s);
}

// An empty weight counts as 0 after its message, so 0 / 80 gives 0. An empty power ends the
// calculation after its message, which is why the row with both empty shows no error of division
// and keeps the result.
void tst_Form1::computeWeightPerCV_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Via>("via");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");

    // A marker, not an expected text: computeWeightPerCV() replaces it with the result it produced
    // first, whose decimal symbol depends on the locale.
    const QString previous = u"previous"_s;
    QTest::newRow("C: 3500 / 72, button")
        << kC << Via::Button << u"3500"_s << u"72"_s << QStringList() << u"48.6111111111111"_s;
    QTest::newRow("it_IT: 3500 / 72, menu")
        << kItalian << Via::Menu << u"3500"_s << u"72"_s << QStringList() << u"48,6111111111111"_s;
    QTest::newRow("it_IT: a typed decimal comma, 3500 / 72,5")
        << kItalian << Via::Button << u"3500"_s << u"72,5"_s << QStringList()
        << u"48,2758620689655"_s;
    // A result of the first frame can be typed into the second as it was shown: 1600 /
    // 32,6620822676198 = 48,9864665360356.
    QTest::newRow("it_IT: the window's own result, 1600 / 32,6620822676198")
        << kItalian << Via::Button << u"1600"_s << u"32,6620822676198"_s << QStringList()
        << u"48,9864665360356"_s;
    QTest::newRow("C: a comma stops the number, 3500 / 72,5")
        << kC << Via::Button << u"3500"_s << u"72,5"_s << QStringList() << u"48.6111111111111"_s;
    QTest::newRow("C: both empty keeps the result")
        << kC << Via::Button << QString() << QString()
        << QStringList{u"Inserire il peso del trattore in kg"_s, u"Inserire i CV del trattore"_s}
        << previous;
    QTest::newRow("C: weight empty")
        << kC << Via::Menu << QString() << u"80"_s
        << QStringList{u"Inserire il peso del trattore in kg"_s} << u"0"_s;
    // A weight divided by 0 is reported as a division by zero, while the next row has 0 / 0, since
    // abc also reads as 0, and is reported as an invalid operation.
    QTest::newRow("C: power zero keeps the result")
        << kC << Via::Button << u"3500"_s << u"0"_s
        << QStringList{u"Errore di calcolo: divisione per zero"_s} << previous;
    QTest::newRow("C: power not a number, weight empty")
        << kC << Via::Button << QString() << u"abc"_s
        << QStringList{u"Inserire il peso del trattore in kg"_s,
                       u"Errore di calcolo: operazione non valida"_s}
        << previous;
}

void tst_Form1::computeWeightPerCV() {
    QFETCH(QLocale, locale);
    QFETCH(Via, via);
    QFETCH(QString, weight);
    QFETCH(QString, power);
    QFETCH(QStringList, messages);
    QFETCH(QString, result);
    const ScopedLocale scopedLocale(locale);

    // A first result, for the cases that must keep it.
    type("Text3", u"1"_s);
    type("Text4", u"4"_s);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    const QString previous = child<QLabel>("Label9")->text();
    // 1 / 4 is 0.25, or 0,25 with the Italian locale. This makes sure that there is a result to
    // keep before the real case starts.
    QCOMPARE(previous, QString(u"0.25"_s).replace(u'.', locale.decimalPoint()));
    if (result == u"previous"_s) {
        result = previous;
    }

    type("Text3", weight);
    type("Text4", power);
    Run(via, "Command3", "file", "calcolarapportopp");
    // The list covers the whole test, so the first calculation must not have shown a box either.
    QTRY_COMPARE_WITH_TIMEOUT(boxes().texts(), messages, Promptly());
    QCOMPARE(child<QLabel>("Label9")->text(), result);
}

// Each frame is cleared once by its button and once by its menu item. The fields of the other
// frame are the ones that must be kept, so the same two lists change places.
void tst_Form1::clearFrame_data() {
    QTest::addColumn<Via>("via");
    QTest::addColumn<QStringList>("cleared");
    QTest::addColumn<QStringList>("kept");
    const QStringList cvFields{u"Text1"_s, u"Text2"_s, u"Label4"_s};
    const QStringList weightFields{u"Text3"_s, u"Text4"_s, u"Label9"_s};
    QTest::newRow("Cancella") << Via::Button << cvFields << weightFields;
    QTest::newRow("Cancella modulo CV") << Via::Menu << cvFields << weightFields;
    QTest::newRow("Cancella (rapporto)") << Via::Button << weightFields << cvFields;
    QTest::newRow("Cancella modulo rapporto P/P") << Via::Menu << weightFields << cvFields;
}

// Fills both frames and calculates both results, so that the fields to be cleared and those to be
// kept start with text in them.
void tst_Form1::clearFrame() {
    QFETCH(Via, via);
    QFETCH(QStringList, cleared);
    QFETCH(QStringList, kept);
    type("Text1", u"4000"_s);
    type("Text2", u"2200"_s);
    type("Text3", u"3500"_s);
    type("Text4", u"72"_s);
    QTest::mouseClick(child<QCheckBox>("Check1"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>("Option3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    // The lists mix text boxes and result labels, so the kind is found out at run time; a name
    // that is not a line edit has to be a label.
    const auto text = [this](const QString& name) {
        const QWidget* field = child<QWidget>(name.toLatin1().constData());
        const auto* edit = qobject_cast<const QLineEdit*>(field);
        return edit ? edit->text() : qobject_cast<const QLabel*>(field)->text();
    };
    QStringList before;
    for (const QString& name : kept) {
        before << text(name);
    }
    // Label4 belongs only to the first frame, so its presence in the list tells which frame to
    // clear.
    if (cleared.contains(u"Label4"_s)) {
        Run(via, "Command2", "modifica", "cancellamodulocv");
    } else {
        Run(via, "Command4", "modifica", "cancellapp");
    }
    for (const QString& name : cleared) {
        QTRY_COMPARE_WITH_TIMEOUT(text(name), QString(), Promptly());
    }
    QStringList after;
    for (const QString& name : kept) {
        after << text(name);
    }
    QCOMPARE(after, before);
    // The check box and the options keep their state.
    QVERIFY(child<QCheckBox>("Check1")->isChecked());
    QVERIFY(child<QRadioButton>("Option3")->isChecked());
}

void tst_Form1::exitClosesOnlyTheMainWindow_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("Esci") << Via::Button;
    QTest::newRow("File, Esci") << Via::Menu;
}

// Opens a converter first, so that a window is left over to show that leaving the main window does
// not end the others.
void tst_Form1::exitClosesOnlyTheMainWindow() {
    QFETCH(Via, via);
    QVERIFY(ChooseMenuItem(main(), "convertitore", "cvkw"));
    QTRY_COMPARE_WITH_TIMEOUT(OpenWindows(), (QStringList{u"Form1"_s, u"Form2"_s}), Promptly());
    // Turns null when the window is destroyed. After the exit the test asks only this pointer and
    // no longer uses main().
    QPointer<Form1> form = main();
    // The converter came to the front when it opened, so the main window is made active again
    // before its button or menu is used.
    main()->activateWindow();
    Run(via, "Command5", "file", "esci");
    QTRY_VERIFY_WITH_TIMEOUT(!form, Promptly());  // destroyed with its contents
    QCOMPARE(OpenWindows(), QStringList{u"Form2"_s});
}

// Creates the entry point and the application; the .moc below holds the meta-object code for the
// test class of this source file.
QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
