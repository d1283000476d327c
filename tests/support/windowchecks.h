// Helpers for window tests.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

// How long, in milliseconds, a test waits for what the windows do in answer to a click, a key or
// a menu item. On the offscreen platform it is done within a few turns of the event loop; under
// wine a window is activated through wine's own processes. Enough for a loaded machine and no
// more, so that a fault fails in about the time the behaviour takes, not after many long waits.
int Promptly();

// Waits until `done` holds, no longer than Promptly(), and else fails the test at once, saying
// `what` it waited for. (QTRY_VERIFY waits three times as long before it fails, to tell when the
// condition would have held.)
#define WAIT_UNTIL(done, what) \
    QVERIFY2(QTest::qWaitFor([&] { return bool(done); }, Promptly()), "waited for " what)

// A control of `window` by its designed name; the test ends when there is none.
template <typename T>
T* child(const QWidget* window, const char* name) {
    T* control = window->findChild<T*>(QLatin1StringView(name));
    if (!control) {
        qFatal("%s has no control %s", qPrintable(window->objectName()), name);
    }
    return control;
}

// Where the form engine puts a control designed at `twips` in its container, at the window's
// logical DPI: each of left, top, width and height × DPI ÷ 1440, rounded. For a line of
// `lineWidth` pixels, `twips` is its start and the offset to its end, both ends included.
QRect DesignedPixels(const QWidget* control, const QRect& twips, int lineWidth = 0);

// Closes every open window and lets the closed ones be destroyed, as the event loop would.
void CloseAllWindows();

// The windows that are shown, by object name, sorted.
QStringList OpenWindows();

// The shown window with that object name, or none.
QWidget* ShownWindow(const QString& name);

// The controls of `window` whose caption or text, measured in the font it is drawn in, does not
// fit inside them, by object name.
QStringList ClippedControls(const QWidget* window);

// The captions of `window`'s designed labels that are not drawn where a caption at the label's top
// left is (each label's caption, as the designs have it): their ink against that of the same
// caption drawn there in the same font, by object name, with how far off it is.
QStringList CaptionsNotAtTopLeft(const QWidget* window);

// The controls whose caption is designed bold but is not drawn bold: it leaves hardly more ink on
// the screen than the same caption drawn in the regular weight at the same size. Each with its
// ink and the regular caption's.
QStringList CaptionsNotDrawnBold(const QWidget* window);

// What is wrong with the caption of `control`, designed in `designedFont` ("8.25 bold"), as it is
// drawn in whatever face is in use: a size above the designed one or below the smallest the form
// engine shrinks a caption to, another weight, or no ink inside the control. Empty when nothing
// is, and for controls without a caption.
QString CaptionProblem(QWidget* control, const QString& designedFont);

// Whether the control's font is Liberation Sans as FreeType measures it at 96 logical DPI, which
// the layout tables' font column was measured in; other rasterisers (wine's GDI) and other DPIs
// measure the same face a little differently, and there only the clipping check applies.
bool MeasuredAsInTheTables(const QWidget* control);

// The font a control's caption is drawn in, as "8.25 bold": its size in points and its weight.
QString DrawnFont(const QWidget* control);

// Drops the platforms' notices that say nothing about the program: the offscreen platform's that it
// cannot raise windows or pass on size hints, wine's that it does not scale title bars per window.
// Every other message goes on to the test log.
void IgnorePlatformNotices();
