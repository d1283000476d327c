// Designed colours that stay readable in the user's colour scheme.
//
// The windows are designed for the classic light scheme: blue numbers on white fields, frame
// captions in the desktop colour, black and blue texts and an etched separator in the About window.
// A designed colour is drawn as designed wherever it reaches the contrast WCAG 2 asks against what
// it is drawn on (4.5 : 1 for text; 3 : 1 for a line). Where it does not, as in a dark scheme, the
// same hue a little lighter or darker takes its place, or the scheme's own text colour for a colour
// without a hue. While Windows' high contrast is on there are no designed colours at all:
// everything is drawn in the scheme's colours, as Windows asks of programs.
#pragma once

#include "formlayout.h"

#include <QColor>

namespace corvessa {

inline constexpr qreal kTextContrast = 4.5;
inline constexpr qreal kLineContrast = 3.0;

// The WCAG 2 contrast ratio of two colours, from 1 (the same) to 21 (black and white).
qreal ContrastRatio(const QColor& a, const QColor& b);

// Whether `colour` reaches `minimum` against `background` as drawn at 24 bits a pixel, and at the
// 16 and 15 bits of older or remote displays, which cut every channel to five or six bits.
bool ReachesAtEveryDepth(const QColor& colour, const QColor& background, qreal minimum);

// `designed` where it reaches `minimum` against `background` at every depth; else the same hue and
// saturation at the nearest lightness that does; else `schemeColour`.
QColor ReadableColour(const QColor& designed, const QColor& background, qreal minimum,
                      const QColor& schemeColour);
// The same, readable on each of `backgrounds` (a field's fill at rest, under the pointer, focused).
QColor ReadableColour(const QColor& designed, std::span<const QColor> backgrounds, qreal minimum,
                      const QColor& schemeColour);

// Draws the window's designed colours, as readable as the palette it is drawn with needs, and draws
// them again whenever that palette changes (a scheme switched while the program runs). Called once,
// when the window has been built.
void KeepDesignColoursReadable(QWidget* window, std::span<const ControlDesign> controls);

}  // namespace corvessa
