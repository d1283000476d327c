// What a screen reader hears of a designed window.
#include "accessibility.h"

#include "designwidgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QDialog>
#include <QLabel>

namespace corvessa {
namespace {

// Mark a result field, a decoration and a designed window.
constexpr char kResultProperty[] = "corvessaResult";
constexpr char kDecorationProperty[] = "corvessaDecoration";
constexpr char kDesignedProperty[] = "corvessaDesigned";

bool IsDecoration(const QWidget* widget) {
    return qobject_cast<const LineWidget*>(widget) ||
           widget->property(kDecorationProperty).toBool();
}

// Qt 6.8 hands an announcement to each platform's screen readers in their own terms: a UI
// Automation notification on Windows (NVDA and Narrator speak it from the program in front, and
// nothing else that changes away from the focus), an AT-SPI announcement on Linux (Orca speaks it).
// Before 6.8 a window's notice of its latest result stands for it on Linux: a notification that a
// screen reader speaks when it appears, wherever the focus is.
#define CORVESSA_ANNOUNCEMENTS (QT_VERSION >= QT_VERSION_CHECK(6, 8, 0))
#if !CORVESSA_ANNOUNCEMENTS
constexpr char kNoticeProperty[] = "corvessaNotice";
#endif

// A top-level widget that is not a dialog: a window where it is a designed one, else a plain
// container as Qt has it. Decided each time it is asked, since Qt may describe the window before
// it is built, or even before it is more than a QWidget, and keeps that description.
class TopLevel : public QAccessibleWidget {
  public:
    explicit TopLevel(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessible::Role role() const override {
        return widget()->property(kDesignedProperty).toBool() ? QAccessible::Window
                                                              : QAccessible::Client;
    }
};

// A result field: read-only text whose value is the result, named by its label.
class ResultField : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ResultField(FittedLabel* label)
        : QAccessibleWidget(label, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override {
        switch (kind) {
            case QAccessible::Name: {
                // The label whose buddy this field is.
                const auto labels = relations(QAccessible::Label);
                return labels.isEmpty() ? QString()
                                        : labels.first().first->text(QAccessible::Name).trimmed();
            }
            case QAccessible::Description:
                return widget()->accessibleDescription();
            case QAccessible::Value:
                return shown();
            default:
                return QAccessibleWidget::text(kind);
        }
    }

    // The text interface: the result as characters; a selection is the label's own.
    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return int(shown().size()); }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    int selectionCount() const override { return label()->hasSelectedText() ? 1 : 0; }
    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && label()->hasSelectedText()) {
            *start = label()->selectionStart();
            *end = *start + int(label()->selectedText().size());
        }
    }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int) override { label()->setSelection(0, 0); }
    void setSelection(int, int start, int end) override {
        label()->setSelection(start, end - start);
    }
    // Where each character is drawn, on the screen.
    QRect characterRect(int offset) const override {
        if (offset < 0 || offset >= characterCount()) {
            return {};
        }
        const QRect drawn = label()->fieldTextRect(offset, offset + 1);
        return QRect(label()->mapToGlobal(drawn.topLeft()), drawn.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        for (int offset = 0; offset < characterCount(); ++offset) {
            if (characterRect(offset).contains(point)) {
                return offset;
            }
        }
        return -1;
    }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }

  private:
    FittedLabel* label() const { return static_cast<FittedLabel*>(widget()); }
    QString shown() const { return label()->text(); }
};

// A line or a picture drawn for the eye: nothing to hear. Its container leaves it out; asked for
// directly, it is invisible and has no name (Qt would name a line after the frame it is in).
class Decoration : public QAccessibleWidget {
  public:
    explicit Decoration(QWidget* decoration)
        : QAccessibleWidget(decoration, qobject_cast<LineWidget*>(decoration)
                                            ? QAccessible::Separator
                                            : QAccessible::Graphic) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

// The controls a container holds, without its decorations.
QList<QWidget*> Parts(const QWidget* container) {
    QList<QWidget*> parts;
    for (QObject* object : container->children()) {
        auto* part = qobject_cast<QWidget*>(object);
        if (part && !part->isWindow() && !IsDecoration(part)) {
            parts << part;
        }
    }
    return parts;
}

// A window's client area or a frame, whose children a listener hears: its controls, not its
// decorations.
// A frame is a grouping named by its caption that labels what it holds, as Qt has a group box be.
class Container : public QAccessibleWidget {
  public:
    Container(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    int childCount() const override { return int(Parts(widget()).size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QWidget*> parts = Parts(widget());
        return index >= 0 && index < parts.size()
                   ? QAccessible::queryAccessibleInterface(parts[index])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child ? int(Parts(widget()).indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
    }
    QString text(QAccessible::Text kind) const override {
        const auto* frame = qobject_cast<const FrameBox*>(widget());
        if (frame && kind == QAccessible::Name) {
            return QString(frame->title()).remove(u'&');
        }
        return QAccessibleWidget::text(kind);
    }
    QList<std::pair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto related = QAccessibleWidget::relations(match);
        if (qobject_cast<const FrameBox*>(widget()) && (match & QAccessible::Labelled)) {
            for (QWidget* part : Parts(widget())) {
                related.append(
                    {QAccessible::queryAccessibleInterface(part), QAccessible::Labelled});
            }
        }
        return related;
    }
};

#if !CORVESSA_ANNOUNCEMENTS
// A window's notice of its latest result: a notification, which a screen reader speaks when it
// appears wherever the focus is (Orca also keeps it in its list of notifications). It has no size
// and nothing to see.
class Notice : public QAccessibleWidget {
  public:
    explicit Notice(QWidget* notice) : QAccessibleWidget(notice, QAccessible::Notification) {}

    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? widget()->accessibleName() : QString();
    }
};
#endif

QAccessibleInterface* Describe(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    // The factory is asked for each class of an object, most derived first: answered once, for
    // the class the object really is.
    if (className != QLatin1StringView(object->metaObject()->className())) {
        return nullptr;
    }
    if (widget->property(kResultProperty).toBool()) {
        return new ResultField(static_cast<FittedLabel*>(widget));
    }
    if (IsDecoration(widget)) {
        return new Decoration(widget);
    }
#if !CORVESSA_ANNOUNCEMENTS
    if (widget->property(kNoticeProperty).toBool()) {
        return new Notice(widget);
    }
#endif
    if (qobject_cast<FrameBox*>(widget)) {
        return new Container(widget, QAccessible::Grouping);
    }
    const QWidget* window = widget->parentWidget();
    if (widget->objectName() == u"client" && window &&
        window->property(kDesignedProperty).toBool()) {
        return new Container(widget, QAccessible::Client);
    }
    return nullptr;
}

// Asked for the class QWidget itself, which only a top-level plain widget reaches among the
// classes Qt describes: the others stop at their own class.
QAccessibleInterface* DescribeTopLevel(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != u"QWidget" || !widget->isWindow() ||
        qobject_cast<QDialog*>(widget)) {
        return nullptr;
    }
    return new TopLevel(widget);
}

}  // namespace

void DescribeDesignedWindow(QWidget* window) {
    static const bool installed = [] {
        QAccessible::installFactory(&DescribeTopLevel);
        QAccessible::installFactory(&Describe);
        return true;
    }();
    Q_UNUSED(installed);
    window->setProperty(kDesignedProperty, true);
}

void MarkAsResult(FittedLabel* result) {
    result->setProperty(kResultProperty, true);
}

void MarkAsDecoration(QWidget* decoration) {
    decoration->setProperty(kDecorationProperty, true);
}

void DescribeResult(QLabel* result, QLabel* label, const QString& unit) {
    // No mnemonic in a describing label: the buddy only relates the two for assistive technology.
    label->setBuddy(result);
    result->setAccessibleDescription(unit);
}

QString ResultSentence(QLabel* result) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(result);
    return field->text(QAccessible::Name) + u' ' + result->text() + u' ' +
           field->text(QAccessible::Description);
}

void AnnounceResult(QLabel* result) {
    const QString sentence = ResultSentence(result);
#if CORVESSA_ANNOUNCEMENTS
    QAccessibleAnnouncementEvent announcement(result, sentence);
    QAccessible::updateAccessibility(&announcement);
#else
    QWidget* window = result->window();
    QWidget* notice = nullptr;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->property(kNoticeProperty).toBool()) {
            notice = child;
        }
    }
    if (!notice) {
        notice = new QWidget(window);
        notice->setProperty(kNoticeProperty, true);
        notice->setObjectName(QStringLiteral("resultNotice"));
        notice->setAttribute(Qt::WA_TransparentForMouseEvents);
        notice->setGeometry(0, 0, 0, 0);
    }
    // Each result appears anew, even the same one again.
    notice->hide();
    notice->setAccessibleName(sentence);
    notice->show();
#endif
}

}  // namespace corvessa
