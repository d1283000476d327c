// A straight line, a frame with a coloured caption, and a label that shows its whole text.
#include "designwidgets.h"

#include <QPainter>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <cmath>

namespace corvessa {

QFont ShrunkToFit(QFont font, const std::function<bool(const QFont&)>& fits) {
    constexpr qreal kStep = 0.25;
    // Counted in steps down to the floor, so that the shrinking ends whatever a step does.
    const int steps = int(std::ceil((font.pointSizeF() - kSmallestCaptionPointSize) / kStep));
    for (int step = 0; step < steps && !fits(font); ++step) {
        font.setPointSizeF(font.pointSizeF() - kStep);
    }
    return font;
}

LineWidget::LineWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::setColours(const GroupColours& colours) {
    if (colours != colours_) {
        colours_ = colours;
        update();
    }
}

void LineWidget::paintEvent(QPaintEvent*) {
    // The palette's current group is the one the widget is drawn in now.
    const QColor& colour = colours_[palette().currentColorGroup()];
    QPainter(this).fillRect(rect(),
                            colour.isValid() ? colour : palette().color(QPalette::WindowText));
}

FrameBox::FrameBox(const QString& caption, QWidget* parent) : QGroupBox(caption, parent) {}

void FrameBox::setCaptionColours(const GroupColours& colours) {
    if (colours != captionColours_) {
        captionColours_ = colours;
        update();
    }
}

void FrameBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QColor& captionColour = captionColours_[option.palette.currentColorGroup()];
    if (captionColour.isValid()) {
        // Styles take the caption colour from either of these.
        option.palette.setColor(QPalette::WindowText, captionColour);
        option.textColor = captionColour;
    }
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

QFont FittedLabel::shownFont() const {
    const QRect room = contentsRect();
    const auto fits = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        if (wordWrap()) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text());
            return needed.width() <= room.width() && needed.height() <= room.height();
        }
        return metrics.horizontalAdvance(text()) <= room.width();
    };
    return ShrunkToFit(font(), fits);
}

void FittedLabel::setFilled(bool filled) {
    if (filled != filled_) {
        filled_ = filled;
        update();
    }
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    if (filled_) {
        QPainter(this).fillRect(rect(), palette().brush(QPalette::Window));
    }
    const QFont shown = shownFont();
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(shown);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0),
                     text());
}

}  // namespace corvessa
