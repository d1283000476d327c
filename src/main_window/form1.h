// The main window: the horsepower frame, the weight-to-power frame, the exit button and the menu
// bar, whose items repeat the buttons and open the converters and the About window.
#pragma once

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QRadioButton;

namespace corvessa {

class HandlerGuard;

class Form1 : public QWidget {
    Q_OBJECT
  public:
    explicit Form1(QWidget* parent = nullptr);

  protected:
    // "&Calcola CV" and the menu "&Convertitore" share their access key: Alt+C presses the button,
    // and the menu opens from the menu bar's keyboard navigation (Alt, then C or the arrows).
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Each button and menu item has a handler of its own; a menu item that repeats a button does
    // exactly what the button does.
    void Command1_Click();
    void calcolacvmenu_Click();
    void Command2_Click();
    void cancellamodulocv_Click();
    void Command3_Click();
    void calcolarapportopp_Click();
    void Command4_Click();
    void cancellapp_Click();
    void Command5_Click();
    void esci_Click();
    void cvkw_Click();
    void kwcv_Click();
    void informazioni_Click();

    void createMenus();
    void createConnections();

    void ComputeCV();
    void ClearCVFrame();
    void ComputeWeightPerCV();
    void ClearWeightFrame();

    QLineEdit* Text1;
    QLineEdit* Text2;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QRadioButton* Option3;
    QCheckBox* Check1;
    QPushButton* Command1;
    QPushButton* Command2;
    QLabel* Label4;
    QLineEdit* Text3;
    QLineEdit* Text4;
    QPushButton* Command3;
    QPushButton* Command4;
    QLabel* Label9;
    QPushButton* Command5;

    HandlerGuard* handlers_;
    QMenuBar* menuBar_;
    QAction* calcolacvmenu;
    QAction* calcolarapportopp;
    QAction* esci;
    QAction* cancellamodulocv;
    QAction* cancellapp;
    QAction* cvkw;
    QAction* kwcv;
    QAction* informazioni;
};

// Shows the main window, creating it when it is not open.
Form1* ShowForm1();

}  // namespace corvessa
