// The fixed-layout form engine: captions that cannot fit shrink to a floor and no further, keeping
// a legible, if clipped, caption; a caption that shows whole, focus frame included, and a label's
// text that fits keep their designed size to the last pixel; the focus follows the tab column
// whatever the rows' order.
#include "runtime/forms/designwidgets.h"
#include "runtime/forms/formlayout.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_FormLayout : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void captionStopsShrinkingAtTheFloor_data();
    void captionStopsShrinkingAtTheFloor();
    void captionKeepsItsSizeWhileItShowsWhole_data();
    void captionKeepsItsSizeWhileItShowsWhole();
    void labelKeepsItsSizeWhileItsTextFits();
    void focusFollowsTheTabColumn();
};

void tst_FormLayout::captionStopsShrinkingAtTheFloor_data() {
    QTest::addColumn<ControlKind>("kind");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("button") << ControlKind::Button << u"6 bold"_s;
    QTest::newRow("option button") << ControlKind::OptionButton << u"6 bold"_s;
    QTest::newRow("check box") << ControlKind::CheckBox << u"6 bold"_s;
    QTest::newRow("frame") << ControlKind::Frame << u"6 bold"_s;
    QTest::newRow("label") << ControlKind::Label << u"6 bold"_s;
}

void tst_FormLayout::captionStopsShrinkingAtTheFloor() {
    QFETCH(ControlKind, kind);
    QFETCH(QString, drawn);
    // A control two pixels square with a caption of a whole sentence.
    const ControlDesign controls[] = {
        {"Control", kind, nullptr, u"Una didascalia che non entra in nessuna dimensione", 15, 15,
         30, 30, FontKind::Bold, 0},
    };
    QWidget window;
    BuildForm(&window, {"Form", u"Prova", {600, 600}, {0, 0}}, controls);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(DrawnFont(child<QWidget>(&window, "Control")), drawn);
}

namespace {

// A check box or option button as the user sees it after tabbing to it, focus frame and all, in
// `font` at `width` pixels.
QImage DrawnWithTheFocus(ControlKind kind, const QString& caption, const QFont& font, int width,
                         int height, bool focused = true) {
    QWidget window;
    QAbstractButton* button = kind == ControlKind::CheckBox
                                  ? static_cast<QAbstractButton*>(new QCheckBox(caption, &window))
                                  : new QRadioButton(caption, &window);
    button->setFont(font);
    button->setGeometry(0, 0, width, height);
    window.resize(width + 10, height);
    window.show();
    if (!QTest::qWaitForWindowActive(&window, Promptly())) {
        return {};
    }
    // Activating the window focused the button without a frame; the frame is for the keyboard.
    button->clearFocus();
    if (focused) {
        button->setFocus(Qt::TabFocusReason);
        window.setAttribute(Qt::WA_KeyboardFocusChange);
    }
    return button->grab().toImage();
}

// A control of `kind` with `caption`, designed `width` × `height` pixels in bold, as the form
// engine builds it: its width in pixels and the font its caption is drawn in.
std::pair<int, QString> Built(ControlKind kind, const QString& caption, int width, int height) {
    QWidget form;
    const qreal dpi = form.screen()->logicalDotsPerInchX();
    const ControlDesign controls[] = {
        {"Control", kind, nullptr, caption, 15, 15, int(std::lround(width * 1440 / dpi)),
         int(std::lround(height * 1440 / dpi)), FontKind::Bold, 0},
    };
    BuildForm(&form, {"Form", u"Prova", {9000, 1500}, {0, 0}}, controls);
    const auto* control = child<QWidget>(&form, "Control");
    return {control->width(), DrawnFont(control)};
}

}  // namespace

void tst_FormLayout::captionKeepsItsSizeWhileItShowsWhole_data() {
    QTest::addColumn<ControlKind>("kind");
    QTest::newRow("check box") << ControlKind::CheckBox;
    QTest::newRow("option button") << ControlKind::OptionButton;
}

void tst_FormLayout::captionKeepsItsSizeWhileItShowsWhole() {
    QFETCH(ControlKind, kind);
    const QString caption = u"Turbocompresso"_s;
    const QFont font = DesignFont(FontKind::Bold);
    const int height = 30;
    // The narrowest width at which nothing of the caption or its focus frame is cut off: drawn
    // there, the control looks exactly as it does with room to spare.
    const auto whole = [&](int width, const QFont& drawnIn) {
        const QImage roomy = DrawnWithTheFocus(kind, caption, drawnIn, width + 40, height);
        return DrawnWithTheFocus(kind, caption, drawnIn, width, height) ==
               roomy.copy(0, 0, width, height);
    };
    // The focus frame is drawn, or the check below would not see its last pixel.
    QVERIFY(DrawnWithTheFocus(kind, caption, font, 200, height, true) !=
            DrawnWithTheFocus(kind, caption, font, 200, height, false));
    int narrowest = QFontMetrics(font).horizontalAdvance(caption);
    while (!whole(narrowest, font) && narrowest < 300) {
        ++narrowest;
    }
    QVERIFY2(narrowest < 300, "the caption never shows whole");

    QCOMPARE(Built(kind, caption, narrowest, height), std::pair(narrowest, u"8.25 bold"_s));
    const auto [width, drawn] = Built(kind, caption, narrowest - 1, height);
    QCOMPARE(width, narrowest - 1);
    // A pixel short, the caption is drawn at the largest size that shows it whole, not at the
    // floor: measured with the size it is drawn in.
    QFont shrunk = font;
    shrunk.setPointSizeF(drawn.section(u' ', 0, 0).toDouble());
    QVERIFY2(whole(narrowest - 1, shrunk), qPrintable(drawn + u" does not show whole"_s));
    shrunk.setPointSizeF(shrunk.pointSizeF() + 0.25);
    QVERIFY2(!whole(narrowest - 1, shrunk),
             qPrintable(QString::number(shrunk.pointSizeF()) + u" shows whole too"_s));
}

void tst_FormLayout::labelKeepsItsSizeWhileItsTextFits() {
    // As wide as Qt's own label asks to be for the text: it fits, with nothing to spare.
    const QString caption = u"Il Trattore sviluppa una potenza di"_s;
    QLabel natural(caption);
    natural.setFont(DesignFont(FontKind::Bold));
    const int width = natural.sizeHint().width();
    QCOMPARE(Built(ControlKind::Label, caption, width, 30), std::pair(width, u"8.25 bold"_s));
    const auto [narrower, drawn] = Built(ControlKind::Label, caption, width - 1, 30);
    QCOMPARE(narrower, width - 1);
    QVERIFY2(drawn != u"8.25 bold"_s, "a text cut off by a pixel keeps its designed size");
}

void tst_FormLayout::focusFollowsTheTabColumn() {
    // Rows out of tab order, a frame's control among the window's, and a control outside the
    // focus chain.
    const ControlDesign controls[] = {
        {"Second", ControlKind::TextBox, nullptr, u"", 60, 60, 600, 300, FontKind::Bold, 2},
        {"Frame", ControlKind::Frame, nullptr, u"Riquadro", 60, 600, 1200, 900, FontKind::Bold, 5},
        {"Last", ControlKind::Button, "Frame", u"Ultimo", 60, 300, 600, 300, FontKind::Bold, 9},
        {"First", ControlKind::Button, nullptr, u"Primo", 60, 1600, 600, 300, FontKind::Bold, 0},
        {"Outside", ControlKind::Label, nullptr, u"Fuori", 900, 60, 600, 300, FontKind::Bold, -1},
        {"Third", ControlKind::CheckBox, nullptr, u"Terzo", 900, 1600, 600, 300, FontKind::Bold, 3},
    };
    QWidget window;
    BuildForm(&window, {"Form", u"Prova", {2000, 2000}, {0, 0}}, controls);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window, Promptly()));
    child<QWidget>(&window, "First")->setFocus();
    QStringList visited{QApplication::focusWidget()->objectName()};
    for (int press = 0; press < 4; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(visited, (QStringList{u"First"_s, u"Second"_s, u"Third"_s, u"Last"_s, u"First"_s}));
}

QTEST_MAIN(tst_FormLayout)
#include "tst_formlayout.moc"
