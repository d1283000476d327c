// The CV-to-kW and kW-to-CV converter windows: one window class, configured by the differences
// between the two.
#pragma once

#include "conversions.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace corvessa {

struct ConverterDesign;

class ConverterForm : public QWidget {
    Q_OBJECT
  public:
    explicit ConverterForm(ConverterKind kind, QWidget* parent = nullptr);

  private:
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();

    ConverterKind kind_;
    const ConverterDesign& design_;
    QLineEdit* Text1;
    QLabel* Label3;
    QPushButton* Command1;
    QPushButton* Command2;
    QPushButton* Command3;
};

// Shows the converter of that kind, Form2 for CV to kW and Form3 for kW to CV, creating it when it
// is not open.
ConverterForm* ShowConverter(ConverterKind kind);

}  // namespace corvessa
