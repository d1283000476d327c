// The fixed-layout form engine with captions that cannot fit: the font shrinks to a floor and no
// further, and the control keeps a legible, if clipped, caption.
#include "runtime/forms/designwidgets.h"
#include "runtime/forms/formlayout.h"
#include "support/windowchecks.h"

#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

class tst_FormLayout : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void captionStopsShrinkingAtTheFloor_data();
    void captionStopsShrinkingAtTheFloor();
};

void tst_FormLayout::captionStopsShrinkingAtTheFloor_data() {
    QTest::addColumn<ControlKind>("kind");
    QTest::addColumn<QString>("drawn");
    QTest::newRow("button") << ControlKind::Button << u"6 bold"_s;
    QTest::newRow("option button") << ControlKind::OptionButton << u"6 bold"_s;
    QTest::newRow("check box") << ControlKind::CheckBox << u"6 bold"_s;
    QTest::newRow("frame") << ControlKind::Frame << u"6 bold"_s;
    QTest::newRow("label") << ControlKind::Label << u"4 bold"_s;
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

QTEST_MAIN(tst_FormLayout)
#include "tst_formlayout.moc"
