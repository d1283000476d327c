// Windows with fixed layouts, built from a table of controls.
#include "formlayout.h"

#include "accessibility.h"

#include "appicon.h"
#include "designwidgets.h"
#include "schemecolours.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvessa {
namespace {

// The designed face, or where it is missing or does not scale one with the same metrics: the
// usual fallback is wider and would clip the captions. "MS Sans Serif" is a bitmap face on Windows,
// drawn at a few sizes of a 100% screen only; "Microsoft Sans Serif" is its scalable twin. Asking
// for the face that will be used, rather than letting Qt substitute it, spares a fruitless font
// search at start-up.
const QString& DesignFace() {
    static const QString face = [] {
        const QStringList installed = QFontDatabase::families();
        for (const char* candidate : {"MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans",
                                      "Arimo", "Nimbus Sans", "Nimbus Sans L"}) {
            const QString family = QLatin1StringView(candidate);
            // An installed face is taken as it is. Only a missing one is looked up among the
            // aliases the font configuration may give it (a user's own mapping of "MS Sans Serif",
            // say), which runs the name through the whole configuration.
            if ((installed.contains(family, Qt::CaseInsensitive) ||
                 QFontDatabase::hasFamily(family)) &&
                QFontDatabase::isSmoothlyScalable(family)) {
                return family;
            }
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return face;
}

// Whether the caption of a button, check box, option button or frame shows whole at `font`.
bool CaptionFits(const QWidget* control, const QFont& font) {
    const QFontMetrics metrics(font);
    const QStyle* style = control->style();
    if (const auto* frame = qobject_cast<const QGroupBox*>(control)) {
        return metrics.horizontalAdvance(frame->title()) + 2 * metrics.averageCharWidth() <=
               frame->width();
    }
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    if (!button) {
        return true;
    }
    int needed = 0;
    if (qobject_cast<const QPushButton*>(button)) {
        needed = metrics.horizontalAdvance(QString(button->text()).remove(u'&')) +
                 2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    } else {
        // Up to the right edge of the focus frame around the caption, as the style lays it out
        // with room to spare: a control any narrower cuts the frame off when tabbed to.
        QStyleOptionButton option;
        option.initFrom(button);
        option.fontMetrics = metrics;
        option.text = button->text();
        option.direction = Qt::LeftToRight;
        option.rect = QRect(0, 0, QWIDGETSIZE_MAX, button->height());
        option.state |= QStyle::State_HasFocus;
        const QStyle::SubElement focusFrame = qobject_cast<const QCheckBox*>(button)
                                                  ? QStyle::SE_CheckBoxFocusRect
                                                  : QStyle::SE_RadioButtonFocusRect;
        needed = style->subElementRect(focusFrame, &option, button).right() + 1;
    }
    return needed <= button->width() && metrics.height() <= button->height();
}

// Shrinks the control's font until its caption shows whole.
void FitCaption(QWidget* control) {
    control->setFont(ShrunkToFit(
        control->font(), [control](const QFont& font) { return CaptionFits(control, font); }));
}

// A check box or option button at least as tall as the indicator the style draws, at any scale;
// its designed top left corner stays where it is.
void FitIndicator(QWidget* control) {
    const bool check = qobject_cast<QCheckBox*>(control);
    if (!check && !qobject_cast<QRadioButton*>(control)) {
        return;
    }
    const int indicator = control->style()->pixelMetric(
        check ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight, nullptr, control);
    if (control->height() < indicator) {
        control->resize(control->width(), indicator);
    }
}

QWidget* CreateControl(const ControlDesign& item, QWidget* parent) {
    switch (item.kind) {
        case ControlKind::Frame:
            return new FrameBox(item.caption.toString(), parent);
        case ControlKind::TextBox: {
            auto* box = new TextBox(parent);
            box->setAlignment(Qt::AlignCenter);
            return box;
        }
        case ControlKind::OptionButton:
            return new QRadioButton(item.caption.toString(), parent);
        case ControlKind::CheckBox:
            return new QCheckBox(item.caption.toString(), parent);
        case ControlKind::Button: {
            auto* button = new QPushButton(item.caption.toString(), parent);
            // Enter presses the focused button, as Space does. Outside a dialog this makes no
            // button a default button.
            button->setAutoDefault(true);
            return button;
        }
        case ControlKind::Label: {
            auto* label = new FittedLabel(item.caption.toString(), parent);
            label->setWordWrap(item.wraps);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::ResultLabel: {
            auto* label = new FittedLabel(QString(), parent);
            MarkAsResult(label);
            label->setAlignment(Qt::AlignCenter);
            // A result can be selected with the mouse and copied, without the field taking part
            // in keyboard focus.
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            label->setFocusPolicy(Qt::NoFocus);
            return label;
        }
        case ControlKind::Line:
            return new LineWidget(parent);
        case ControlKind::Picture: {
            // A picture beside a caption, for the eye: a listener hears the caption.
            auto* picture = new QLabel(parent);
            MarkAsDecoration(picture);
            return picture;
        }
    }
    return nullptr;
}

QRect Geometry(const ControlDesign& item, qreal dpi) {
    const auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    if (item.kind == ControlKind::Line) {
        // A line of width w covers w pixels across, starting at its designed coordinate.
        const int thickness = std::max(1, item.lineWidth);
        const QPoint from(px(item.left), px(item.top));
        const QPoint to(px(item.left + item.width), px(item.top + item.height));
        if (item.height == 0) {
            return QRect(from, QSize(to.x() - from.x() + 1, thickness));
        }
        return QRect(from, QSize(thickness, to.y() - from.y() + 1));
    }
    return QRect(px(item.left), px(item.top), px(item.width), px(item.height));
}

}  // namespace

QFont DesignFont(FontKind kind) {
    QFont font(DesignFace());
    font.setPointSizeF(kind == FontKind::LargeBold ? 9.75 : 8.25);
    font.setBold(kind != FontKind::WindowDefault);
    // Hinted across only, a bold stroke keeps its weight at these small sizes. On Windows it
    // also has Qt draw the text through DirectWrite at every scaling, as it does by itself at
    // 125% and more; through GDI, at 100%, a face hinted to whole pixels can lose its bold.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

int TwipsToPixels(int twips, qreal dpi) {
    return int(std::lround(twips * dpi / 1440.0));
}

void BuildForm(QWidget* window, const FormDesign& form, std::span<const ControlDesign> controls) {
    DescribeDesignedWindow(window);
    window->setObjectName(QLatin1StringView(form.name));
    window->setWindowTitle(form.caption.toString());
    window->setWindowIcon(ApplicationIcon());
    window->setWindowFlags(form.type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFont(DesignFont(FontKind::WindowDefault));

    const qreal dpi = window->screen()->logicalDotsPerInchY();

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(TwipsToPixels(form.clientTwips.width(), dpi),
                         TwipsToPixels(form.clientTwips.height(), dpi));
    layout->addWidget(client);

    QHash<QByteArray, QWidget*> frames;
    std::vector<std::pair<int, QWidget*>> focusChain;
    for (const ControlDesign& item : controls) {
        QWidget* parent = item.parent ? frames.value(item.parent) : client;
        Q_ASSERT_X(parent, "BuildForm", item.name);
        QWidget* control = CreateControl(item, parent);
        control->setObjectName(QLatin1StringView(item.name));
        control->setFont(DesignFont(item.font));
        control->setGeometry(Geometry(item, dpi));
        FitIndicator(control);
        FitCaption(control);
        if (item.kind == ControlKind::Frame) {
            frames.insert(item.name, control);
        }
        if (item.tab >= 0 && control->focusPolicy() != Qt::NoFocus) {
            focusChain.emplace_back(item.tab, control);
        }
    }
    std::sort(focusChain.begin(), focusChain.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < focusChain.size(); ++i) {
        QWidget::setTabOrder(focusChain[i - 1].second, focusChain[i].second);
    }
    KeepDesignColoursReadable(window, controls);
    window->move(TwipsToPixels(form.positionTwips.x(), dpi),
                 TwipsToPixels(form.positionTwips.y(), dpi));
}

}  // namespace corvessa
