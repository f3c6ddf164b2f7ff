// Where a widget is in the screen's own pixels. Qt places widgets in
// device-independent pixels: under a scaling desktop (Xft.dpi: 144 gives a
// device-pixel ratio of 1.5) it keeps each screen's top-left corner in the
// screen's pixels and scales the distances from there, so that
//   pixels = screenTopLeft + (independent - screenTopLeft) * ratio.
// A window's contents are drawn scaled from the window's own top-left corner,
// so a widget's pixels are its window's corner converted by that rule plus
// the widget's offset in the window times the ratio. At ratio 1 both
// coordinate systems are the same.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>

class QWidget;

namespace platform {

// One screen's scaling: its top-left corner (the same in both systems) and
// its device-pixel ratio.
struct ScreenScale {
    QPoint origin;
    qreal ratio = 1;
};

// The ratio of the screen's pixels to Qt's for a window of device-pixel ratio
// windowRatio, whose platform window draws at platformRatio (a Wayland
// compositor's buffer scale; 1 on X). On X the screen's pixels are the
// window's device pixels: windowRatio. A Wayland compositor counts in its
// own logical pixels and applies its buffer scale after them, so there the
// ratio is Qt's own factor (QT_SCALE_FACTOR times the screen's
// QT_SCREEN_SCALE_FACTORS), windowRatio / platformRatio: 1 at a compositor's
// scale of 2 or 1.5, 1.25 under QT_SCALE_FACTOR=1.25.
qreal screenRatio(qreal windowRatio, qreal platformRatio, bool wayland);

// A point of Qt's global coordinates in the screen's pixels, rounded. The
// scale of the screen a widget is shown on has ratio 1 without a screen.
QPoint toScreenPixels(QPointF global, ScreenScale scale);

// The rectangle `local` of the widget (in its own coordinates) in the
// screen's pixels, its edges rounded so that neighbouring rectangles tile.
// Empty for an empty rectangle.
QRect screenRect(const QWidget* widget, const QRect& local);

// The screen pixel in the widget's own coordinates.
QPoint widgetPointAt(const QWidget* widget, QPoint pixel);

// Where positions in the window count from (AT-SPI's window coordinates), in
// screen pixels: the corner of what the desktop knows as the window. On X
// that is the client area, the window manager's frame being no part of the
// window; on Wayland it is the surface with the title bar that Qt
// draws above the client area (its frame margins), as a compositor that
// places a magnified view by the window's own positions sees it.
QPoint windowOrigin(const QWidget* window);

}  // namespace platform
