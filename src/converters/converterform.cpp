// The converter windows.
#include "converterform.h"

#include "runtime/forms/accessibility.h"
#include "runtime/forms/formlayout.h"
#include "runtime/handlerguard.h"
#include "runtime/message.h"
#include "runtime/windowlifetime.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace corvessa {

// What differs between the two converter windows.
struct ConverterDesign {
    FormDesign form;
    QStringView inputLabel;
    QStringView outputLabel;
    QStringView outputUnit;  // what the result is counted in, for assistive technology
    // Control names in tab order. They must match names in the constructor's table, because the
    // constructor looks each one up there.
    std::array<const char*, 4> focusOrder;
    const char* initialFocus;
    // Which of the two fields Command2_Click empties first. Both end up empty either way.
    bool clearResultFirst;
};

namespace {

using K = ControlKind;
using F = FontKind;

// This window starts in the text box, and Tab then goes through the buttons in the order Command1,
// Command2, Command3.
constexpr ConverterDesign kForm2{
    {"Form2", u"Convertitore CV - Kw", {3855, 2070}, {7905, 915}},
    u"Inserire CV",
    u"I Kw sono",
    u"Kw",
    {"Text1", "Command1", "Command2", "Command3"},
    "Text1",
    true,
};

// The tab order runs the other way round here: focus starts on the calculate button, and the text
// box comes last.
constexpr ConverterDesign kForm3{
    {"Form3", u"Convertitore Kw - CV", {3855, 2085}, {7905, 3780}},
    u"Inserire Kw",
    u"I CV sono",
    u"CV",
    {"Command3", "Command2", "Command1", "Text1"},
    "Command3",
    false,
};

// The reference is to a constant with static storage, so the design_ member that keeps it stays
// valid for the window's whole life.
const ConverterDesign& Design(ConverterKind kind) {
    return kind == ConverterKind::CvToKw ? kForm2 : kForm3;
}

}  // namespace

// Both windows use the same table of controls; only the captions from design_ differ. The order of
// steps matters: BuildForm creates the controls, the lookups by name find them, and only then can
// focus and handlers be set on them.
ConverterForm::ConverterForm(ConverterKind kind, QWidget* parent)
    : QWidget(parent), kind_(kind), design_(Design(kind)) {
    // The buttons keep the window's default font.
    // clang-format off
    const ControlDesign controls[] = {
        // name       kind            parent   caption               left  top   width height font
        {"Label1",   K::Label,       nullptr, design_.inputLabel,   240,  240, 1215,  255, F::Bold},
        {"Text1",    K::TextBox,     nullptr, u"",                 1680,  120, 1935,  375, F::LargeBold, 0, kBlue},
        {"Label2",   K::Label,       nullptr, design_.outputLabel,  240,  960, 1215,  255, F::Bold},
        {"Label3",   K::ResultLabel, nullptr, u"",                 1680,  840, 1935,  375, F::LargeBold, -1, kBlue},
        {"Command1", K::Button,      nullptr, u"&Esci",             240, 1560,  975,  375},
        {"Command2", K::Button,      nullptr, u"Ca&ncella",        1440, 1560,  975,  375},
        {"Command3", K::Button,      nullptr, u"&Calcola",         2640, 1560,  975,  375},
    };
    // clang-format on
    BuildForm(this, design_.form, controls);

    // The names must match the table above, and the type asked for must fit the control's kind.
    // The handlers use these pointers without checking them.
    Text1 = Control<QLineEdit>(this, "Text1");
    Label3 = Control<QLabel>(this, "Label3");
    Command1 = Control<QPushButton>(this, "Command1");
    Command2 = Control<QPushButton>(this, "Command2");
    Command3 = Control<QPushButton>(this, "Command3");
    Control<QLabel>(this, "Label1")->setBuddy(Text1);
    DescribeResult(Label3, Control<QLabel>(this, "Label2"), design_.outputUnit.toString());

    // Starts at 1 because each step links a control to the one before it: four names make three
    // links. For Form3 these are Command3 to Command2, Command2 to Command1, and Command1 to
    // Text1.
    for (std::size_t i = 1; i < design_.focusOrder.size(); ++i) {
        QWidget::setTabOrder(Control<QWidget>(this, design_.focusOrder[i - 1]),
                             Control<QWidget>(this, design_.focusOrder[i]));
    }
    Control<QWidget>(this, design_.initialFocus)->setFocus();

    // The guard is a child of the window, so Qt deletes it together with the window.
    auto* handlers = new HandlerGuard(this);
    handlers->connect(Command1, &QPushButton::clicked, this, &ConverterForm::Command1_Click);
    handlers->connect(Command2, &QPushButton::clicked, this, &ConverterForm::Command2_Click);
    handlers->connect(Command3, &QPushButton::clicked, this, &ConverterForm::Command3_Click);
}

void ConverterForm::Command1_Click() {
    close();
}

void ConverterForm::Command2_Click() {
    if (design_.clearResultFirst) {
        Label3->clear();
        Text1->clear();
    } else {
        Text1->clear();
        Label3->clear();
    }
}

// The text is read afresh on every click, and kind_ picks both the direction of the conversion and
// the wording of the message for an empty box.
void ConverterForm::Command3_Click() {
    PresentOutcome(this, ConvertPower(Text1->text(), kind_), Label3);
}

// Each kind has its own static slot, so both converters can be open at the same time. A QPointer
// turns null when its window is deleted, so a slot never keeps a dangling pointer.
ConverterForm* ShowConverter(ConverterKind kind) {
    static QPointer<ConverterForm> form2;
    static QPointer<ConverterForm> form3;
    // This must be a reference: with a copy, a newly created window would not be remembered in the
    // static slot.
    QPointer<ConverterForm>& slot = kind == ConverterKind::CvToKw ? form2 : form3;
    return ShowWindow(slot, [kind] { return new ConverterForm(kind); });
}

}  // namespace corvessa
