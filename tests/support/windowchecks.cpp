// Helpers for window tests.
#include "windowchecks.h"

#include "runtime/forms/designwidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyleOptionGroupBox>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The caption a button, label or frame shows; empty for other controls.
QString Caption(const QWidget* control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return frame->title();
    }
    return {};
}

// The font a control draws its caption in: a result label's may be smaller than its own.
QFont ShownFont(const QWidget* control) {
    const auto* fitted = qobject_cast<const corvessa::FittedLabel*>(control);
    return fitted ? fitted->shownFont() : control->font();
}

}  // namespace

int Promptly() {
    return QGuiApplication::platformName() == u"offscreen"_s ? 1000 : 5000;
}

QRect DesignedPixels(const QWidget* control, const QRect& twips, int lineWidth) {
    const qreal dpi = control->screen()->logicalDotsPerInchY();
    const auto px = [dpi](int value) { return int(std::lround(value * dpi / 1440.0)); };
    if (lineWidth == 0) {
        return QRect(px(twips.left()), px(twips.top()), px(twips.width()), px(twips.height()));
    }
    const QPoint from(px(twips.left()), px(twips.top()));
    const QPoint to(px(twips.left() + twips.width()), px(twips.top() + twips.height()));
    return twips.height() == 0 ? QRect(from, QSize(to.x() - from.x() + 1, lineWidth))
                               : QRect(from, QSize(lineWidth, to.y() - from.y() + 1));
}

void CloseAllWindows() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            window->close();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList OpenWindows() {
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            names << window->objectName();
        }
    }
    names.sort();
    return names;
}

QWidget* ShownWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == name) {
            return window;
        }
    }
    return nullptr;
}

namespace {

// The smallest rectangle that holds every pixel of `image` other than its commonest colour.
QRect InkBounds(const QImage& image) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    if (counts.isEmpty()) {
        return {};
    }
    const QRgb background = std::max_element(counts.cbegin(), counts.cend()).key();
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != background) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

}  // namespace

QStringList CaptionsNotAtTopLeft(const QWidget* window) {
    QStringList off;
    for (auto* label : window->findChildren<corvessa::FittedLabel*>()) {
        // Results, which are centred, are empty until a calculation.
        if (label->text().isEmpty()) {
            continue;
        }
        const QImage shown = label->grab().toImage();
        const QRect drawn = InkBounds(shown);
        QImage reference(shown.size(), QImage::Format_RGB32);
        reference.setDevicePixelRatio(shown.devicePixelRatio());
        reference.fill(Qt::white);
        {
            QPainter painter(&reference);
            painter.setFont(label->shownFont());
            painter.setPen(Qt::black);
            painter.drawText(
                label->contentsRect(),
                Qt::AlignLeft | Qt::AlignTop | (label->wordWrap() ? Qt::TextWordWrap : 0),
                label->text());
        }
        const QRect expected = InkBounds(reference);
        // In device pixels, give or take one of them at any scale.
        const QPoint by = drawn.topLeft() - expected.topLeft();
        const int slack = int(std::ceil(shown.devicePixelRatio()));
        if (std::abs(by.x()) > slack || std::abs(by.y()) > slack) {
            off << u"%1: %2, %3 px off"_s.arg(label->objectName()).arg(by.x()).arg(by.y());
        }
    }
    return off;
}

QStringList ClippedControls(const QWidget* window) {
    QStringList clipped;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->pixmap().isNull() == false) {
            continue;
        }
        const QFontMetrics metrics(ShownFont(label));
        const QString text = label->text();
        const QRect needed =
            label->wordWrap()
                ? metrics.boundingRect(QRect(0, 0, label->width(), 10000), Qt::TextWordWrap, text)
                : QRect(0, 0, metrics.horizontalAdvance(text.trimmed()), metrics.height());
        if (needed.width() > label->width() || needed.height() > label->height()) {
            clipped << label->objectName();
        }
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        const bool isPushButton = qobject_cast<const QPushButton*>(button);
        // A push button's caption needs a little room either side of it.
        const int needed =
            isPushButton
                ? button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&')) + 8
                : button->sizeHint().width();
        if (needed > button->width() || button->fontMetrics().height() > button->height()) {
            clipped << button->objectName();
        }
    }
    for (const QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        if (frame->fontMetrics().horizontalAdvance(frame->title()) >= frame->width()) {
            clipped << frame->objectName();
        }
    }
    // A caption drawn too small to read is as good as cut.
    for (const QWidget* control : window->findChildren<QWidget*>()) {
        if (DrawnFont(control).section(u' ', 0, 0).toDouble() <
                corvessa::kSmallestCaptionPointSize &&
            !clipped.contains(control->objectName())) {
            clipped << control->objectName();
        }
    }
    return clipped;
}

namespace {

// How much the two pictures differ: the ink of what one has and the other has not.
qint64 Difference(const QImage& a, const QImage& b) {
    qint64 sum = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                   std::abs(p.blue() - q.blue());
        }
    }
    return sum;
}

// The ink of the control's caption drawn in `font`: the control as drawn, against the control
// without its caption (a frame: the place of its caption, against the window's background).
qint64 CaptionInk(QWidget* control, const QFont& font) {
    const QFont saved = control->font();
    control->setFont(font);
    qint64 ink = 0;
    if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        QStyleOptionGroupBox option;
        option.initFrom(frame);
        option.text = frame->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect caption = frame->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                             QStyle::SC_GroupBoxLabel, frame);
        QImage background(frame->grab(caption).toImage().size(), QImage::Format_RGB32);
        background.fill(frame->palette().color(QPalette::Window));
        ink = Difference(frame->grab(caption).toImage(), background);
    } else {
        auto* button = qobject_cast<QAbstractButton*>(control);
        auto* label = qobject_cast<QLabel*>(control);
        const QString text = button ? button->text() : label->text();
        const QImage with = control->grab().toImage();
        button ? button->setText(QString()) : label->setText(QString());
        ink = Difference(with, control->grab().toImage());
        button ? button->setText(text) : label->setText(text);
    }
    control->setFont(saved);
    return ink;
}

}  // namespace

QStringList CaptionsNotDrawnBold(const QWidget* window) {
    QStringList regular;
    for (QWidget* control : window->findChildren<QWidget*>()) {
        const QFont bold = ShownFont(control);
        if (Caption(control).isEmpty() || !bold.bold()) {
            continue;
        }
        QFont normal = bold;
        normal.setBold(false);
        // Drawn bold, a caption leaves a fifth to a half more ink than drawn regular; a bold
        // caption that the rasteriser drew regular leaves about as much.
        const qint64 boldInk = CaptionInk(control, bold);
        const qint64 regularInk = CaptionInk(control, normal);
        if (boldInk * 5 < regularInk * 6) {
            regular << control->objectName() + u" (ink "_s + QString::number(boldInk) +
                           u" against "_s + QString::number(regularInk) + u')';
        }
    }
    return regular;
}

QString CaptionProblem(QWidget* control, const QString& designedFont) {
    if (Caption(control).isEmpty()) {
        return {};
    }
    const QString drawn = DrawnFont(control);
    const double size = drawn.section(u' ', 0, 0).toDouble();
    const double designedSize = designedFont.section(u' ', 0, 0).toDouble();
    if (size > designedSize || size < corvessa::kSmallestCaptionPointSize ||
        drawn.endsWith(u" bold"_s) != designedFont.endsWith(u" bold"_s)) {
        return u"drawn in "_s + drawn + u", designed in "_s + designedFont;
    }
    if (CaptionInk(control, ShownFont(control)) == 0) {
        return u"no caption to be seen"_s;
    }
    return {};
}

bool MeasuredAsInTheTables(const QWidget* control) {
#ifdef Q_OS_WIN
    Q_UNUSED(control);
    return false;
#else
    // At another logical DPI the face's pixel sizes round differently: a caption may need a
    // quarter point more or less to fit.
    return QFontInfo(control->font()).family() == QLatin1StringView("Liberation Sans") &&
           control->screen()->logicalDotsPerInchY() == 96;
#endif
}

QString DrawnFont(const QWidget* control) {
    const QFont font = ShownFont(control);
    return QString::number(font.pointSizeF()) + (font.bold() ? QStringLiteral(" bold") : QString());
}

namespace {

QtMessageHandler testLogHandler = nullptr;

void FilterPlatformNotices(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    // The offscreen platform cannot raise windows or pass on size hints; wine does not implement
    // per-window DPI scaling of title bars. Neither says anything about the program.
    if ((type == QtWarningMsg &&
         message.startsWith(QLatin1StringView("This plugin does not support"))) ||
        (type == QtCriticalMsg &&
         message.startsWith(QLatin1StringView("EnableNonClientDpiScaling() failed")))) {
        return;
    }
    testLogHandler(type, context, message);
}

}  // namespace

void IgnorePlatformNotices() {
    if (!testLogHandler) {
        testLogHandler = qInstallMessageHandler(FilterPlatformNotices);
    }
}
