// A straight line, and a frame with a coloured caption.
#include "designwidgets.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

namespace corvessa {

LineWidget::LineWidget(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(),
                            colour_.isValid() ? colour_ : palette().color(QPalette::WindowText));
}

FrameBox::FrameBox(const QString& caption, QColor captionColour, QWidget* parent)
    : QGroupBox(caption, parent), captionColour_(captionColour) {}

void FrameBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    if (captionColour_.isValid()) {
        // Styles take the caption colour from either of these.
        option.palette.setColor(QPalette::WindowText, captionColour_);
        option.textColor = captionColour_;
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

}  // namespace corvessa
