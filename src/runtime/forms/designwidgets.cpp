// A straight line, a frame with a coloured caption, and a label that shows its whole text.
#include "designwidgets.h"

#include <QPainter>
#include <QStyle>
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
    // The mouse reaches whatever lies beneath, as if the line were not there.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineWidget::setColours(const GroupColours& colours) {
    // Giving the same colours again costs no repaint.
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

// Replaces the group box's own painting. The colour goes into the style option, a copy made for
// this one drawing, so the palette the child controls inherit stays as it was.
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

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
    // Drawn again when the pointer comes and goes, as the style draws it otherwise then.
    setAttribute(Qt::WA_Hover);
}

void TextBox::setEdges(const Edges& edges) {
    if (edges != edges_) {
        edges_ = edges;
        update();
    }
}

void TextBox::paintEvent(QPaintEvent* event) {
    // The style draws first, so that the edge lies over its frame.
    QLineEdit::paintEvent(event);
    // Focus wins over the pointer: a focused box under the pointer takes the focused edge.
    const State state = hasFocus() ? Focused : underMouse() ? UnderPointer : AtRest;
    const QColor& edge = edges_[palette().currentColorGroup()][state];
    if (edge.isValid()) {
        QPainter painter(this);
        painter.setPen(edge);
        // A one-pixel outline reaches one pixel past its rectangle on the right and below. For a
        // 100×20 box, 99×19 covers columns 0 to 99 and rows 0 to 19; the full size would lose two
        // sides.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

FittedLabel::FittedLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

// Worked out from the current text and size at each call, so no stored font can go stale.
QFont FittedLabel::shownFont() const {
    const QRect room = contentsRect();
    const auto fits = [&](const QFont& font) {
        const QFontMetrics metrics(font);
        if (wordWrap()) {
            const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, text());
            // The width counts too: a single word wider than the room cannot be wrapped.
            return needed.width() <= room.width() && needed.height() <= room.height();
        }
        return metrics.horizontalAdvance(text()) <= room.width();
    };
    return ShrunkToFit(font(), fits);
}

void FittedLabel::setFieldColours(const GroupColours& fill, const GroupColours& text) {
    // The first call must pass whatever its colours, as it also turns the label into a field.
    if (!field_ || fill != fill_ || text != text_) {
        field_ = true;
        fill_ = fill;
        text_ = text;
        update();
    }
}

// Lays the whole line out by the label's alignment, then moves right by the width of the text
// before `start`. In "32,66", 0 to 2 covers "32".
QRect FittedLabel::fieldTextRect(int start, int end) const {
    const QFontMetrics metrics(shownFont());
    const QString shown = text();
    const QRect line = QStyle::alignedRect(
        Qt::LeftToRight, alignment(), QSize(metrics.horizontalAdvance(shown), metrics.height()),
        contentsRect());
    const int left = line.left() + metrics.horizontalAdvance(shown.left(start));
    return QRect(left, line.top(), metrics.horizontalAdvance(shown.mid(start, end - start)),
                 line.height());
}

void FittedLabel::paintEvent(QPaintEvent* event) {
    if (field_) {
        // Drawn here, selection included: the label's own painting takes a style sheet's colours.
        const QPalette::ColorGroup group = palette().currentColorGroup();
        QPainter painter(this);
        painter.fillRect(rect(), fill_[group]);
        painter.setFont(shownFont());
        // Placed as the label places it.
        painter.setPen(text_[group]);
        painter.drawText(contentsRect(), int(alignment()), text());
        if (hasSelectedText()) {
            const int start = selectionStart();
            const QRect selected = fieldTextRect(start, start + int(selectedText().size()));
            painter.fillRect(selected, palette().brush(group, QPalette::Highlight));
            // The whole text is drawn again at the same place and only the clip limits it to the
            // selection, so the highlighted characters lie exactly over the first ones.
            painter.setClipRect(selected);
            painter.setPen(palette().color(group, QPalette::HighlightedText));
            painter.drawText(contentsRect(), int(alignment()), text());
        }
        return;
    }
    // The smaller font goes to the painter only. Shrinking starts from font(), so setting it on
    // the label would keep later, shorter texts small.
    const QFont shown = shownFont();
    if (shown == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(shown);
    painter.setPen(palette().color(QPalette::WindowText));
    // Wrapped under the same condition as shownFont() measures, or the chosen size would not match
    // the drawing.
    painter.drawText(contentsRect(), int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0),
                     text());
}

}  // namespace corvessa
