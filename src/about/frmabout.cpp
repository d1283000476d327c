// The About window.
#include "frmabout.h"

#include "runtime/application.h"
#include "runtime/forms/formlayout.h"
#include "runtime/handlerguard.h"
#include "runtime/message.h"
#include "runtime/version.h"
#include "runtime/windowlifetime.h"
#include "sysinfo.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace corvessa {
namespace {

// The picture is compiled in: showing it needs no image reader.
#include "resources/about.xpm"

using K = ControlKind;
using F = FontKind;

// The caption is replaced at load. A tool window has no task-bar entry.
constexpr FormDesign kForm{"frmAbout", u"Informazioni", {5715, 3825}, {2340, 1935}, Qt::Tool};

// clang-format off
constexpr ControlDesign kControls[] = {
    // name             kind          parent   caption                                   left  top   width height font  tab colour
    {"picIcon",        K::Picture,   nullptr, u"",                                      240,  240,  480,  480},
    {"lblTitle",       K::Label,     nullptr, u"Corvessa",                             1080,  240, 4005,  345, F::Bold, 4, kBlack},
    {"Label3",         K::Label,     nullptr, kVersionCaption,                        1080,  600, 3615,  255, F::WindowDefault, 8},
    {"lblDescription", K::Label,     nullptr,
        u"Programma che permette di calcolare i cavalli di un trattore, conoscendo alcune informazioni "
        u"come: cilindrata, giri/min a cui sviluppa la massima potenza, tipo di alimentazione, valvole "
        u"per cilindro. C'è inoltre la possibilità di calcolare il rapporto Peso/Potenza, parametro "
        u"molto importante nella valutazione della trarttrice",                       1050,  960, 4125, 1170, F::WindowDefault, 2, kBlack, 1, true},
    {"Label2",         K::Label,     nullptr, u"Ideato e programmato da Morvakel",     1080, 2280, 4455,  255, F::Bold, 7, kBlue},
    // Grey over white one twip lower: an etched separator above the buttons.
    {"Line1_1",        K::Line,      nullptr, u"",                                       90, 2685, 5564,    0, F::WindowDefault, -1, kGrey},
    {"Line1_0",        K::Line,      nullptr, u"",                                      105, 2700, 5549,    0, F::WindowDefault, -1, kWhite, 2},
    {"lblDisclaimer",  K::Label,     nullptr, u"Supportato dai seguenti Sistemi Operativi:", 120, 2880, 3030, 300, F::WindowDefault, 3, kBlack},
    {"Label1",         K::Label,     nullptr, u"Windows (95, 98, ME, NT, 2000, XP, Server 2003)", 120, 3240, 3735, 255, F::WindowDefault, 5},
    {"cmdOK",          K::Button,    nullptr, u"OK",                                   4245, 2865, 1260,  345, F::WindowDefault, 0},
    {"cmdSysInfo",     K::Button,    nullptr, u"&System Info...",                      4260, 3315, 1245,  345, F::WindowDefault, 1},
};
// clang-format on

}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
    BuildForm(this, kForm, kControls);
    // Qt lets tool windows close without ending the program; this one counts as an open window.
    setAttribute(Qt::WA_QuitOnClose, true);

    auto* picture = Control<QLabel>(this, "picIcon");
    picture->setPixmap(QPixmap(about_xpm));
    lblTitle = Control<QLabel>(this, "lblTitle");
    cmdOK = Control<QPushButton>(this, "cmdOK");
    cmdSysInfo = Control<QPushButton>(this, "cmdSysInfo");
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);
    cmdSysInfo->setAutoDefault(true);
    cmdOK->setFocus();

    auto* handlers = new HandlerGuard(this);
    handlers->connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);
    handlers->connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::cmdSysInfo_Click);
    Form_Load();
    // The title is heard with the version below it, as one sentence: where a dialog opens, Orca
    // reads its labels of three words or more, and "Corvessa" and "Versione 1.0" alone would go
    // unheard.
    lblTitle->setAccessibleName(lblTitle->text() + u' ' + Control<QLabel>(this, "Label3")->text());
}

void frmAbout::Form_Load() {
    setWindowTitle(QStringLiteral("Informazioni su ") + ApplicationTitle());
    lblTitle->setText(ApplicationTitle());
}

void frmAbout::cmdOK_Click() {
    close();
}

void frmAbout::cmdSysInfo_Click() {
    StartSysInfo();
}

void frmAbout::StartSysInfo() {
    if (!LaunchSystemInfoTool(PlatformSystemInfoTool())) {
        ShowMessage(this, QStringLiteral(
                              "Le informazioni sul sistema non sono disponibili in questa fase"));
    }
}

void frmAbout::reject() {
    cmdOK->click();
}

void frmAbout::closeEvent(QCloseEvent* event) {
    // Closed like the other windows; a dialog would answer the close with reject(), which here
    // presses OK and closes it again.
    event->accept();
}

frmAbout* ShowAbout() {
    static QPointer<frmAbout> window;
    return ShowWindow(window, [] { return new frmAbout; });
}

}  // namespace corvessa
