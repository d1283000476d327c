// The main window.
#include "form1.h"

#include "about/frmabout.h"
#include "calculations.h"
#include "converters/converterform.h"
#include "runtime/forms/accessibility.h"
#include "runtime/forms/formlayout.h"
#include "runtime/handlerguard.h"
#include "runtime/message.h"
#include "runtime/windowlifetime.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcutEvent>

namespace corvessa {
namespace {

using K = ControlKind;
using F = FontKind;

// The frames' captions are drawn in the classic Windows desktop colour.
constexpr int kDesktopColour = 0x00A56E3A;

constexpr FormDesign kForm{"Form1", u"Calcolatore Corvessa - MORVAKEL", {7830, 7590}, {210, 780}};

// clang-format off
constexpr ControlDesign kControls[] = {
    // name        kind              parent    caption                                            left  top   width height font          tab colour
    {"Frame1",   K::Frame,        nullptr,  u"CALCOLO CAVALLI",                                   120,  240, 7575, 3855, F::Bold,      19, kDesktopColour},
    {"Text1",    K::TextBox,      "Frame1", u"",                                                  240,  720, 2415,  405, F::LargeBold,  0, kBlue},
    {"Text2",    K::TextBox,      "Frame1", u"",                                                  240, 1680, 2895,  405, F::LargeBold,  1, kBlue},
    {"Option1",  K::OptionButton, "Frame1", u"Se il motore è aspirato",                          3840,  720, 2895,  255, F::Bold,       2},
    {"Option2",  K::OptionButton, "Frame1", u"Se il motore è Turbocompresso",                    3840, 1200, 3015,  255, F::Bold,       3},
    {"Option3",  K::OptionButton, "Frame1", u"Se il motore è Turbo Intercooler",                 3840, 1680, 3255,  255, F::Bold,       4},
    {"Check1",   K::CheckBox,     "Frame1", u"4 valvole per cilindro",                           4200, 2880, 2655,  195, F::Bold,       5},
    {"Command1", K::Button,       "Frame1", u"&Calcola CV",                                      4320, 3360, 1815,  375, F::Bold,       6},
    {"Command2", K::Button,       "Frame1", u"C&ancella",                                        1440, 3360, 1815,  375, F::Bold,       8},
    {"Label1",   K::Label,        "Frame1", u"Inserire la Cilindrata",                            240,  480, 1935,  255, F::Bold,      24},
    {"Label2",   K::Label,        "Frame1", u"Inserire il regime di max potenza",                 240, 1440, 3255,  255, F::Bold,      23},
    {"Label3",   K::Label,        "Frame1", u"Il Trattore sviluppa una potenza di ",              960, 2400, 3015,  255, F::Bold,      22},
    {"Label4",   K::ResultLabel,  "Frame1", u"",                                                 4080, 2280, 2295,  375, F::LargeBold, 21, kBlue},
    {"Label5",   K::Label,        "Frame1", u"CV",                                               6480, 2400,  255,  255, F::Bold,      20},
    {"Line2",    K::Line,         "Frame1", u"",                                                 3720,  600,    0, 1560},
    {"Frame2",   K::Frame,        nullptr,  u"CALCOLO RAPPORTO PESO / POTENZA",                   120, 4440, 7575, 2415, F::Bold,       7, kDesktopColour},
    {"Text3",    K::TextBox,      "Frame2", u"",                                                  240,  600, 2775,  375, F::LargeBold,  9, kBlue},
    {"Text4",    K::TextBox,      "Frame2", u"",                                                 4080,  600, 2535,  375, F::LargeBold, 10, kBlue},
    {"Command3", K::Button,       "Frame2", u"Calc&ola rapporto",                                3960, 1920, 1815,  375, F::Bold,      11},
    {"Command4", K::Button,       "Frame2", u"Ca&ncella",                                        1440, 1920, 1815,  375, F::Bold,      12},
    {"Label6",   K::Label,        "Frame2", u"Inserire il peso del trattore in Kg",               240,  360, 2895,  255, F::Bold,      18},
    {"Label7",   K::Label,        "Frame2", u"Inserire i Cavalli del trattore",                  4080,  360, 2895,  255, F::Bold,      17},
    {"Line1",    K::Line,         "Frame2", u"",                                                 3600,  360,    0,  600},
    {"Label8",   K::Label,        "Frame2", u"Il rapporto peso/potenza del trattore è di ",       240, 1440, 3495,  255, F::Bold,      16},
    {"Label9",   K::ResultLabel,  "Frame2", u"",                                                 3840, 1320, 2055,  375, F::LargeBold, 15, kBlue},
    {"Label10",  K::Label,        "Frame2", u"Kg per Cavallo",                                   6000, 1440, 1335,  255, F::Bold,      14},
    {"Command5", K::Button,       nullptr,  u"&Esci",                                            6120, 7080, 1335,  375, F::Bold,      13},
};
// clang-format on

}  // namespace

// The order of steps matters. BuildForm creates the controls, the lookups below fill the members,
// and the menus and the guard must exist before the connections are made. Until then the pointer
// members hold no usable value, as they have no initialisers.
Form1::Form1(QWidget* parent) : QWidget(parent) {
    BuildForm(this, kForm, kControls);

    // The names must match those in kControls, and each type must fit the control's kind. A
    // control renamed in the table has to be renamed here, and in the label lookups below, as
    // well.
    Text1 = Control<QLineEdit>(this, "Text1");
    Text2 = Control<QLineEdit>(this, "Text2");
    Option1 = Control<QRadioButton>(this, "Option1");
    Option2 = Control<QRadioButton>(this, "Option2");
    Option3 = Control<QRadioButton>(this, "Option3");
    Check1 = Control<QCheckBox>(this, "Check1");
    Command1 = Control<QPushButton>(this, "Command1");
    Command2 = Control<QPushButton>(this, "Command2");
    Label4 = Control<QLabel>(this, "Label4");
    Text3 = Control<QLineEdit>(this, "Text3");
    Text4 = Control<QLineEdit>(this, "Text4");
    Command3 = Control<QPushButton>(this, "Command3");
    Command4 = Control<QPushButton>(this, "Command4");
    Label9 = Control<QLabel>(this, "Label9");
    Command5 = Control<QPushButton>(this, "Command5");

    // A screen reader announces each text box by the label that describes it.
    const std::pair<QLineEdit*, const char*> described[] = {
        {Text1, "Label1"}, {Text2, "Label2"}, {Text3, "Label6"}, {Text4, "Label7"}};
    // None of these four label captions contains an ampersand, so making the text box a buddy adds
    // no access key that could clash with a button or a menu.
    for (const auto& [box, label] : described) {
        Control<QLabel>(this, label)->setBuddy(box);
    }
    // And each result by the label before it, with the unit after it.
    DescribeResult(Label4, Control<QLabel>(this, "Label3"),
                   Control<QLabel>(this, "Label5")->text());
    DescribeResult(Label9, Control<QLabel>(this, "Label8"),
                   Control<QLabel>(this, "Label10")->text());

    // Created before createConnections, which makes every connection through it. As a child of the
    // window it is deleted with it.
    handlers_ = new HandlerGuard(this);
    // Must come before createConnections, which uses the actions created here, and before the
    // event filter is installed on menuBar_.
    createMenus();
    createConnections();
    // Qt sends a shortcut event to the widget that owns the access key, here either the button or
    // the menu bar. Both are filtered, since either may be offered Alt+C first.
    Command1->installEventFilter(this);
    menuBar_->installEventFilter(this);
    Text1->setFocus();
}

// Builds the menu bar and stores each item's action in a member for createConnections. Menus,
// items and separators all get object names, so they can be found by name like the controls.
void Form1::createMenus() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("menuBar"));
    // Relies on the layout that BuildForm has given the window. The layout keeps the bar above the
    // content and reserves its height, so the frames are not covered.
    layout()->setMenuBar(menuBar_);

    const auto addMenu = [this](const char* name, const QString& caption) {
        QMenu* menu = menuBar_->addMenu(caption);
        menu->setObjectName(QLatin1StringView(name));
        // A menu and the action that represents it in the bar are separate objects, so the name is
        // set on both.
        menu->menuAction()->setObjectName(QLatin1StringView(name));
        return menu;
    };
    const auto addItem = [](QMenu* menu, const char* name, const QString& caption) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QLatin1StringView(name));
        return action;
    };
    const auto addSeparator = [](QMenu* menu, const char* name) {
        // addSeparator returns the separator's own action, which is what receives the name.
        menu->addSeparator()->setObjectName(QLatin1StringView(name));
    };

    QMenu* file = addMenu("file", QStringLiteral("&File"));
    // The access keys of items work only while their menu is open, so they need to differ only
    // within one menu: L, C and E here. That is why esci can use the same letter as the Command5
    // button.
    calcolacvmenu = addItem(file, "calcolacvmenu", QStringLiteral("Ca&lcola i CV"));
    calcolarapportopp =
        addItem(file, "calcolarapportopp", QStringLiteral("Cal&cola il rapporto P/P"));
    addSeparator(file, "s1");
    esci = addItem(file, "esci", QStringLiteral("&Esci"));

    QMenu* modifica = addMenu("modifica", QStringLiteral("&Modifica"));
    cancellamodulocv = addItem(modifica, "cancellamodulocv", QStringLiteral("Ca&ncella modulo CV"));
    addSeparator(modifica, "s2");
    cancellapp = addItem(modifica, "cancellapp", QStringLiteral("Canc&ella modulo rapporto P/P"));

    // C is the only letter that a menu title in the bar shares with a button: the titles use F, M,
    // C and ?, the buttons C, A, O, N and E. A new title or button should avoid these letters, or
    // eventFilter has to handle the clash too.
    QMenu* convertitore = addMenu("convertitore", QStringLiteral("&Convertitore"));
    cvkw = addItem(convertitore, "cvkw", QStringLiteral("CV in Kw"));
    addSeparator(convertitore, "s3");
    kwcv = addItem(convertitore, "kwcv", QStringLiteral("Kw in CV"));

    QMenu* x = addMenu("x", QStringLiteral("&?"));
    informazioni = addItem(x, "informazioni", QStringLiteral("In&formazioni"));
}

// Runs once, at the end of construction. Calling it again would connect each signal twice, so one
// click would run its handler twice. A new button or menu item needs its connection added here.
void Form1::createConnections() {
    handlers_->connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    handlers_->connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    handlers_->connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    handlers_->connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    handlers_->connect(Command5, &QPushButton::clicked, this, &Form1::Command5_Click);
    handlers_->connect(calcolacvmenu, &QAction::triggered, this, &Form1::calcolacvmenu_Click);
    handlers_->connect(calcolarapportopp, &QAction::triggered, this,
                       &Form1::calcolarapportopp_Click);
    handlers_->connect(esci, &QAction::triggered, this, &Form1::esci_Click);
    handlers_->connect(cancellamodulocv, &QAction::triggered, this, &Form1::cancellamodulocv_Click);
    handlers_->connect(cancellapp, &QAction::triggered, this, &Form1::cancellapp_Click);
    handlers_->connect(cvkw, &QAction::triggered, this, &Form1::cvkw_Click);
    handlers_->connect(kwcv, &QAction::triggered, this, &Form1::kwcv_Click);
    handlers_->connect(informazioni, &QAction::triggered, this, &Form1::informazioni_Click);
}

// Sees the events of Command1 and menuBar_ before they do. Only the Alt+C shortcut is taken;
// everything else, such as Alt+F for the file menu, goes on to the base class and then to its
// target.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    // Alt+C is ambiguous between the button and the menu; the shortcut map offers it to each in
    // turn. Whichever gets it, the button is pressed.
    if (event->type() == QEvent::Shortcut &&
        static_cast<QShortcutEvent*>(event)->key() ==
            QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key_C))) {
        // For an ambiguous shortcut Qt would only move the focus to the button, so the press is
        // made here. animateClick shows the button going down and emits clicked on release a
        // moment later, so the calculation starts in Command1_Click after this function has
        // returned.
        Command1->animateClick();
        // Stops the event here; otherwise the button or the menu bar would also react to the same
        // key press.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::Command1_Click() {
    ComputeCV();
}
// Calls the calculation directly rather than through the button, so Command1 is not shown as
// pressed.
void Form1::calcolacvmenu_Click() {
    ComputeCV();
}
void Form1::Command2_Click() {
    ClearCVFrame();
}
void Form1::cancellamodulocv_Click() {
    ClearCVFrame();
}
void Form1::Command3_Click() {
    ComputeWeightPerCV();
}
void Form1::calcolarapportopp_Click() {
    ComputeWeightPerCV();
}
void Form1::Command4_Click() {
    ClearWeightFrame();
}
void Form1::cancellapp_Click() {
    ClearWeightFrame();
}
void Form1::Command5_Click() {
    close();
}
void Form1::esci_Click() {
    close();
}
// The converter is opened without a parent, so it is a window of its own and is not deleted along
// with this one.
void Form1::cvkw_Click() {
    ShowConverter(ConverterKind::CvToKw);
}
void Form1::kwcv_Click() {
    ShowConverter(ConverterKind::KwToCv);
}
void Form1::informazioni_Click() {
    ShowAbout();
}

// Collects the frame's state and passes it to CalculateCV. For example, 4000 and 2200 give about
// 71.86 CV; four valves raise that to about 76.89, and Turbocharged raises it further to about
// 93.03.
void Form1::ComputeCV() {
    // The values are matched to CVInput's members by position. The two texts have the same type,
    // so swapping them would still compile but would make the messages name the wrong box.
    CVInput input{Text1->text(), Text2->text(), Check1->isChecked(), EngineType::None};
    // With no option chosen the engine stays None, which CalculateCV treats like Aspirated:
    // neither adds an increase.
    if (Option1->isChecked()) {
        input.engine = EngineType::Aspirated;
    } else if (Option2->isChecked()) {
        input.engine = EngineType::Turbocharged;
    } else if (Option3->isChecked()) {
        input.engine = EngineType::TurboIntercooler;
    }
    // The outcome can hold several things at once. An empty box adds a message but does not stop
    // the calculation, and a failure during an increase leaves the last good result in place
    // beside the failure.
    PresentOutcome(this, CalculateCV(input), Label4);
}

// Because the choices stay, the next calculation still applies the engine type and the four valves
// selected before.
void Form1::ClearCVFrame() {
    // The option buttons and the check box keep their state.
    Text1->clear();
    Text2->clear();
    // The result is emptied with its inputs, so no old figure is left beside empty boxes.
    Label4->clear();
}

// 3000 kg and 75 CV give 40. An empty weight adds a message and the division still goes ahead,
// whereas an empty power ends the calculation before it. A typed power of 0 with a nonzero weight
// is reported as a division by zero.
void Form1::ComputeWeightPerCV() {
    PresentOutcome(this, CalculateWeightPerCV(Text3->text(), Text4->text()), Label9);
}

// Touches only this frame; the horsepower frame keeps its texts and its result.
void Form1::ClearWeightFrame() {
    Label9->clear();
    Text3->clear();
    Text4->clear();
}

// The static QPointer remembers the window between calls and turns null when the window is
// deleted, so a later call cannot reach a deleted window. Form1 is created without a parent, which
// makes it a top-level window.
Form1* ShowForm1() {
    static QPointer<Form1> window;
    return ShowWindow(window, [] { return new Form1; });
}

}  // namespace corvessa
