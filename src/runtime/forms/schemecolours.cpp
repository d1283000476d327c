// Designed colours that stay readable in the user's colour scheme.
#include "schemecolours.h"

#include "designwidgets.h"
#include "highcontrast.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

namespace corvessa {
namespace {

qreal RelativeLuminance(const QColor& colour) {
    const auto linear = [](int channel) {
        const qreal c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) +
           0.0722 * linear(colour.blue());
}

QColor FromColourRef(int bgr) {
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                            QPalette::Disabled};

// A role's colour in each group of `palette`.
GroupColours ColoursOf(const QPalette& palette, QPalette::ColorRole role) {
    GroupColours colours;
    for (const auto group : kGroups) {
        colours[group] = palette.color(group, role);
    }
    return colours;
}

void SetRole(QWidget* widget, QPalette::ColorRole role, const GroupColours& colours) {
    const QPalette& current = widget->palette();
    const bool same = std::all_of(std::begin(kGroups), std::end(kGroups), [&](auto group) {
        return current.isBrushSet(group, role) && current.color(group, role) == colours[group];
    });
    if (same) {
        return;
    }
    QPalette palette = current;
    for (const auto group : kGroups) {
        palette.setColor(group, role, colours[group]);
    }
    widget->setPalette(palette);
}

// What a text box is really filled with, in each group: the palette's field colour, or, under an
// application style sheet, which may fill it with a colour of its own, the commonest colour inside
// its border as drawn; where the style sheet leaves it see-through, that is the window's colour
// behind it.
GroupColours FieldFill(QWidget* box, const GroupColours& field, const GroupColours& window) {
    // Read as a property: a Qt built without style sheets has none.
    if (qApp->property("styleSheet").toString().isEmpty()) {
        return field;
    }
    QImage drawn(box->size(), QImage::Format_RGB32);
    drawn.fill(window[QPalette::Active]);
    box->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
    QHash<QRgb, int> counts;
    const QRect inside = drawn.rect().adjusted(4, 4, -4, -4);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ++counts[drawn.pixel(x, y)];
        }
    }
    if (counts.isEmpty()) {
        return field;
    }
    const auto commonest = std::max_element(counts.cbegin(), counts.cend());
    if (QColor(commonest.key()) == window[QPalette::Active]) {
        return window;
    }
    GroupColours fill;
    fill.fill(QColor(commonest.key()));
    return fill;
}

// One window's controls with a designed colour, and the result fields whose fill follows the
// scheme's field colour.
class DesignColours : public QObject {
  public:
    DesignColours(QWidget* window, std::span<const ControlDesign> controls)
        : QObject(window), window_(window) {
        for (const ControlDesign& item : controls) {
            if (item.colour != kDefaultColour || item.kind == ControlKind::ResultLabel) {
                items_.push_back(
                    {Control<QWidget>(window, item.name), item.kind,
                     item.colour == kDefaultColour ? QColor() : FromColourRef(item.colour)});
            }
        }
        apply();
        // Every control below the window hears of a new palette; the client area is the first.
        Control<QWidget>(window, "client")->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::PaletteChange:
            case QEvent::ApplicationPaletteChange:
            case QEvent::StyleChange:
                // Once every control has taken the new palette.
                if (!pending_) {
                    pending_ = true;
                    QMetaObject::invokeMethod(this, &DesignColours::apply, Qt::QueuedConnection);
                }
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    struct Item {
        QWidget* control;  // lives as long as the window, which owns this object
        ControlKind kind;
        QColor designed;  // invalid: the scheme's
    };

    void apply() {
        pending_ = false;
        const bool highContrast = HighContrastOn();
        // The scheme's colours, from what the controls sit on: a control's own palette holds the
        // colours it was last given.
        const QPalette& scheme = Control<QWidget>(window_, "client")->palette();
        const GroupColours window = ColoursOf(scheme, QPalette::Window);
        const GroupColours field = ColoursOf(scheme, QPalette::Base);
        std::vector<std::pair<LineWidget*, GroupColours>> lines;
        for (const Item& item : items_) {
            QWidget* control = item.control;
            // In each group, the designed colour made readable on `background`, or the scheme's
            // `role`.
            const auto readable = [&](const GroupColours& background, QPalette::ColorRole role) {
                GroupColours colours = ColoursOf(scheme, role);
                if (highContrast || !item.designed.isValid()) {
                    return colours;
                }
                for (const auto group : kGroups) {
                    colours[group] = ReadableColour(item.designed, background[group], kTextContrast,
                                                    colours[group]);
                }
                return colours;
            };
            switch (item.kind) {
                case ControlKind::TextBox:
                    // Given as the field's own, the field colour is what every style fills the
                    // field with; left to it, a Windows visual style may paint its own instead.
                    SetRole(control, QPalette::Base, field);
                    SetRole(control, QPalette::Text,
                            readable(FieldFill(control, field, window), QPalette::Text));
                    break;
                case ControlKind::ResultLabel:
                    // Filled with the field colour, as the text boxes are.
                    SetRole(control, QPalette::Window, field);
                    SetRole(control, QPalette::WindowText, readable(field, QPalette::WindowText));
                    break;
                case ControlKind::Label:
                    SetRole(control, QPalette::WindowText, readable(window, QPalette::WindowText));
                    break;
                case ControlKind::Frame:
                    static_cast<FrameBox*>(control)->setCaptionColours(
                        readable(window, QPalette::WindowText));
                    break;
                case ControlKind::Line: {
                    GroupColours colours;
                    colours.fill(item.designed);
                    lines.emplace_back(
                        static_cast<LineWidget*>(control),
                        highContrast ? ColoursOf(scheme, QPalette::WindowText) : colours);
                    break;
                }
                default:
                    break;
            }
        }
        for (const auto group : kGroups) {
            ApplyLines(lines, scheme, group);
        }
        for (const auto& [line, colours] : lines) {
            line->setColours(colours);
        }
    }

    // The designed lines draw a separator together (grey over white, etched): it is visible while
    // one of them stands out from the window. Where none does in `group`, the one that stands out
    // most is made to.
    static void ApplyLines(std::vector<std::pair<LineWidget*, GroupColours>>& lines,
                           const QPalette& scheme, QPalette::ColorGroup group) {
        const QColor background = scheme.color(group, QPalette::Window);
        qreal best = 0;
        QColor* mostVisible = nullptr;
        for (auto& line : lines) {
            const qreal contrast = ContrastRatio(line.second[group], background);
            if (contrast > best) {
                best = contrast;
                mostVisible = &line.second[group];
            }
        }
        if (mostVisible && best < kLineContrast) {
            *mostVisible = ReadableColour(*mostVisible, background, kLineContrast,
                                          scheme.color(group, QPalette::WindowText));
        }
    }

    QWidget* window_;
    std::vector<Item> items_;
    bool pending_ = false;
};

}  // namespace

qreal ContrastRatio(const QColor& a, const QColor& b) {
    const qreal la = RelativeLuminance(a);
    const qreal lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour(const QColor& designed, const QColor& background, qreal minimum,
                      const QColor& schemeColour) {
    if (ContrastRatio(designed, background) >= minimum) {
        return designed;
    }
    int hue = 0;
    int saturation = 0;
    int lightness = 0;
    designed.getHsl(&hue, &saturation, &lightness);
    if (hue < 0 || saturation == 0) {
        // Black, white or a grey: no hue to keep, and a lighter black would only be a grey.
        return schemeColour;
    }
    // Outwards from the designed lightness, one step at a time, on both sides: the first that
    // reads is the nearest to the design. Measured as drawn, in whole 8-bit channels.
    for (int step = 1; step <= 255; ++step) {
        for (const int candidate : {lightness - step, lightness + step}) {
            if (candidate < 0 || candidate > 255) {
                continue;
            }
            const QColor shade = QColor(QColor::fromHsl(hue, saturation, candidate).rgb());
            if (ContrastRatio(shade, background) >= minimum) {
                return shade;
            }
        }
    }
    return schemeColour;
}

void KeepDesignColoursReadable(QWidget* window, std::span<const ControlDesign> controls) {
    new DesignColours(window, controls);
}

}  // namespace corvessa
