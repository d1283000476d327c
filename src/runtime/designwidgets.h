// Widgets for what a designed form draws that Qt has no plain widget for: a straight line, and a
// frame whose caption has a colour of its own.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <QWidget>

namespace corvessa {

// The widget is exactly as thick as the line; an invalid colour draws in the window text colour.
class LineWidget : public QWidget {
    Q_OBJECT
  public:
    LineWidget(QColor colour, QWidget* parent);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor colour_;
};

// A group box whose caption colour does not pass on to the controls inside it, as a palette would.
class FrameBox : public QGroupBox {
    Q_OBJECT
  public:
    FrameBox(const QString& caption, QColor captionColour, QWidget* parent);

    QColor captionColour() const { return captionColour_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor captionColour_;
};

}  // namespace corvessa
