// The program's message box.
#include "message.h"

#include "application.h"
#include "forms/accessibility.h"

#include <QLabel>
#include <QMessageBox>

namespace corvessa {

void ShowMessage(QWidget* parent, const QString& prompt) {
    QMessageBox box(QMessageBox::NoIcon, ApplicationTitle(), prompt, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
