// Windows with fixed layouts, built from a table of controls.
#include "formlayout.h"

#include "appicon.h"
#include "designwidgets.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvessa {
namespace {

// The designed face, or where it is missing (everywhere but Windows) one with the same metrics: the
// usual fallback is wider and would clip the captions. Asking for the face that will be used,
// rather than letting Qt substitute it, spares a fruitless font search at start-up.
const QString& DesignFace() {
    // The lambda runs once, on the first call, and later calls return the stored name. The font
    // database needs the application object, so that first call must come after it is created.
    static const QString face = [] {
        const QString designed = QStringLiteral("MS Sans Serif");
        return QFontDatabase::hasFamily(designed) ? designed : QStringLiteral("Liberation Sans");
    }();
    return face;
}

// Red sits in the lowest byte and blue in the third: 0x0000FF gives pure red, 0xFF0000 pure blue.
// Bits above the third byte are dropped.
QColor FromColourRef(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// Works on a copy of the widget's current palette, so roles set earlier stay. The colour goes into
// the active, inactive and disabled groups alike; the default colour leaves the palette untouched.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, int colour) {
    if (colour == kDefaultColour) {
        return;
    }
    QPalette palette = widget->palette();
    palette.setColor(role, FromColourRef(colour));
    widget->setPalette(palette);
}

// The new control belongs to `parent`. Name, font and geometry are still unset; BuildForm gives it
// those.
QWidget* CreateControl(const ControlSpec& item, QWidget* parent) {
    switch (item.kind) {
        case ControlKind::Frame:
            return new FrameBox(
                item.caption.toString(),
                item.colour == kDefaultColour ? QColor() : FromColourRef(item.colour), parent);
        case ControlKind::TextBox: {
            auto* box = new QLineEdit(parent);
            box->setAlignment(Qt::AlignCenter);
            // A line edit draws its text in the Text role, a label in WindowText.
            SetTextColour(box, QPalette::Text, item.colour);
            return box;
        }
        case ControlKind::OptionButton:
            return new QRadioButton(item.caption.toString(), parent);
        case ControlKind::CheckBox:
            return new QCheckBox(item.caption.toString(), parent);
        case ControlKind::Button: {
            auto* button = new QPushButton(item.caption.toString(), parent);
            // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a
            // text box would press one.
            button->setAutoDefault(false);
            return button;
        }
        case ControlKind::Label: {
            auto* label = new FittedLabel(item.caption.toString(), parent);
            label->setWordWrap(item.wraps);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            SetTextColour(label, QPalette::WindowText, item.colour);
            return label;
        }
        case ControlKind::ResultLabel: {
            auto* label = new FittedLabel(QString(), parent);
            label->setAlignment(Qt::AlignCenter);
            label->setAutoFillBackground(true);
            // A result can be selected with the mouse and copied, without the field taking part
            // in keyboard focus.
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // Has to follow the interaction flags, because setting those gives a QLabel a click
            // focus policy. NoFocus also keeps the field out of BuildForm's focus chain.
            label->setFocusPolicy(Qt::NoFocus);
            QPalette palette = label->palette();
            // The automatic fill paints the Window role, so that role takes the Base colour to
            // make the label look like a text box.
            palette.setColor(QPalette::Window, palette.color(QPalette::Base));
            label->setPalette(palette);
            SetTextColour(label, QPalette::WindowText, item.colour);
            return label;
        }
        case ControlKind::Line:
            return new LineWidget(
                item.colour == kDefaultColour ? QColor() : FromColourRef(item.colour), parent);
        case ControlKind::Picture: {
            auto* picture = new QLabel(parent);
            // For a picture the caption is the name QPixmap loads from, not a text to show.
            picture->setPixmap(QPixmap(item.caption.toString()));
            return picture;
        }
    }
    // Reached only by a kind without a case above. BuildForm uses the result at once, so a new
    // kind needs its own case.
    return nullptr;
}

QRect Geometry(const ControlSpec& item, qreal dpi) {
    const auto px = [dpi](int twips) { return TwipsToPixels(twips, dpi); };
    if (item.kind == ControlKind::Line) {
        // A line of width w covers w pixels across, starting at its designed coordinate.
        const int thickness = std::max(1, item.lineWidth);
        const QPoint from(px(item.left), px(item.top));
        // The far end is rounded from the sum, so lines that meet in the design meet on screen. At
        // 96 dpi, left 20 and width 20 end at pixel 3 (40 twips), not at 1 + 1.
        const QPoint to(px(item.left + item.width), px(item.top + item.height));
        // Zero height means a horizontal line; any other is drawn vertical. The + 1 includes the
        // end pixel: 1440 twips at 96 dpi cover 97 pixels.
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
    return font;
}

// A twip is 1/1440 inch, so 15 make a pixel at 96 dpi and 12 at 120 dpi. Halves round away from
// zero.
int TwipsToPixels(int twips, qreal dpi) {
    return int(std::lround(twips * dpi / 1440.0));
}

void BuildForm(QWidget* window, const FormSpec& form, std::span<const ControlSpec> controls) {
    window->setObjectName(QLatin1StringView(form.name));
    window->setWindowTitle(form.caption.toString());
    window->setWindowIcon(ApplicationIcon());
    // This replaces all earlier flags and hides a visible window, so it belongs before showing.
    // With CustomizeWindowHint only the listed title bar parts appear, hence no minimise or
    // maximise button.
    window->setWindowFlags(form.type | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    window->setFont(DesignFont(FontKind::WindowDefault));

    // One resolution serves both axes, which keeps the design's proportions. It is read once, and
    // all pixel sizes below follow from it.
    const qreal dpi = window->screen()->logicalDotsPerInchY();

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Holds the window at the layout's size hint, which is the fixed size of `client`.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* client = new QWidget(window);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(TwipsToPixels(form.clientTwips.width(), dpi),
                         TwipsToPixels(form.clientTwips.height(), dpi));
    layout->addWidget(client);

    QHash<QByteArray, QWidget*> frames;
    std::vector<std::pair<int, QWidget*>> focusChain;
    for (const ControlSpec& item : controls) {
        // A frame must stand in the table before the controls inside it; otherwise the lookup
        // yields null and a debug build stops at the assertion.
        QWidget* parent = item.parent ? frames.value(item.parent) : client;
        Q_ASSERT_X(parent, "BuildForm", item.name);
        QWidget* control = CreateControl(item, parent);
        control->setObjectName(QLatin1StringView(item.name));
        control->setFont(DesignFont(item.font));
        control->setGeometry(Geometry(item, dpi));
        if (item.kind == ControlKind::Frame) {
            frames.insert(item.name, control);
        }
        if (item.tab >= 0 && control->focusPolicy() != Qt::NoFocus) {
            focusChain.emplace_back(item.tab, control);
        }
    }
    // The sort is not stable, so controls sharing a tab number would come in no defined order.
    std::sort(focusChain.begin(), focusChain.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    // Each call places the second widget right after the first, so pairs must be linked from the
    // front: tabs 2, 0, 1 become 0 to 1, then 1 to 2.
    for (std::size_t i = 1; i < focusChain.size(); ++i) {
        QWidget::setTabOrder(focusChain[i - 1].second, focusChain[i].second);
    }
    window->move(TwipsToPixels(form.positionTwips.x(), dpi),
                 TwipsToPixels(form.positionTwips.y(), dpi));
}

}  // namespace corvessa
