// Takes the screenshots in docs/screenshots: each window with a typical calculation done, on the
// real screen (run under Xvfb with a window manager, so the title bars show too).
#include "about/frmabout.h"
#include "converters/converterform.h"
#include "main_window/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

using namespace corvessa;
using namespace Qt::StringLiterals;

namespace {

void Type(QWidget* window, const char* box, const QString& text) {
    window->findChild<QLineEdit*>(QLatin1StringView(box))->setText(text);
}

void Click(QWidget* window, const char* button) {
    window->findChild<QAbstractButton*>(QLatin1StringView(button))->click();
}

bool Save(QWidget* window, const QString& path) {
    window->raise();
    window->activateWindow();
    // The window manager frames the window some time after it shows; then it draws the frame.
    if (!QTest::qWaitForWindowExposed(window) ||
        !QTest::qWaitFor([window] { return window->frameGeometry() != window->geometry(); })) {
        return false;
    }
    QTest::qWait(500);
    const QRect frame = window->frameGeometry();
    return window->screen()
        ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
        .save(path);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // A steady caret, so that a retake shows the same pixels whatever the moment of the grab.
    QApplication::setCursorFlashTime(0);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : u"docs/screenshots"_s);

    Form1* main = ShowForm1();
    Type(main, "Text1", u"4000"_s);
    Type(main, "Text2", u"2200"_s);
    Click(main, "Check1");
    Click(main, "Option2");
    Click(main, "Command1");
    Type(main, "Text3", u"3500"_s);
    Type(main, "Text4", u"72"_s);
    Click(main, "Command3");
    bool saved = Save(main, out.filePath(u"form1.png"_s));

    ConverterForm* form2 = ShowConverter(ConverterKind::CvToKw);
    Type(form2, "Text1", u"100"_s);
    Click(form2, "Command3");
    saved = Save(form2, out.filePath(u"form2.png"_s)) && saved;

    ConverterForm* form3 = ShowConverter(ConverterKind::KwToCv);
    Type(form3, "Text1", u"100"_s);
    Click(form3, "Command3");
    saved = Save(form3, out.filePath(u"form3.png"_s)) && saved;

    saved = Save(ShowAbout(), out.filePath(u"frmabout.png"_s)) && saved;
    return saved ? 0 : 1;
}
