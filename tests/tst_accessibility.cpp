// What a screen reader finds in the four windows, through Qt's accessibility interface (the tree
// Qt gives AT-SPI on Linux and UI Automation on Windows): each window by its role and title, each
// result as read-only text named by its label, with its unit and the result as its value, and
// nothing else named after a frame or left without a name.
#include "main_window/form1.h"
#include "runtime/forms/accessibility.h"
#include "runtime/forms/designwidgets.h"
#include "runtime/forms/schemecolours.h"
#include "support/menus.h"
#include "support/windowtest.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// The announcements Qt hands the platform's screen reader bridge (UI Automation on Windows, AT-SPI
// on Linux), in order, while Listen() is in force.
QStringList announcements;

void Record(QAccessibleEvent* event) {
    if (event->type() == QAccessible::Announcement) {
        announcements << static_cast<QAccessibleAnnouncementEvent*>(event)->message();
    }
}

void Listen() {
    announcements.clear();
    QAccessible::installUpdateHandler(&Record);
}
#else
void Listen() {}
#endif

// The notifications among a window's own children.
QList<QWidget*> Notices(const QWidget* window) {
    QList<QWidget*> notices;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (QAccessible::queryAccessibleInterface(child)->role() == QAccessible::Notification) {
            notices << child;
        }
    }
    return notices;
}

// What is wrong with the tree under `root` for a listener: objects a screen reader would announce
// without a name, or by a frame's title although they are not the frame, and containers that do
// not say what they are.
QStringList TreeFaults(QAccessibleInterface* root, const QStringList& frameTitles) {
    QStringList faults;
    const QString where = root->object() ? root->object()->objectName() : QString();
    const QAccessible::Role role = root->role();
    const QString name = root->text(QAccessible::Name);
    if (!root->state().invisible) {
        const bool container =
            role == QAccessible::Client && root->object()->objectName() == u"client"_s;
        if (role == QAccessible::Client && !container) {
            faults << where + u": a plain container"_s;
        }
        if (!container && role != QAccessible::MenuBar && role != QAccessible::Grouping &&
            name.isEmpty()) {
            faults << where + u": no name"_s;
        }
        if (role != QAccessible::Grouping && frameTitles.contains(name)) {
            faults << where + u": named after its frame"_s;
        }
    }
    for (int i = 0; i < root->childCount(); ++i) {
        faults << TreeFaults(root->child(i), frameTitles);
    }
    return faults;
}

}  // namespace

class tst_Accessibility : public WindowTest {
    Q_OBJECT
  private Q_SLOTS:
    void windows_data();
    void windows();
    void results_data();
    void results();
    void eachResultIsHeardOnce_data() { results_data(); }
    void eachResultIsHeardOnce();
    void selectedPartOfAResult_data();
    void selectedPartOfAResult();
    void decorationIsPassedOver();
    void designedWindowIsAWindowHoweverItIsMade();

  private:
    QWidget* open(const QString& window);
    // What a listener was handed of `window`'s results since Listen(): each of `sentences` once, in
    // order (Qt 6.8 and later, an announcement each); before Qt 6.8, the window's one notice,
    // shown, with the last of them.
    static void ExpectHeard(QWidget* window, const QStringList& sentences);
};

void tst_Accessibility::ExpectHeard(QWidget* window, const QStringList& sentences) {
    const auto notices = Notices(window);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(announcements, sentences);
    announcements.clear();
    QCOMPARE(notices.size(), 0);
#else
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first()->isVisible());
    QCOMPARE(Accessible(notices.first())->role(), QAccessible::Notification);
    QCOMPARE(Accessible(notices.first())->text(QAccessible::Name), sentences.last());
#endif
}

QWidget* tst_Accessibility::open(const QString& window) {
    if (window == u"Form2"_s || window == u"Form3"_s) {
        return OpenFromMenu(main(), "convertitore", window == u"Form2"_s ? "cvkw" : "kwcv", window);
    }
    if (window == u"frmAbout"_s) {
        return OpenFromMenu(main(), "x", "informazioni", window);
    }
    return main();
}

void tst_Accessibility::windows_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QAccessible::Role>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("Form1") << u"Form1"_s << QAccessible::Window
                           << u"Calcolatore Corvessa - MORVAKEL"_s;
    QTest::newRow("Form2") << u"Form2"_s << QAccessible::Window << u"Convertitore CV - Kw"_s;
    QTest::newRow("Form3") << u"Form3"_s << QAccessible::Window << u"Convertitore Kw - CV"_s;
    QTest::newRow("frmAbout") << u"frmAbout"_s << QAccessible::Dialog
                              << u"Informazioni su Corvessa"_s;
}

void tst_Accessibility::windows() {
    QFETCH(QString, window);
    QFETCH(QAccessible::Role, role);
    QFETCH(QString, name);
    QWidget* shown = open(window);
    QVERIFY(shown);
    QAccessibleInterface* accessible = Accessible(shown);
    QCOMPARE(accessible->role(), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QStringList frameTitles;
    for (const QGroupBox* frame : shown->findChildren<QGroupBox*>()) {
        frameTitles << frame->title();
    }
    QCOMPARE(TreeFaults(accessible, frameTitles).join(u"; "_s), QString());
}

void tst_Accessibility::results_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("inputs");  // text box=text, typed before the calculation
    QTest::addColumn<QString>("calculate");
    QTest::newRow("Form1 CV") << u"Form1"_s << u"Label4"_s << u"Label3"_s
                              << u"Il Trattore sviluppa una potenza di"_s << u"CV"_s
                              << QStringList{u"Text1=1600"_s, u"Text2=2500"_s} << u"Command1"_s;
    QTest::newRow("Form1 ratio") << u"Form1"_s << u"Label9"_s << u"Label8"_s
                                 << u"Il rapporto peso/potenza del trattore è di"_s
                                 << u"Kg per Cavallo"_s
                                 << QStringList{u"Text3=3500"_s, u"Text4=72"_s} << u"Command3"_s;
    QTest::newRow("Form2") << u"Form2"_s << u"Label3"_s << u"Label2"_s << u"I Kw sono"_s << u"Kw"_s
                           << QStringList{u"Text1=100"_s} << u"Command3"_s;
    QTest::newRow("Form3") << u"Form3"_s << u"Label3"_s << u"Label2"_s << u"I CV sono"_s << u"CV"_s
                           << QStringList{u"Text1=100"_s} << u"Command3"_s;
}

void tst_Accessibility::results() {
    QFETCH(QString, window);
    QFETCH(QString, result);
    QFETCH(QString, label);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QStringList, inputs);
    QFETCH(QString, calculate);
    QWidget* shown = open(window);
    QVERIFY(shown);
    Listen();
    auto* field = child<QLabel>(shown, result.toLatin1().constData());
    QAccessibleInterface* accessible = Accessible(field);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QVERIFY(accessible->state().readOnly);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(accessible->text(QAccessible::Description), unit);
    // Labelled by its label first; a frame around it labels it too, as Qt has every frame do.
    const auto labelledBy = accessible->relations(QAccessible::Label);
    QVERIFY(!labelledBy.isEmpty());
    QCOMPARE(labelledBy.first().first->object(),
             child<QLabel>(shown, label.toLatin1().constData()));
    const auto labels =
        Accessible(labelledBy.first().first->object())->relations(QAccessible::Labelled);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->object(), field);

    // Before a calculation the field is empty; after it, its value and its text are the result.
    QCOMPARE(accessible->text(QAccessible::Value), QString());
    QCOMPARE(accessible->textInterface()->characterCount(), 0);
    for (const QString& input : inputs) {
        TypeInto(child<QLineEdit>(shown, input.section(u'=', 0, 0).toLatin1().constData()),
                 input.section(u'=', 1));
    }
    QTest::mouseClick(child<QPushButton>(shown, calculate.toLatin1().constData()), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!field->text().isEmpty(), Promptly());
    QCOMPARE(accessible->text(QAccessible::Value), field->text());
    // A listener hears the new result, what it is and its unit; the focus stays on the button.
    QCOMPARE(QApplication::focusWidget()->objectName(), calculate);
    ExpectHeard(shown, {name + u' ' + field->text() + u' ' + unit});
    QAccessibleTextInterface* text = accessible->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), field->text());
    QCOMPARE(accessible->text(QAccessible::Name), name);

    // Its text can be selected, as with the mouse, and a screen reader reads and sets the
    // selection: the second to the fourth character, say, to copy the whole units.
    QVERIFY(accessible->state().selectableText);
    QCOMPARE(text->selectionCount(), 0);
    text->setSelection(0, 1, 4);
    QCOMPARE(field->selectedText(), field->text().mid(1, 3));
    QCOMPARE(text->text(1, 4), field->text().mid(1, 3));
    // A reader that reads from the caret reads the whole number.
    QCOMPARE(text->cursorPosition(), 0);
    // Each character is where it is drawn, inside the field, one after another; a point finds it.
    const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    QRect previous;
    for (int offset = 0; offset < text->characterCount(); ++offset) {
        const QRect character = text->characterRect(offset);
        QVERIFY2(!character.isEmpty() && fieldOnScreen.contains(character),
                 qPrintable(u"character %1"_s.arg(offset)));
        QVERIFY(offset == 0 || character.left() >= previous.right());
        QCOMPARE(text->offsetAtPoint(character.center()), offset);
        previous = character;
    }
    QCOMPARE(text->offsetAtPoint(fieldOnScreen.topLeft() - QPoint(1, 1)), -1);
    int start = -1;
    int end = -1;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(1, 4));
    // And it is shown selected, over those characters.
    const QImage drawn = field->grab().toImage();
    const QRect selected = text->characterRect(1).united(text->characterRect(3));
    const QPoint inside = field->mapFromGlobal(selected.center());
    QCOMPARE(drawn.pixelColor(inside.x(), selected.top() - field->mapToGlobal(QPoint()).y()),
             field->palette().color(QPalette::Highlight));
}

// The same result again and again: heard each time, and one notice at most in its window.
void tst_Accessibility::eachResultIsHeardOnce() {
    QFETCH(QString, window);
    QFETCH(QString, result);
    QFETCH(QString, name);
    QFETCH(QString, unit);
    QFETCH(QStringList, inputs);
    QFETCH(QString, calculate);
    QWidget* shown = open(window);
    QVERIFY(shown);
    Listen();
    for (const QString& input : inputs) {
        TypeInto(child<QLineEdit>(shown, input.section(u'=', 0, 0).toLatin1().constData()),
                 input.section(u'=', 1));
    }
    auto* field = child<QLabel>(shown, result.toLatin1().constData());
    auto* button = child<QPushButton>(shown, calculate.toLatin1().constData());
    QStringList sentences;
    for (int time = 0; time < 3; ++time) {
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!field->text().isEmpty(), Promptly());
        sentences << name + u' ' + field->text() + u' ' + unit;
    }
    ExpectHeard(shown, sentences);
}

void tst_Accessibility::selectedPartOfAResult_data() {
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << QApplication::palette();
    QPalette dark;
    for (const auto role : {QPalette::Window, QPalette::Button}) {
        dark.setColor(role, QColor(0x35, 0x35, 0x35));
    }
    dark.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2a));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(role, Qt::white);
    }
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    QTest::newRow("dark") << dark;
}

// A result with part of it selected, as with the mouse: the characters outside the selection in
// the result's colour on the field, those inside it in the selection's text colour on its fill.
void tst_Accessibility::selectedPartOfAResult() {
    QFETCH(QPalette, palette);
    const QPalette saved = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(saved); });
    QApplication::setPalette(palette);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    TypeInto(child<QLineEdit>(main(), "Text1"), u"1600"_s);
    TypeInto(child<QLineEdit>(main(), "Text2"), u"2500"_s);
    QTest::mouseClick(child<QPushButton>(main(), "Command1"), Qt::LeftButton);
    auto* field = child<FittedLabel>(main(), "Label4");
    QCOMPARE(field->text(), u"32.6620822676198"_s);
    field->setSelection(2, 4);  // ".662", the characters from 2 up to 6
    const QImage drawn = field->grab().toImage();
    const QPalette& colours = field->palette();
    const QColor text = colours.color(QPalette::WindowText);
    const QColor selectedText = colours.color(QPalette::HighlightedText);
    const QColor selection = colours.color(QPalette::Highlight);
    const QColor fill = drawn.pixelColor(1, 1);
    // The ink of `area` on `background`: the pixel that stands out most from it.
    const auto inkOf = [&](const QRect& area, const QColor& background) {
        QColor ink = background;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (ContrastRatio(pixel, background) > ContrastRatio(ink, background)) {
                    ink = pixel;
                }
            }
        }
        return ink;
    };
    // Ink of `colour`: it stands out at 3 : 1, and is nearer `colour` than `other`.
    const auto drawnIn = [](const QColor& ink, const QColor& background, const QColor& colour,
                            const QColor& other) {
        const auto distance = [](const QColor& a, const QColor& b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                   std::abs(a.blue() - b.blue());
        };
        return ContrastRatio(ink, background) >= 3 && distance(ink, colour) < distance(ink, other);
    };
    for (const auto& [start, end] : {std::pair(0, 2), std::pair(6, 8)}) {
        const QColor ink = inkOf(field->fieldTextRect(start, end), fill);
        QVERIFY2(drawnIn(ink, fill, text, selectedText),
                 qPrintable(u"the unselected characters %1 to %2 are drawn in %3 on %4, not in %5"_s
                                .arg(start)
                                .arg(end)
                                .arg(ink.name(), fill.name(), text.name())));
    }
    const QColor ink = inkOf(field->fieldTextRect(2, 6), selection);
    QVERIFY2(drawnIn(ink, selection, selectedText, text),
             qPrintable(u"the selected characters are drawn in %1 on %2, not in %3"_s.arg(
                 ink.name(), selection.name(), selectedText.name())));
}

namespace {

// The objects of the tree under `root`, by object name.
QStringList Heard(QAccessibleInterface* root) {
    QStringList heard{root->object() ? root->object()->objectName() : QString()};
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface* child = root->child(i);
        if (root->indexOfChild(child) != i) {
            heard << u"(%1 not found at its index)"_s.arg(child->object()->objectName());
        }
        heard << Heard(child);
    }
    return heard;
}

}  // namespace

void tst_Accessibility::decorationIsPassedOver() {
    QWidget* about = open(u"frmAbout"_s);
    QVERIFY(about);
    for (QWidget* window : {static_cast<QWidget*>(main()), about}) {
        // Every line, and the About picture, is left out of the tree; asked for directly, it has
        // no name to say.
        const QStringList heard = Heard(Accessible(window));
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (control->objectName().startsWith(u"Line"_s) ||
                control->objectName() == u"picIcon"_s) {
                QVERIFY2(!heard.contains(control->objectName()), qPrintable(control->objectName()));
                QAccessibleInterface* line = Accessible(control);
                QVERIFY(line->state().invisible);
                QCOMPARE(line->text(QAccessible::Name), QString());
            } else if (control->isVisible() && !control->objectName().isEmpty()) {
                QVERIFY2(heard.contains(control->objectName()), qPrintable(control->objectName()));
            }
        }
    }
    // A frame is still a group named by its caption, labelling what it holds.
    QAccessibleInterface* frame = Accessible(child<QWidget>(main(), "Frame1"));
    QCOMPARE(frame->role(), QAccessible::Grouping);
    QCOMPARE(frame->text(QAccessible::Name), u"CALCOLO CAVALLI"_s);
    const auto labelled = frame->relations(QAccessible::Labelled);
    QVERIFY(std::any_of(labelled.begin(), labelled.end(), [&](const auto& relation) {
        return relation.first->object() == child<QWidget>(main(), "Text1");
    }));
    // The title is heard once, with the version: "Corvessa" is not said again for the picture.
    QCOMPARE(Accessible(child<QLabel>(about, "lblTitle"))->text(QAccessible::Name),
             u"Corvessa Versione 1.0"_s);
    QCOMPARE(Accessible(child<QLabel>(about, "picIcon"))->role(), QAccessible::Graphic);
}

// A designed window is announced as a window, also where Qt described it before it was built, and
// where it belongs to another window while it is shown as one of its own.
void tst_Accessibility::designedWindowIsAWindowHoweverItIsMade() {
    QWidget early;
    QCOMPARE(Accessible(&early)->role(), QAccessible::Client);
    DescribeDesignedWindow(&early);
    QCOMPARE(Accessible(&early)->role(), QAccessible::Window);

    QWidget owner;
    QWidget owned(&owner, Qt::Window);
    DescribeDesignedWindow(&owned);
    QCOMPARE(Accessible(&owned)->role(), QAccessible::Window);
    // A plain part of a window stays what Qt has it be.
    QWidget part(&owner);
    QCOMPARE(Accessible(&part)->role(), QAccessible::Client);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
