// Helpers for window tests.
#include "windowchecks.h"

#include "runtime/designwidgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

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

QStringList ClippedControls(const QWidget* window) {
    QStringList clipped;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->pixmap().isNull() == false) {
            continue;
        }
        const auto* result = qobject_cast<const corvessa::FittedLabel*>(label);
        const QFontMetrics metrics(result ? result->shownFont() : label->font());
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
        if (DrawnFont(control).section(u' ', 0, 0).toDouble() < 6 &&
            !clipped.contains(control->objectName())) {
            clipped << control->objectName();
        }
    }
    return clipped;
}

bool MeasuredAsInTheTables(const QWidget* control) {
#ifdef Q_OS_WIN
    Q_UNUSED(control);
    return false;
#else
    return QFontInfo(control->font()).family() == QLatin1StringView("Liberation Sans");
#endif
}

QString DrawnFont(const QWidget* control) {
    const auto* label = qobject_cast<const corvessa::FittedLabel*>(control);
    const QFont font = label ? label->shownFont() : control->font();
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
