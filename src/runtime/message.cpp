// The program's message box.
#include "message.h"

#include "application.h"
#include "forms/accessibility.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace corvessa {

void ShowMessage(QWidget* parent, const QString& prompt) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    const QPointer<QWidget> window = parent ? parent->window() : nullptr;
    box.exec();
    // The focus goes back to the window that showed the box, where it is still open. A window
    // manager passes the focus on as it chooses once the box has gone, and some pass over a tool
    // window such as About (openbox gives it to the main window).
    if (window && window->isVisible()) {
        window->activateWindow();
    }
}

void PresentOutcome(QWidget* window, const CalculationOutcome& outcome, QLabel* resultField) {
    for (const QString& message : outcome.messages) {
        ShowMessage(window, message);
    }
    if (outcome.result) {
        resultField->setText(*outcome.result);
        AnnounceResult(resultField);
    }
    if (outcome.failure) {
        ShowMessage(window, FailureMessage(*outcome.failure));
    }
}

}  // namespace corvessa
