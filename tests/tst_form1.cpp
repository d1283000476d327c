// The main window through its real widgets: layout, keyboard access, menu, and both calculations
// from the buttons and the menu items, with the real message boxes.
#include "main_window/form1.h"
#include "runtime/formlayout.h"
#include "runtime/startup.h"
#include "support/menus.h"
#include "support/session.h"
#include "support/windows.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

const QLocale kC = QLocale::c();
const QLocale kItalian(QLocale::Italian, QLocale::Italy);

enum class Via { Button, Menu };

}  // namespace

Q_DECLARE_METATYPE(Via)

class tst_Form1 : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase() {
        IgnoreOffscreenPlatformNotices();
        SetUpApplication();
    }
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void nothingIsClipped();
    void focusOrder();
    void accessKeys();
    void menuBar();
    void accessibleNames();
    void qtTextsAreItalian();
    void resultCanBeSelectedAndCopied();

    void computeCV_data();
    void computeCV();
    void computeCVFailureKeepsLastResult();
    void clearCVFrame_data();
    void clearCVFrame();
    void optionChangeRemovesIncrease();
    void computeWeightPerCV_data();
    void computeWeightPerCV();
    void clearWeightFrame_data();
    void clearWeightFrame();
    void exitClosesOnlyTheMainWindow_data();
    void exitClosesOnlyTheMainWindow();

  private:
    template <typename T>
    T* child(const char* name) {
        T* widget = form_->findChild<T*>(QLatin1StringView(name));
        if (!widget) {
            qFatal("no control %s", name);
        }
        return widget;
    }
    void type(const char* box, const QString& text);

    WindowSession session_;
    Form1* form_ = nullptr;
    const MessageBoxes* boxes_ = nullptr;
};

void tst_Form1::init() {
    QVERIFY(session_.start());
    form_ = session_.main();
    boxes_ = &session_.boxes();
}

void tst_Form1::cleanup() {
    QLocale::setDefault(kC);
    const QString problems = session_.finish();
    QVERIFY2(problems.isEmpty(), qPrintable(problems));
}

void tst_Form1::type(const char* box, const QString& text) {
    auto* edit = child<QLineEdit>(box);
    TypeInto(edit, text);
    QCOMPARE(edit->text(), text);
}

void tst_Form1::window() {
    QCOMPARE(form_->windowTitle(), u"Calcolatore Corvessa - MORVAKEL"_s);
    const Qt::WindowFlags flags = form_->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!form_->windowIcon().isNull());
    QCOMPARE(form_->windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}}));

    const qreal dpi = form_->screen()->logicalDotsPerInchY();
    const QWidget* client = form_->findChild<QWidget*>(u"client"_s);
    QCOMPARE(client->size(), QSize(TwipsToPixels(7830, dpi), TwipsToPixels(7590, dpi)));
    // Fixed: the window cannot be resized.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QCOMPARE(form_->size().height(), client->height() + form_->findChild<QMenuBar*>()->height());
}

void tst_Form1::controls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parentName");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("large");
    // Input boxes and result labels: blue, centred, large bold.
    QTest::newRow("Text1") << u"Text1"_s << u"Frame1"_s << QRect(240, 720, 2415, 405) << true;
    QTest::newRow("Text2") << u"Text2"_s << u"Frame1"_s << QRect(240, 1680, 2895, 405) << true;
    QTest::newRow("Label4") << u"Label4"_s << u"Frame1"_s << QRect(4080, 2280, 2295, 375) << true;
    QTest::newRow("Text3") << u"Text3"_s << u"Frame2"_s << QRect(240, 600, 2775, 375) << true;
    QTest::newRow("Text4") << u"Text4"_s << u"Frame2"_s << QRect(4080, 600, 2535, 375) << true;
    QTest::newRow("Label9") << u"Label9"_s << u"Frame2"_s << QRect(3840, 1320, 2055, 375) << true;
    QTest::newRow("Frame2") << u"Frame2"_s << u"client"_s << QRect(120, 4440, 7575, 2415) << false;
    QTest::newRow("Check1") << u"Check1"_s << u"Frame1"_s << QRect(4200, 2880, 2655, 195) << false;
    QTest::newRow("Command5") << u"Command5"_s << u"client"_s << QRect(6120, 7080, 1335, 375)
                              << false;
}

void tst_Form1::controls() {
    QFETCH(QString, name);
    QFETCH(QString, parentName);
    QFETCH(QRect, twips);
    QFETCH(bool, large);
    const auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parentName);
    const qreal dpi = form_->screen()->logicalDotsPerInchY();
    QCOMPARE(control->geometry(),
             QRect(TwipsToPixels(twips.x(), dpi), TwipsToPixels(twips.y(), dpi),
                   TwipsToPixels(twips.width(), dpi), TwipsToPixels(twips.height(), dpi)));
    QVERIFY(control->font().bold());
    QCOMPARE(control->font().pointSizeF(), large ? 9.75 : 8.25);
    QCOMPARE(QFontInfo(control->font()).family(), u"Liberation Sans"_s);
    if (large) {
        const QPalette::ColorRole role =
            qobject_cast<const QLineEdit*>(control) ? QPalette::Text : QPalette::WindowText;
        QCOMPARE(control->palette().color(role), QColor(Qt::blue));
        const auto* label = qobject_cast<const QLabel*>(control);
        const auto* edit = qobject_cast<const QLineEdit*>(control);
        QCOMPARE(label ? label->alignment() : edit->alignment(), Qt::AlignCenter);
        if (label) {
            QVERIFY(label->autoFillBackground());
            QCOMPARE(label->palette().color(QPalette::Window),
                     QApplication::palette().color(QPalette::Base));
            QVERIFY(label->text().isEmpty());
        } else {
            QVERIFY(edit->text().isEmpty());
        }
    }
}

void tst_Form1::nothingIsClipped() {
    QCOMPARE(ClippedControls(form_), QStringList());
    // The widest results still show whole.
    type("Text1", u"-1e200"_s);
    type("Text2", u"1e100"_s);
    QTest::mouseClick(child<QCheckBox>("Check1"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label4")->text(), u"-8.73710700658831E+294"_s);
    type("Text3", u"-1e-300"_s);
    type("Text4", u"3e8"_s);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label9")->text(), u"-3.33333333333333E-309"_s);
    QCOMPARE(ClippedControls(form_), QStringList());
    QVERIFY(boxes_->seen().isEmpty());
    // Typed numbers as long as the results fit the boxes too.
    for (const char* name : {"Text1", "Text2", "Text3", "Text4"}) {
        auto* edit = child<QLineEdit>(name);
        QVERIFY2(edit->fontMetrics().horizontalAdvance(u"93.0327154061522"_s) <= edit->width() - 8,
                 name);
    }
}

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

void tst_Form1::accessKeys() {
    // Alt and a button's access key presses it; no button is a default button.
    type("Text3", u"3500"_s);
    type("Text4", u"72"_s);
    QTest::keyClick(form_, Qt::Key_O, Qt::AltModifier);
    QTRY_COMPARE(child<QLabel>("Label9")->text(), u"48.6111111111111"_s);
    QTest::keyClick(form_, Qt::Key_N, Qt::AltModifier);
    QTRY_COMPARE(child<QLabel>("Label9")->text(), QString());
    QCOMPARE(child<QLineEdit>("Text3")->text(), QString());

    // The menus open from the keyboard: Alt and the menu's key, then the item's key.
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    QTest::keyClick(form_, Qt::Key_F, Qt::AltModifier);
    QMenu* file = nullptr;
    QTRY_VERIFY((file = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
    QTest::keyClick(file, Qt::Key_L);
    QTRY_COMPARE(child<QLabel>("Label4")->text(), u"32.6620822676198"_s);

    for (auto* button : form_->findChildren<QPushButton*>()) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    QVERIFY(boxes_->seen().isEmpty());
}

void tst_Form1::menuBar() {
    QStringList shown;
    for (QAction* top : form_->findChild<QMenuBar*>()->actions()) {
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

void tst_Form1::accessibleNames() {
    QCOMPARE(child<QLineEdit>("Text1")->accessibleName(), u"Inserire la Cilindrata"_s);
    QCOMPARE(child<QLineEdit>("Text2")->accessibleName(), u"Inserire il regime di max potenza"_s);
    QCOMPARE(child<QLineEdit>("Text3")->accessibleName(), u"Inserire il peso del trattore in Kg"_s);
    QCOMPARE(child<QLineEdit>("Text4")->accessibleName(), u"Inserire i Cavalli del trattore"_s);
}

void tst_Form1::qtTextsAreItalian() {
    QStringList texts;
    std::unique_ptr<QMenu> menu(child<QLineEdit>("Text1")->createStandardContextMenu());
    for (QAction* action : menu->actions()) {
        texts << action->text().section(u'\t', 0, 0);
    }
    QVERIFY2(texts.contains(u"&Copia"_s) && texts.contains(u"&Incolla"_s),
             qPrintable(texts.join(u", "_s)));
}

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
    QTest::mousePress(result, Qt::LeftButton, {}, QPoint(1, middle));
    QTest::mouseMove(result, QPoint(result->width() / 2, middle));
    QTest::mouseMove(result, QPoint(result->width() - 1, middle));
    QTest::mouseRelease(result, Qt::LeftButton, {}, QPoint(result->width() - 1, middle));
    QCOMPARE(result->selectedText(), u"48.6111111111111"_s);
    // The focus stayed where it was.
    QCOMPARE(QApplication::focusWidget(), focused);
}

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
    QLocale::setDefault(locale);

    type("Text1", displacement);
    type("Text2", speed);
    if (fourValves) {
        QTest::mouseClick(child<QCheckBox>("Check1"), Qt::LeftButton);
    }
    if (!option.isEmpty()) {
        QTest::mouseClick(child<QRadioButton>(option.toLatin1().constData()), Qt::LeftButton);
    }
    if (via == Via::Button) {
        QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    } else {
        QVERIFY(ChooseMenuItem(form_, "file", "calcolacvmenu"));
    }
    QTRY_COMPARE(child<QLabel>("Label4")->text(), result);
    QCOMPARE(boxes_->texts(), messages);
    for (const MessageBoxes::Seen& box : boxes_->seen()) {
        QCOMPARE(box.title, u"Corvessa"_s);
        QVERIFY(!box.hasIcon);
        QCOMPARE(box.buttons.size(), 1);
    }
}

void tst_Form1::computeCVFailureKeepsLastResult() {
    type("Text1", u"1600"_s);
    type("Text2", u"2500"_s);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(child<QLabel>("Label4")->text(), u"32.6620822676198"_s);
    type("Text1", u"1e308"_s);
    type("Text2", u"10"_s);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QCOMPARE(boxes_->texts(), QStringList{u"Errore di calcolo: risultato troppo grande"_s});
    QCOMPARE(child<QLabel>("Label4")->text(), u"32.6620822676198"_s);
    QVERIFY(form_->isVisible());
}

void tst_Form1::clearCVFrame_data() {
    QTest::addColumn<Via>("via");
    QTest::newRow("button") << Via::Button;
    QTest::newRow("menu") << Via::Menu;
}

void tst_Form1::clearCVFrame() {
    QFETCH(Via, via);
    type("Text1", u"4000"_s);
    type("Text2", u"2200"_s);
    type("Text3", u"3500"_s);
    QTest::mouseClick(child<QCheckBox>("Check1"), Qt::LeftButton);
    QTest::mouseClick(child<QRadioButton>("Option3"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("Command1"), Qt::LeftButton);
    QVERIFY(!child<QLabel>("Label4")->text().isEmpty());
    if (via == Via::Button) {
        QTest::mouseClick(child<QPushButton>("Command2"), Qt::LeftButton);
    } else {
        QVERIFY(ChooseMenuItem(form_, "modifica", "cancellamodulocv"));
    }
    QTRY_COMPARE(child<QLabel>("Label4")->text(), QString());
    QCOMPARE(child<QLineEdit>("Text1")->text(), QString());
    QCOMPARE(child<QLineEdit>("Text2")->text(), QString());
    // The other frame, the check box and the options keep their state.
    QCOMPARE(child<QLineEdit>("Text3")->text(), u"3500"_s);
    QVERIFY(child<QCheckBox>("Check1")->isChecked());
    QVERIFY(child<QRadioButton>("Option3")->isChecked());
}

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

void tst_Form1::computeWeightPerCV_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<Via>("via");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("power");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("result");

    const QString previous = u"previous"_s;
    QTest::newRow("C: 3500 / 72, button")
        << kC << Via::Button << u"3500"_s << u"72"_s << QStringList() << u"48.6111111111111"_s;
    QTest::newRow("it_IT: 3500 / 72, menu")
        << kItalian << Via::Menu << u"3500"_s << u"72"_s << QStringList() << u"48,6111111111111"_s;
    QTest::newRow("C: both empty keeps the result")
        << kC << Via::Button << QString() << QString()
        << QStringList{u"Inserire il peso del trattore in kg"_s, u"Inserire i CV del trattore"_s}
        << previous;
    QTest::newRow("C: weight empty")
        << kC << Via::Menu << QString() << u"80"_s
        << QStringList{u"Inserire il peso del trattore in kg"_s} << u"0"_s;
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
    QLocale::setDefault(locale);

    // A first result, for the cases that must keep it.
    type("Text3", u"1"_s);
    type("Text4", u"4"_s);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    const QString previous = child<QLabel>("Label9")->text();
    QCOMPARE(previous, QString(u"0.25"_s).replace(u'.', locale.decimalPoint()));
    if (result == u"previous"_s) {
        result = previous;
    }

    type("Text3", weight);
    type("Text4", power);
    if (via == Via::Button) {
        QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    } else {
        QVERIFY(ChooseMenuItem(form_, "file", "calcolarapportopp"));
    }
    QTRY_COMPARE(boxes_->texts(), messages);
    QCOMPARE(child<QLabel>("Label9")->text(), result);
}

void tst_Form1::clearWeightFrame_data() {
    clearCVFrame_data();
}

void tst_Form1::clearWeightFrame() {
    QFETCH(Via, via);
    type("Text1", u"4000"_s);
    type("Text3", u"3500"_s);
    type("Text4", u"72"_s);
    QTest::mouseClick(child<QPushButton>("Command3"), Qt::LeftButton);
    if (via == Via::Button) {
        QTest::mouseClick(child<QPushButton>("Command4"), Qt::LeftButton);
    } else {
        QVERIFY(ChooseMenuItem(form_, "modifica", "cancellapp"));
    }
    QTRY_COMPARE(child<QLabel>("Label9")->text(), QString());
    QCOMPARE(child<QLineEdit>("Text3")->text(), QString());
    QCOMPARE(child<QLineEdit>("Text4")->text(), QString());
    QCOMPARE(child<QLineEdit>("Text1")->text(), u"4000"_s);
}

void tst_Form1::exitClosesOnlyTheMainWindow_data() {
    clearCVFrame_data();
}

void tst_Form1::exitClosesOnlyTheMainWindow() {
    QFETCH(Via, via);
    QVERIFY(ChooseMenuItem(form_, "convertitore", "cvkw"));
    QTRY_COMPARE(OpenWindows(), (QStringList{u"Form1"_s, u"Form2"_s}));
    QPointer<Form1> form = form_;
    form_->activateWindow();
    if (via == Via::Button) {
        QTest::mouseClick(child<QPushButton>("Command5"), Qt::LeftButton);
    } else {
        QVERIFY(ChooseMenuItem(form_, "file", "esci"));
    }
    QTRY_VERIFY(!form);  // destroyed with its contents
    QCOMPARE(OpenWindows(), QStringList{u"Form2"_s});
}

QTEST_MAIN(tst_Form1)
#include "tst_form1.moc"
