/*
 * Converts between Qt's logical coordinates and the screen's pixels. Global points are scaled
 * about the screen's top-left corner, which stays fixed. screenRect and widgetPointAt instead
 * start from the window's corner, already rounded to a whole pixel, and scale only the offset
 * inside the window, so both measure from the same corner.
 */
#include "platform/qt/screenpixels.h"

#include <cmath>

#include <QScreen>
#include <QWidget>

namespace platform {

namespace {
int rounded(qreal v) { return int(std::lround(v)); }

// The window's top-left corner in the screen's pixels.
QPointF windowCorner(const QWidget* window, ScreenScale scale) {
    return QPointF(toScreenPixels(window->mapToGlobal(QPointF(0, 0)), scale));
}
}  // namespace

ScreenScale screenScaleOf(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    if (!screen) return {};
    return {screen->geometry().topLeft(), widget->window()->devicePixelRatioF()};
}

QPoint toScreenPixels(QPointF global, ScreenScale scale) {
    const QPointF o(scale.origin);
    const QPointF p = o + (global - o) * scale.ratio;
    return {rounded(p.x()), rounded(p.y())};
}

QPoint fromScreenPixels(QPoint pixel, ScreenScale scale) {
    const QPointF o(scale.origin);
    const QPointF p = o + (QPointF(pixel) - o) / scale.ratio;
    return {rounded(p.x()), rounded(p.y())};
}

QRect screenRect(const QWidget* widget, const QRect& local) {
    if (local.isEmpty()) return {};
    const ScreenScale scale = screenScaleOf(widget);
    const QWidget* window = widget->window();
    const QPointF corner = windowCorner(window, scale);
    const QPointF offset = widget->mapTo(window, QPointF(local.topLeft()));
    const QPointF a = corner + offset * scale.ratio;
    const QPointF b = corner + (offset + QPointF(local.width(), local.height())) * scale.ratio;
    const QPoint topLeft(rounded(a.x()), rounded(a.y()));
    // QRect's second corner is inclusive, hence the - 1. With the window's corner at 0 and ratio
    // 1.5, local x 1 and width 1 give 1.5 and 3, rounded to 2 and 3: the rectangle covers pixel 2
    // only.
    return QRect(topLeft, QPoint(rounded(b.x()) - 1, rounded(b.y()) - 1));
}

QPoint widgetPointAt(const QWidget* widget, QPoint pixel) {
    const ScreenScale scale = screenScaleOf(widget);
    const QWidget* window = widget->window();
    const QPointF inWindow = (QPointF(pixel) - windowCorner(window, scale)) / scale.ratio;
    const QPointF local = widget->mapFrom(window, inWindow);
    // Rounds down, since a pixel belongs to the logical point it lies in: at ratio 1.5 an offset
    // of 1 gives 0.67, so point 0. Just left of the widget, -0.3 gives -1, where truncation would
    // give 0.
    return {int(std::floor(local.x())), int(std::floor(local.y()))};
}

}  // namespace platform
