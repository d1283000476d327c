// The About window: the program's title, version, author, description and supported systems, and
// a button that starts the system information tool.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace corvessa {

class frmAbout : public QDialog {
    Q_OBJECT
  public:
    explicit frmAbout(QWidget* parent = nullptr);

  protected:
    // Esc presses OK, which is both the default and the cancel button.
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void cmdOK_Click();
    void cmdSysInfo_Click();

    // Runs once, when the window is created.
    void Form_Load();
    // Starts the system information tool, or tells the user it is not available.
    void StartSysInfo();

    QLabel* lblTitle;
    QPushButton* cmdOK;
    QPushButton* cmdSysInfo;
};

// Shows the About window, creating it when it is not open.
frmAbout* ShowAbout();

}  // namespace corvessa
