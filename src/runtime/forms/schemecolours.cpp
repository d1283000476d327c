// Designed colours that stay readable in the user's colour scheme.
#include "schemecolours.h"

#include "designwidgets.h"
#include "highcontrast.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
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

// How a style draws a text box, in each group and in each state it draws one in (at rest, under the
// pointer, with the focus): what it fills it with, and how much its edge stands out from the window
// around it. A style may fill it otherwise than the palette's field colour (the windows11 style
// lightens it under the pointer, an application style sheet may give it a colour of its own, or
// leave it see-through, showing the window behind it), and may draw its edge faintly, so both are
// read from the panel as the style draws it over the window's colour: the fill as the commonest
// colour along its middle row, the edge as the most any pixel of its outer three rows and columns
// differs from the window.
struct BoxLook {
    QColor fill;
    qreal edge = 1;
};
// A colour group's fills of a text box, one for each state it is drawn in.
using GroupFills = std::array<std::vector<QColor>, QPalette::NColorGroups>;
using BoxLooks = std::array<std::array<BoxLook, TextBox::NStates>, QPalette::NColorGroups>;

BoxLooks DrawnBox(QWidget* box, const GroupColours& window) {
    BoxLooks looks;
    const QStyle::State states[TextBox::NStates] = {QStyle::State_None, QStyle::State_MouseOver,
                                                    QStyle::State_HasFocus};
    // A box as tall as this one and no wider than needed: a style draws its fill and its edge the
    // same whatever its width.
    QImage drawn(
        QSize(std::clamp(4 * box->height(), 16, std::max(16, box->width())), box->height()),
        QImage::Format_RGB32);
    constexpr int kEdge = 3;
    // No control of the windows is ever disabled: a disabled box is taken as drawn as an inactive
    // one is. Where the palette has the same colours for both, an inactive one as an active one.
    const bool sameWhenInactive = box->palette().isEqual(QPalette::Active, QPalette::Inactive);
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        if (group == QPalette::Inactive && sameWhenInactive) {
            looks[group] = looks[QPalette::Active];
            continue;
        }
        for (int state = 0; state < TextBox::NStates; ++state) {
            drawn.fill(window[group]);
            QStyleOptionFrame panel;
            panel.initFrom(box);
            panel.rect = drawn.rect();
            panel.palette.setCurrentColorGroup(group);
            panel.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
            panel.state |= states[state] | QStyle::State_Sunken;
            panel.state.setFlag(QStyle::State_Active, group == QPalette::Active);
            panel.state.setFlag(QStyle::State_Enabled, group != QPalette::Disabled);
            panel.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, box);
            {
                QPainter painter(&drawn);
                box->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, box);
            }
            BoxLook& look = looks[group][state];
            QHash<QRgb, int> counts;
            const int middle = drawn.height() / 2;
            for (int x = kEdge + 1; x < drawn.width() - kEdge - 1; ++x) {
                ++counts[drawn.pixel(x, middle)];
            }
            look.fill = counts.isEmpty()
                            ? window[group]
                            : QColor(std::max_element(counts.cbegin(), counts.cend()).key());
            // Each colour of the edge once: a style draws it in a few.
            std::vector<QRgb> edge;
            const auto take = [&](int x, int y) {
                const QRgb colour = drawn.pixel(x, y);
                if (std::find(edge.begin(), edge.end(), colour) == edge.end()) {
                    edge.push_back(colour);
                }
            };
            for (int y = 0; y < drawn.height(); ++y) {
                const bool across = y < kEdge || y >= drawn.height() - kEdge;
                for (int x = 0; x < drawn.width(); ++x) {
                    if (across || x < kEdge || x >= drawn.width() - kEdge) {
                        take(x, y);
                    } else {
                        x = drawn.width() - kEdge - 1;  // over the inside, to the right edge
                    }
                }
            }
            for (const QRgb colour : edge) {
                look.edge = std::max(look.edge, ContrastRatio(QColor(colour), window[group]));
            }
        }
    }
    looks[QPalette::Disabled] = looks[QPalette::Inactive];
    return looks;
}

// `colour` as it shows drawn over `window`.
QColor OverWindow(const QColor& colour, const QColor& window) {
    const qreal alpha = colour.alphaF();
    return QColor::fromRgbF(alpha * colour.redF() + (1 - alpha) * window.redF(),
                            alpha * colour.greenF() + (1 - alpha) * window.greenF(),
                            alpha * colour.blueF() + (1 - alpha) * window.blueF());
}

// The edge a text box draws where the style's is too faint: the colour between the window's and
// its text's nearest the window that stands out from it at 3 : 1, at every depth.
QColor EdgeColour(const QColor& window, const QColor& text) {
    for (int step = 1; step <= 32; ++step) {
        const qreal t = step / 32.0;
        const QColor edge =
            QColor::fromRgbF(window.redF() + t * (text.redF() - window.redF()),
                             window.greenF() + t * (text.greenF() - window.greenF()),
                             window.blueF() + t * (text.blueF() - window.blueF()));
        if (ReachesAtEveryDepth(edge, window, kLineContrast)) {
            return edge;
        }
    }
    return text;
}

// `colour` as a display with `bits` bits a channel (red, green, blue; at least four) draws it: each
// channel cut to its top bits, which are then repeated to fill eight.
QColor AtDepth(const QColor& colour, const std::array<int, 3>& bits) {
    const auto channel = [](int value, int kept) {
        const int cut = value >> (8 - kept);
        return (cut << (8 - kept)) | (cut >> (2 * kept - 8));
    };
    return QColor(channel(colour.red(), bits[0]), channel(colour.green(), bits[1]),
                  channel(colour.blue(), bits[2]));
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
        // A style may give the field a see-through colour (the windows11 style's light fields): it
        // is drawn over the window, and read as what shows.
        GroupColours field = ColoursOf(scheme, QPalette::Base);
        for (const auto group : kGroups) {
            field[group] = OverWindow(field[group], window[group]);
        }
        std::vector<std::pair<LineWidget*, GroupColours>> lines;
        std::map<int, BoxLooks> drawnBoxes;  // by height
        for (const Item& item : items_) {
            QWidget* control = item.control;
            // In each group, the designed colour made readable on each of `backgrounds` (the fills
            // a text box is drawn with in each state), or the scheme's `role`.
            const auto readableOnEach = [&](const GroupFills& backgrounds,
                                            QPalette::ColorRole role) {
                GroupColours colours = ColoursOf(scheme, role);
                if (highContrast || !item.designed.isValid()) {
                    return colours;
                }
                for (const auto group : kGroups) {
                    colours[group] = ReadableColour(item.designed, backgrounds[group],
                                                    kTextContrast, colours[group]);
                }
                return colours;
            };
            const auto readable = [&](const GroupColours& background, QPalette::ColorRole role) {
                GroupFills backgrounds;
                for (const auto group : kGroups) {
                    backgrounds[group] = {background[group]};
                }
                return readableOnEach(backgrounds, role);
            };
            switch (item.kind) {
                case ControlKind::TextBox: {
                    // Given as the field's own, the field colour is what every style fills the
                    // field with; left to it, a Windows visual style may paint its own instead.
                    SetRole(control, QPalette::Base, field);
                    // Boxes of one height look alike where no style sheet may tell them apart
                    // (read as a property: a Qt built without style sheets has none).
                    const bool alike = qApp->property("styleSheet").toString().isEmpty();
                    const auto seen = drawnBoxes.find(control->height());
                    const BoxLooks looks = alike && seen != drawnBoxes.end()
                                               ? seen->second
                                               : DrawnBox(control, window);
                    drawnBoxes.emplace(control->height(), looks);
                    GroupFills fills;
                    TextBox::Edges edges;
                    for (const auto group : kGroups) {
                        for (int state = 0; state < TextBox::NStates; ++state) {
                            fills[group].push_back(looks[group][state].fill);
                            if (looks[group][state].edge < kLineContrast) {
                                edges[group][state] = EdgeColour(
                                    window[group], scheme.color(group, QPalette::WindowText));
                            }
                        }
                    }
                    SetRole(control, QPalette::Text, readableOnEach(fills, QPalette::Text));
                    static_cast<TextBox*>(control)->setEdges(edges);
                    break;
                }
                case ControlKind::ResultLabel: {
                    // Filled with the field colour, as the text boxes are. Its palette says so too,
                    // for what reads colours from there.
                    const GroupColours text = readable(field, QPalette::WindowText);
                    static_cast<FittedLabel*>(control)->setFieldColours(field, text);
                    SetRole(control, QPalette::Window, field);
                    SetRole(control, QPalette::WindowText, text);
                    break;
                }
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

bool ReachesAtEveryDepth(const QColor& colour, const QColor& background, qreal minimum) {
    constexpr std::array<std::array<int, 3>, 3> kDepths = {{{8, 8, 8}, {5, 6, 5}, {5, 5, 5}}};
    return std::all_of(kDepths.begin(), kDepths.end(), [&](const auto& bits) {
        return ContrastRatio(AtDepth(colour, bits), AtDepth(background, bits)) >= minimum;
    });
}

QColor ReadableColour(const QColor& designed, const QColor& background, qreal minimum,
                      const QColor& schemeColour) {
    return ReadableColour(designed, std::span<const QColor>(&background, 1), minimum, schemeColour);
}

QColor ReadableColour(const QColor& designed, std::span<const QColor> backgrounds, qreal minimum,
                      const QColor& schemeColour) {
    const auto reads = [&](const QColor& colour) {
        return std::all_of(backgrounds.begin(), backgrounds.end(), [&](const QColor& background) {
            return ReachesAtEveryDepth(colour, background, minimum);
        });
    };
    if (reads(designed)) {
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
    // reads is the nearest to the design. Measured as drawn, in whole channels of every depth.
    for (int step = 1; step <= 255; ++step) {
        for (const int candidate : {lightness - step, lightness + step}) {
            if (candidate < 0 || candidate > 255) {
                continue;
            }
            const QColor shade = QColor(QColor::fromHsl(hue, saturation, candidate).rgb());
            if (reads(shade)) {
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
