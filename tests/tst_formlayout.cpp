// The fixed-layout form engine: captions that cannot fit shrink to a floor and no further, keeping
// a legible, if clipped, caption; the focus follows the tab column whatever the rows' order.
#include "runtime/forms/designwidgets.h"
#include "runtime/forms/formlayout.h"
#include "support/windowchecks.h"

#include <QApplication>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_FormLayout : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void captionStopsShrinkingAtTheFloor_data();
    void captionStopsShrinkingAtTheFloor();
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
    QVERIFY(QTest::qWaitForWindowActive(&window));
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
