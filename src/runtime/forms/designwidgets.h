// Widgets for what a designed form draws that Qt has no plain widget for: a straight line, a frame
// whose caption has a colour of its own, and a label that always shows its whole text.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

#include <array>
#include <functional>

namespace corvessa {

// Below this a caption would no longer be legible. A caption that does not fit at its designed
// size, a label's or a button's, a frame's or an option's, is drawn smaller down to this size and
// no further.
inline constexpr qreal kSmallestCaptionPointSize = 6;

// `font`, a quarter point smaller at a time, until `fits` takes it or it reaches the smallest
// legible size.
QFont ShrunkToFit(QFont font, const std::function<bool(const QFont&)>& fits);

// A colour for each group a palette has (active, inactive, disabled), by QPalette::ColorGroup: a
// window is drawn in the inactive group's colours while another window has the focus.
using GroupColours = std::array<QColor, QPalette::NColorGroups>;

// The widget is exactly as thick as the line; an invalid colour draws in the window text colour.
class LineWidget : public QWidget {
    Q_OBJECT
  public:
    explicit LineWidget(QWidget* parent);
    void setColours(const GroupColours& colours);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    GroupColours colours_;
};

// A group box whose caption colour does not pass on to the controls inside it, as a palette would.
class FrameBox : public QGroupBox {
    Q_OBJECT
  public:
    FrameBox(const QString& caption, QWidget* parent);
    // An invalid colour draws the caption as the style does.
    void setCaptionColours(const GroupColours& colours);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    GroupColours captionColours_;
};

// A text box that can draw an edge of its own: where the style's edge does not stand out from the
// window around it (3 : 1, what WCAG asks of an input's boundary), in the colour group and state
// where it does not, so that an empty box is still found.
class TextBox : public QLineEdit {
    Q_OBJECT
  public:
    // The states a style draws a text box in: at rest, under the pointer, with the focus.
    enum State { AtRest, UnderPointer, Focused, NStates };
    // An edge colour for each colour group and state; an invalid one draws none.
    using Edges = std::array<std::array<QColor, NStates>, QPalette::NColorGroups>;

    explicit TextBox(QWidget* parent);
    void setEdges(const Edges& edges);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    Edges edges_;
};

// A label of fixed size. A text too large for it at the designed font (a result with an exponent,
// or a caption in a substitute face a little wider than the designed one) is drawn in a font just
// small enough to show it whole.
class FittedLabel : public QLabel {
    Q_OBJECT
  public:
    FittedLabel(const QString& text, QWidget* parent);

    // The font the current text is drawn in.
    QFont shownFont() const;
    // A field that shows one line: filled with `fill` and its text drawn in `text`, in each colour
    // group, whatever the palette or a style sheet says (an application style sheet that matches
    // a label turns its fill off and gives its text a colour of its own).
    void setFieldColours(const GroupColours& fill, const GroupColours& text);
    // Where the characters from `start` up to `end` are drawn in a field, in its coordinates.
    QRect fieldTextRect(int start, int end) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool field_ = false;
    GroupColours fill_;
    GroupColours text_;
};

}  // namespace corvessa
