// Windows with fixed layouts, built from a table of controls.
//
// Each window describes its controls as a constexpr table in twips (1/1440 inch), exactly as
// designed; BuildForm converts them to pixels at the screen's logical DPI, so the layout
// scales with the fonts. Colours are 0x00BBGGRR values. Object names are the designed names, so
// code and tests find the controls with findChild.
#pragma once

#include <QFont>
#include <QSize>
#include <QStringView>
#include <QWidget>

#include <span>

namespace corvessa {

enum class ControlKind {
    Frame,         // FrameBox; its colour is the caption colour
    TextBox,       // TextBox, a QLineEdit
    OptionButton,  // QRadioButton
    CheckBox,      // QCheckBox
    Button,        // QPushButton
    Label,         // FittedLabel
    ResultLabel,   // FittedLabel, filled with the field colour whatever a style sheet says
    Line,          // LineWidget
    Picture,       // QLabel; the window gives it its picture
};

enum class FontKind {
    WindowDefault,  // MS Sans Serif 8.25 pt
    Bold,           // MS Sans Serif 8.25 pt bold
    LargeBold,      // MS Sans Serif 9.75 pt bold
};

// Colours in the 0x00BBGGRR form; kDefaultColour leaves the style's colour.
inline constexpr int kDefaultColour = -1;
inline constexpr int kBlue = 0x00FF0000;
inline constexpr int kBlack = 0x00000000;
inline constexpr int kWhite = 0x00FFFFFF;
inline constexpr int kGrey = 0x00808080;

struct ControlDesign {
    const char* name;
    ControlKind kind;
    const char* parent;  // the frame that holds the control, or nullptr for the window
    QStringView caption;
    // For a Line: the start point and the offset to its end point.
    int left, top, width, height;
    FontKind font = FontKind::WindowDefault;
    int tab = -1;                 // focus order, lower first; -1 for controls outside it
    int colour = kDefaultColour;  // text colour, or a line's colour
    int lineWidth = 1;
    bool wraps = false;
};

// The designed font in the face in use: "MS Sans Serif" where it is installed, else the first
// installed face with the same metrics, else the system's general font.
QFont DesignFont(FontKind kind);

// Converts twips to pixels at the given logical DPI.
int TwipsToPixels(int twips, qreal dpi);

struct FormDesign {
    const char* name;
    QStringView caption;
    QSize clientTwips;
    QPoint positionTwips;  // the designed position on the screen
    Qt::WindowType type = Qt::Window;
};

// Makes `window` the designed form: its name, caption, the application icon, a fixed single border
// without minimize and maximize, a client area holding the controls, the focus chain ordered by
// the tab column, the designed colours where the palette lets them be read, and the designed
// position. A caption that the face in use would clip is drawn a little smaller, and a check box
// or option button is at least as tall as its indicator. Enter presses the focused button.
void BuildForm(QWidget* window, const FormDesign& form, std::span<const ControlDesign> controls);

// Finds a designed control; every name looked up is in the window's table.
template <typename T>
T* Control(const QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QLatin1StringView(name));
    Q_ASSERT_X(control, "Control", name);
    return control;
}

}  // namespace corvessa
