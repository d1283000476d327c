// The windows' colours in the user's colour scheme, measured on the drawn pixels: designed where
// they can be read, readable where the scheme makes them unreadable, the scheme's own in high
// contrast, and all of it again when the scheme changes while the windows are open.
#include "main_window/form1.h"
#include "runtime/forms/highcontrast.h"
#include "runtime/forms/schemecolours.h"
#include "support/menus.h"
#include "support/windowtest.h"

#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <cmath>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

enum class Expect {
    Designed,       // every designed colour exactly as designed
    Readable,       // every text at 4.5 : 1 against what it is drawn on, the separator at 3 : 1
    SchemeColours,  // no designed colour: texts and lines in the palette's text colours
};

QPalette Scheme(const QColor& window, const QColor& field, const QColor& text) {
    QPalette palette;
    for (const auto role : {QPalette::Window, QPalette::Button, QPalette::AlternateBase}) {
        palette.setColor(role, window);
    }
    palette.setColor(QPalette::Base, field);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(role, text);
    }
    return palette;
}

// `palette` with other colours for a window that does not have the focus.
QPalette WithInactive(QPalette palette, const QColor& window, const QColor& field,
                      const QColor& text) {
    const QPalette inactive = Scheme(window, field, text);
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colourRole = QPalette::ColorRole(role);
        palette.setColor(QPalette::Inactive, colourRole,
                         inactive.color(QPalette::Active, colourRole));
    }
    return palette;
}

// Where a control's text is drawn, in the window's coordinates: a frame's caption, a field inside
// its border, a label as it is.
QRect TextArea(const QWidget* window, const QWidget* control) {
    QRect area = control->rect();
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        area = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                              QStyle::SC_GroupBoxLabel, frame);
    } else if (qobject_cast<const QLineEdit*>(control)) {
        area.adjust(4, 4, -4, -4);
    }
    return QRect(control->mapTo(window, area.topLeft()), area.size());
}

struct Ink {
    QColor background;  // the commonest colour of the area
    QColor ink;         // the colour that stands out most from it
    qreal contrast = 1;
};

// The text drawn in `area`, leaving out `besides` (a text box's caret, which is not text).
Ink MeasureInk(const QImage& image, const QRect& area, const QRect& besides = {}) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!besides.contains(x, y)) {
                ++counts[image.pixel(x, y)];
            }
        }
    }
    Ink result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.background = QColor(it.key());
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const qreal contrast = ContrastRatio(QColor(it.key()), result.background);
        if (contrast > result.contrast) {
            result.contrast = contrast;
            result.ink = QColor(it.key());
        }
    }
    return result;
}

// The same colour, give or take what the edges of thin strokes blend with the background, and what
// a display of 16 bits a pixel or fewer cuts off each channel.
bool Near(const QColor& drawn, const QColor& expected) {
    const int tolerance = QGuiApplication::primaryScreen()->depth() < 24 ? 16 : 8;
    return std::abs(drawn.red() - expected.red()) <= tolerance &&
           std::abs(drawn.green() - expected.green()) <= tolerance &&
           std::abs(drawn.blue() - expected.blue()) <= tolerance;
}

// Text drawn in `expected` on the measured background: its darkest or brightest pixels are that
// colour, or that colour over nine tenths of the pixel and the background over the rest, where the
// rasteriser covers no pixel of a thin stroke whole (DirectWrite smooths regular-weight text at
// these sizes so under wine).
bool DrawnIn(const Ink& measured, const QColor& expected) {
    if (Near(measured.ink, expected)) {
        return true;
    }
    const int drawn[] = {measured.ink.red(), measured.ink.green(), measured.ink.blue()};
    const int background[] = {measured.background.red(), measured.background.green(),
                              measured.background.blue()};
    const int wanted[] = {expected.red(), expected.green(), expected.blue()};
    for (int channel = 0; channel < 3; ++channel) {
        const int span = wanted[channel] - background[channel];
        const int blended = background[channel] + span * 9 / 10;
        // Between nine tenths of the way and the whole way from the background to the colour.
        if (std::abs(drawn[channel] - wanted[channel]) > std::abs(blended - wanted[channel]) + 8 ||
            (drawn[channel] - background[channel]) * span < 0) {
            return false;
        }
    }
    return true;
}

// The same colour filling whole pixels: exactly, but for what a display of 16 bits a pixel or
// fewer cuts off each channel.
bool Same(const QColor& drawn, const QColor& expected) {
    return QGuiApplication::primaryScreen()->depth() < 24 ? Near(drawn, expected)
                                                          : drawn == expected;
}

struct Coloured {
    const char* window;
    const char* control;
    QColor designed;
    QPalette::ColorRole schemeRole;
};

const QColor kDesignBlue(0, 0, 255);
const QColor kDesignBlack(0, 0, 0);
const QColor kDesktop(0x3A, 0x6E, 0xA5);

// Every text drawn in a designed colour, with text in it.
const Coloured kColoured[] = {
    {"Form1", "Frame1", kDesktop, QPalette::WindowText},
    {"Form1", "Frame2", kDesktop, QPalette::WindowText},
    {"Form1", "Text1", kDesignBlue, QPalette::Text},
    {"Form1", "Text2", kDesignBlue, QPalette::Text},
    {"Form1", "Label4", kDesignBlue, QPalette::WindowText},
    {"Form1", "Text3", kDesignBlue, QPalette::Text},
    {"Form1", "Text4", kDesignBlue, QPalette::Text},
    {"Form1", "Label9", kDesignBlue, QPalette::WindowText},
    {"Form2", "Text1", kDesignBlue, QPalette::Text},
    {"Form2", "Label3", kDesignBlue, QPalette::WindowText},
    {"Form3", "Text1", kDesignBlue, QPalette::Text},
    {"Form3", "Label3", kDesignBlue, QPalette::WindowText},
    {"frmAbout", "lblTitle", kDesignBlack, QPalette::WindowText},
    {"frmAbout", "lblDescription", kDesignBlack, QPalette::WindowText},
    {"frmAbout", "Label2", kDesignBlue, QPalette::WindowText},
    {"frmAbout", "lblDisclaimer", kDesignBlack, QPalette::WindowText},
};

bool highContrastOn = false;

// How much the edge of `box` (in the image's coordinates) stands out from the window around it: the
// most any pixel of its outer three rows and columns differs from the commonest colour of a column
// just left of it.
qreal EdgeContrast(const QImage& image, const QRect& box) {
    QHash<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        ++counts[image.pixel(box.left() - 2, y)];
    }
    const QColor around(std::max_element(counts.cbegin(), counts.cend()).key());
    qreal most = 1;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const bool edge = y < box.top() + 3 || y > box.bottom() - 3 || x < box.left() + 3 ||
                              x > box.right() - 3;
            if (edge) {
                most = std::max(most, ContrastRatio(image.pixelColor(x, y), around));
            }
        }
    }
    return most;
}

}  // namespace

class tst_Colours : public WindowTest {
    Q_OBJECT
  private Q_SLOTS:
    void inEveryScheme_data();
    void inEveryScheme();
    void inTheSystemScheme();
    void smallTextBoxUnderAStyleSheet();
    void readableColour_data();
    void readableColour();

  private:
    void openAndFill(const char* menu, const char* item, const QString& window,
                     const QString& input);
    void fillMainWindow();
    QStringList faults(const QPalette& palette, Expect expect);
    QStringList textBoxFaults(const QPalette& palette, Expect expect);
};

void tst_Colours::fillMainWindow() {
    TypeInto(child<QLineEdit>(main(), "Text1"), u"4000"_s);
    TypeInto(child<QLineEdit>(main(), "Text2"), u"2200"_s);
    QTest::mouseClick(child<QPushButton>(main(), "Command1"), Qt::LeftButton);
    TypeInto(child<QLineEdit>(main(), "Text3"), u"3500"_s);
    TypeInto(child<QLineEdit>(main(), "Text4"), u"72"_s);
    QTest::mouseClick(child<QPushButton>(main(), "Command3"), Qt::LeftButton);
}

void tst_Colours::openAndFill(const char* menu, const char* item, const QString& window,
                              const QString& input) {
    QWidget* opened = OpenFromMenu(main(), menu, item, window);
    QVERIFY(opened);
    if (!input.isEmpty()) {
        TypeInto(child<QLineEdit>(opened, "Text1"), input);
        QTest::mouseClick(child<QPushButton>(opened, "Command3"), Qt::LeftButton);
    }
}

void tst_Colours::inEveryScheme_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("highContrast");  // as Windows reports it
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QString>("styleSheet");  // the application's
    const QPalette standard = QApplication::palette();
    QTest::newRow("the style's own light scheme")
        << standard << false << Expect::Designed << QString();
    QTest::newRow("dark") << Scheme(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a), Qt::white)
                          << false << Expect::Readable << QString();
    // Window, field and text colours of two of qt6ct's schemes: "dusk" is mid grey throughout.
    QTest::newRow("qt6ct dusk") << Scheme(QColor(0x7f, 0x7f, 0x7f), QColor(0x7f, 0x7f, 0x7f),
                                          Qt::black)
                                << false << Expect::Readable << QString();
    QTest::newRow("qt6ct darker") << Scheme(QColor(0x22, 0x20, 0x20), QColor(0x3d, 0x3d, 0x3d),
                                            Qt::white)
                                  << false << Expect::Readable << QString();
    // qt6ct's "airy" draws a window that does not have the focus darker: light grey, its fields
    // mid grey.
    QTest::newRow("qt6ct airy") << WithInactive(
                                       Scheme(Qt::white, QColor(0xc8, 0xc8, 0xc8), Qt::black),
                                       QColor(0xc8, 0xc8, 0xc8), QColor(0x96, 0x96, 0x96),
                                       QColor(0x32, 0x32, 0x32))
                                << false << Expect::Readable << QString();
    QTest::newRow("dark grey while another window has the focus")
        << WithInactive(Scheme(QColor(0xef, 0xef, 0xef), Qt::white, Qt::black),
                        QColor(0x50, 0x50, 0x50), QColor(0x50, 0x50, 0x50), Qt::white)
        << false << Expect::Readable << QString();
    // qt6ct's own style sheet for Fusion takes every frame's border away, the result fields' too.
    QTest::newRow("dark window, light fields, qt6ct's Fusion fixes")
        << Scheme(QColor(0x20, 0x20, 0x20), QColor(0xe0, 0xe0, 0xe0), Qt::white) << false
        << Expect::Readable
        << u"QMenuBar, QMenu, QToolBar, QStatusBar, QFrame, QScrollBar { border: none; }"_s;
    // Under a style sheet the fields' fill is read from the drawn box, in each colour group: airy's
    // inactive fields are mid grey, and this scheme's inactive fields navy.
    const QString fusionFixes =
        u"QMenuBar, QMenu, QToolBar, QStatusBar, QFrame, QScrollBar { border: none; }"_s;
    QTest::newRow("qt6ct airy, qt6ct's Fusion fixes")
        << WithInactive(Scheme(Qt::white, QColor(0xc8, 0xc8, 0xc8), Qt::black),
                        QColor(0xc8, 0xc8, 0xc8), QColor(0x96, 0x96, 0x96),
                        QColor(0x32, 0x32, 0x32))
        << false << Expect::Readable << fusionFixes;
    QTest::newRow("navy fields while inactive, qt6ct's Fusion fixes")
        << WithInactive(Scheme(QColor(0xef, 0xef, 0xef), Qt::white, Qt::black),
                        QColor(0xef, 0xef, 0xef), QColor(0x00, 0x00, 0x80), Qt::white)
        << false << Expect::Readable << fusionFixes;
    // A dark style sheet for every widget over a light scheme.
    QTest::newRow("a dark application style sheet")
        << Scheme(QColor(0xef, 0xef, 0xef), Qt::white, Qt::black) << false << Expect::Readable
        << u"QWidget { background-color: #1e1e1e; color: #dddddd; }"_s;
    QTest::newRow("dark text boxes from a style sheet")
        << standard << false << Expect::Readable << u"QLineEdit { background: #202020; }"_s;
    // Text boxes a style sheet makes see-through show the window behind them.
    QTest::newRow("dark window, light fields, see-through text boxes")
        << Scheme(QColor(0x20, 0x20, 0x20), QColor(0xe0, 0xe0, 0xe0), Qt::white) << false
        << Expect::Readable << u"QLineEdit { background: transparent; }"_s;
    // Neither designed line of the About separator stands out from a light grey window (the grey
    // one 2.17 : 1, the white one 1.82 : 1): one is made to.
    QTest::newRow("light grey") << Scheme(QColor(0xc0, 0xc0, 0xc0), Qt::white, Qt::black) << false
                                << Expect::Readable << QString();
    QTest::newRow("Windows High Contrast Black")
        << Scheme(Qt::black, Qt::black, Qt::white) << true << Expect::SchemeColours << QString();
    QTest::newRow("Windows High Contrast White")
        << Scheme(Qt::white, Qt::white, Qt::black) << true << Expect::SchemeColours << QString();
}

void tst_Colours::inEveryScheme() {
    QFETCH(QPalette, palette);
    QFETCH(bool, highContrast);
    QFETCH(Expect, expect);
    QFETCH(QString, styleSheet);
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&] {
        SetHighContrastProbe(nullptr);
        qApp->setProperty("styleSheet", QString());
        QApplication::setPalette(saved);
    });

    // Some windows are open when the scheme changes, one opens in it.
    fillMainWindow();
    openAndFill("convertitore", "cvkw", u"Form2"_s, u"100"_s);
    openAndFill("x", "informazioni", u"frmAbout"_s, QString());
    if (QTest::currentTestFailed()) {
        return;
    }

    highContrastOn = highContrast;
    SetHighContrastProbe([] { return highContrastOn; });
    QApplication::setPalette(palette);
    // Set as a property: the Windows build's Qt has no style sheets, and ignores it.
    qApp->setProperty("styleSheet", styleSheet);
    openAndFill("convertitore", "kwcv", u"Form3"_s, u"100"_s);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The new palette reaches the controls in posted events, and their colours follow it in the
    // next round.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();

    // Each window read while it has the focus, and while another has it, as a converter's result
    // is read beside the main window: windows without the focus are drawn in other colours.
    QStringList found;
    for (const QString& name : {u"Form1"_s, u"Form2"_s, u"Form3"_s, u"frmAbout"_s}) {
        ShownWindow(name)->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ShownWindow(name), Promptly()));
        for (const QString& fault : faults(palette, expect)) {
            found << name + u" has the focus: "_s + fault;
        }
    }
    QCOMPARE(found.join(u"; "_s), QString());
    QCOMPARE(textBoxFaults(palette, expect).join(u"; "_s), QString());
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other, Promptly()));
    QCOMPARE(faults(palette, expect).join(u"; "_s), QString());
}

// What is drawn otherwise than `expect` asks, in the four open windows, each in the colours of
// whether it has the focus.
QStringList tst_Colours::faults(const QPalette& palette, Expect expect) {
    QStringList faults;
    QHash<QString, QImage> drawn;
    for (const char* name : {"Form1", "Form2", "Form3", "frmAbout"}) {
        QWidget* window = ShownWindow(QLatin1StringView(name));
        if (!window) {
            return {QLatin1StringView(name) + u" is not open"_s};
        }
        drawn.insert(QLatin1StringView(name), window->grab().toImage());
    }
    for (const Coloured& item : kColoured) {
        const QWidget* window = ShownWindow(QLatin1StringView(item.window));
        const QWidget* control = child<QWidget>(window, item.control);
        const QPalette::ColorGroup group = window->palette().currentColorGroup();
        const Ink measured =
            MeasureInk(drawn.value(QLatin1StringView(item.window)), TextArea(window, control));
        const QString where =
            QLatin1StringView(item.window) + u'.' + QLatin1StringView(item.control) + u": "_s;
        switch (expect) {
            case Expect::Designed:
                if (!DrawnIn(measured, item.designed)) {
                    faults << where + measured.ink.name() + u" instead of "_s +
                                  item.designed.name();
                }
                break;
            case Expect::SchemeColours:
                if (!DrawnIn(measured, palette.color(group, item.schemeRole))) {
                    faults << where + measured.ink.name() + u" instead of "_s +
                                  palette.color(group, item.schemeRole).name();
                }
                break;
            case Expect::Readable:
                if (measured.contrast < kTextContrast) {
                    faults << where + QString::number(measured.contrast, 'f', 2) + u" : 1 ("_s +
                                  measured.ink.name() + u" on "_s + measured.background.name() +
                                  u')';
                }
                break;
        }
    }

    // The About window's etched separator: grey over white, drawn in the scheme's text colour
    // in high contrast, and one of its lines at least visible against the window.
    const QWidget* about = ShownWindow(u"frmAbout"_s);
    const QPalette::ColorGroup group = about->palette().currentColorGroup();
    const QImage& aboutDrawn = drawn[u"frmAbout"_s];
    const auto lineColour = [&](const char* name) {
        const QWidget* line = child<QWidget>(about, name);
        return aboutDrawn.pixelColor(line->mapTo(about, line->rect().center()));
    };
    const QColor grey = lineColour("Line1_1");
    const QColor white = lineColour("Line1_0");
    const QWidget* grayLine = child<QWidget>(about, "Line1_1");
    const QColor window =
        aboutDrawn.pixelColor(grayLine->mapTo(about, QPoint(grayLine->width() / 2, -4)));
    const QString separator = u"frmAbout separator: "_s + grey.name() + u", "_s + white.name() +
                              u" on "_s + window.name();
    switch (expect) {
        case Expect::Designed:
            if (!Same(grey, QColor(0x80, 0x80, 0x80)) || !Same(white, QColor(Qt::white))) {
                faults << separator + u" instead of #808080, #ffffff"_s;
            }
            break;
        case Expect::SchemeColours:
            if (!Same(grey, palette.color(group, QPalette::WindowText)) ||
                !Same(white, palette.color(group, QPalette::WindowText))) {
                faults << separator + u" instead of the text colour"_s;
            }
            break;
        case Expect::Readable:
            if (std::max(ContrastRatio(grey, window), ContrastRatio(white, window)) <
                kLineContrast) {
                faults << separator;
            }
            break;
    }
    return faults;
}

// The text boxes again under the pointer and with the focus, where a style may fill them otherwise
// than at rest (the windows11 style lightens a field under the pointer): their text is drawn as
// `expect` asks there too. And each box's edge stands out from the window around it at 3 : 1
// somewhere, in each state and at rest, as WCAG asks of an input's boundary.
QStringList tst_Colours::textBoxFaults(const QPalette& palette, Expect expect) {
    QStringList faults;
    for (const Coloured& item : kColoured) {
        QWidget* window = ShownWindow(QLatin1StringView(item.window));
        auto* box = qobject_cast<QLineEdit*>(child<QWidget>(window, item.control));
        if (!box) {
            continue;
        }
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, Promptly())) {
            return {QLatin1StringView(item.window) + u" did not become active"_s};
        }
        const QPoint away(1, 1);
        for (const QString& state : {u"at rest"_s, u"under the pointer"_s, u"with the focus"_s}) {
            const bool focused = state == u"with the focus"_s;
            const bool pointed = state == u"under the pointer"_s;
            if (focused) {
                box->setFocus();
            } else {
                window->findChild<QPushButton*>()->setFocus();
            }
            QTest::mouseMove(window->windowHandle(),
                             pointed ? box->mapTo(window, box->rect().center()) : away);
            if (!QTest::qWaitFor(
                    [&] { return box->hasFocus() == focused && box->underMouse() == pointed; },
                    Promptly())) {
                faults << QLatin1StringView(item.window) + u'.' + QLatin1StringView(item.control) +
                              u": not "_s + state;
                continue;
            }
            const QImage drawn = window->grab().toImage();
            const QString where = QLatin1StringView(item.window) + u'.' +
                                  QLatin1StringView(item.control) + u' ' + state + u": "_s;
            if (state != u"at rest"_s) {
                const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
                const QRect caret = focused
                                        ? QRect(box->mapTo(window, cursor.topLeft()), cursor.size())
                                              .adjusted(-2, -2, 2, 2)
                                        : QRect();
                const Ink measured = MeasureInk(drawn, TextArea(window, box), caret);
                const QPalette::ColorGroup group = window->palette().currentColorGroup();
                const bool drawnAsAsked =
                    expect == Expect::Designed ? DrawnIn(measured, item.designed)
                    : expect == Expect::SchemeColours
                        ? DrawnIn(measured, palette.color(group, item.schemeRole))
                        : measured.contrast >= kTextContrast;
                if (!drawnAsAsked) {
                    faults << where + measured.ink.name() + u" on "_s + measured.background.name() +
                                  u", "_s + QString::number(measured.contrast, 'f', 2) + u" : 1"_s;
                }
            }
            const qreal edge =
                EdgeContrast(drawn, QRect(box->mapTo(window, QPoint()), box->size()));
            if (edge < kLineContrast) {
                faults << where + u"its edge "_s + QString::number(edge, 'f', 2) + u" : 1"_s;
            }
        }
    }
    return faults;
}

void tst_Colours::inTheSystemScheme() {
    // The colours the platform gives, left as they are: under wine, its user colours.
    const bool highContrast = HighContrastOn();
    qInfo("The platform reports high contrast %s.", highContrast ? "on" : "off");
    fillMainWindow();
    openAndFill("convertitore", "cvkw", u"Form2"_s, u"100"_s);
    openAndFill("convertitore", "kwcv", u"Form3"_s, u"100"_s);
    openAndFill("x", "informazioni", u"frmAbout"_s, QString());
    if (QTest::currentTestFailed()) {
        return;
    }
    const Expect expect = highContrast ? Expect::SchemeColours : Expect::Readable;
    QCOMPARE(faults(QApplication::palette(), expect).join(u"; "_s), QString());
    QCOMPARE(textBoxFaults(QApplication::palette(), expect).join(u"; "_s), QString());
}

// A style sheet's fill is read from the inside of a text box, however little of it there is: a box
// 9 pixels tall has a single row inside its border.
void tst_Colours::smallTextBoxUnderAStyleSheet() {
#if !QT_CONFIG(style_stylesheet)
    QSKIP("this Qt has no style sheets");
#endif
    const QColor navy(0x00, 0x00, 0x80);
    qApp->setProperty("styleSheet", u"QLineEdit { background: %1; }"_s.arg(navy.name()));
    const auto restore = qScopeGuard([] { qApp->setProperty("styleSheet", QString()); });
    QWidget window;
    const qreal dpi = window.screen()->logicalDotsPerInchY();
    const ControlDesign controls[] = {
        {"Box", ControlKind::TextBox, nullptr, u"", 60, 60, 1500, int(std::lround(9 * 1440 / dpi)),
         FontKind::LargeBold, 0, 0x00FF0000},
    };
    BuildForm(&window, {"Form", u"Prova", {2000, 600}, {0, 0}}, controls);
    const auto* box = child<QLineEdit>(&window, "Box");
    QCOMPARE(box->height(), 9);
    const QColor text = box->palette().color(QPalette::Active, QPalette::Text);
    QVERIFY2(ContrastRatio(text, navy) >= kTextContrast,
             qPrintable(text.name() + u" on "_s + navy.name()));
}

void tst_Colours::readableColour_data() {
    QTest::addColumn<QColor>("designed");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QString>("expected");  // "designed", "shade" of its hue, or "scheme"
    QTest::newRow("blue on white") << kDesignBlue << QColor(Qt::white) << u"designed"_s;
    QTest::newRow("desktop colour on the light window")
        << kDesktop << QColor(0xef, 0xef, 0xef) << u"designed"_s;
    QTest::newRow("blue on dark grey") << kDesignBlue << QColor(0x2a, 0x2a, 0x2a) << u"shade"_s;
    QTest::newRow("blue on mid grey") << kDesignBlue << QColor(0x7f, 0x7f, 0x7f) << u"shade"_s;
    QTest::newRow("desktop colour on black") << kDesktop << QColor(Qt::black) << u"shade"_s;
    // Shades that just reach 4.5 : 1 at 24 bits a pixel, and not at 16: qt6ct "darker"'s window.
    QTest::newRow("desktop colour on a dark window at every depth")
        << kDesktop << QColor(0x22, 0x20, 0x20) << u"shade"_s;
    QTest::newRow("blue on a dark window at every depth")
        << kDesignBlue << QColor(0x22, 0x20, 0x20) << u"shade"_s;
    // Black lightened would only be a grey.
    QTest::newRow("black on dark grey") << kDesignBlack << QColor(0x35, 0x35, 0x35) << u"scheme"_s;
}

void tst_Colours::readableColour() {
    QFETCH(QColor, designed);
    QFETCH(QColor, background);
    QFETCH(QString, expected);
    const QColor scheme(0xf0, 0xf0, 0xf0);
    const QColor shown = ReadableColour(designed, background, kTextContrast, scheme);
    if (expected == u"designed"_s) {
        QCOMPARE(shown, designed);
    } else if (expected == u"scheme"_s) {
        QCOMPARE(shown, scheme);
    } else {
        // The same hue and saturation, readable, and the nearest such lightness to the design.
        QCOMPARE(shown.hslHue(), designed.hslHue());
        QVERIFY(std::abs(shown.hslSaturation() - designed.hslSaturation()) <= 2);
        QVERIFY(ReachesAtEveryDepth(shown, background, kTextContrast));
        const int step = shown.lightness() > designed.lightness() ? -1 : 1;
        const QColor nearer = QColor(
            QColor::fromHsl(designed.hslHue(), designed.hslSaturation(), shown.lightness() + step)
                .rgb());
        QVERIFY2(!ReachesAtEveryDepth(nearer, background, kTextContrast),
                 qPrintable(nearer.name()));
    }
}

QTEST_MAIN(tst_Colours)
#include "tst_colours.moc"
