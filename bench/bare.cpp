// The floor the toolkit sets: a bare Qt Widgets program with one window of the main window's size
// holding the same kinds of controls (a group box, labels, text boxes, option buttons, a check box,
// buttons and a menu bar), probed the same way as corvessa.
#include "startupprobe.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* menuBar = new QMenuBar(&window);
    for (const char* title : {"&File", "&Modifica", "&Convertitore", "&?"}) {
        menuBar->addMenu(QString::fromLatin1(title))->addAction(QStringLiteral("Voce"));
    }
    layout->setMenuBar(menuBar);
    auto* client = new QWidget(&window);
    client->setFixedSize(522, 506);
    layout->addWidget(client);
    auto* frame = new QGroupBox(QStringLiteral("Frame"), client);
    frame->setGeometry(8, 16, 505, 257);
    for (int i = 0; i < 4; ++i) {
        (new QLabel(QStringLiteral("Etichetta"), frame))->setGeometry(16, 32 + 40 * i, 150, 17);
        (new QLineEdit(frame))->setGeometry(16, 50 + 40 * i, 160, 27);
    }
    for (int i = 0; i < 3; ++i) {
        (new QRadioButton(QStringLiteral("Opzione"), frame))
            ->setGeometry(256, 48 + 32 * i, 200, 17);
    }
    (new QCheckBox(QStringLiteral("Casella"), frame))->setGeometry(280, 192, 177, 13);
    for (int i = 0; i < 3; ++i) {
        (new QPushButton(QStringLiteral("Pulsante"), client))
            ->setGeometry(96 + 130 * i, 300, 121, 25);
    }
    window.setWindowTitle(QStringLiteral("Bare"));
    corvessa::bench::InstallStartupProbe(&window);
    window.show();
    return QApplication::exec();
}
