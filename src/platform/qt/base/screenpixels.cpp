#include "platform/qt/base/screenpixels.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>

namespace platform {

namespace {
// Halves round up, as Qt rounds positions.
int rounded(qreal v) { return int(std::floor(v + 0.5)); }

// The window's top-left corner in the screen's pixels.
QPointF windowCorner(const QWidget* window, ScreenScale scale) {
    return QPointF(toScreenPixels(window->mapToGlobal(QPointF(0, 0)), scale));
}

bool onWayland() { return QGuiApplication::platformName().startsWith(u"wayland"); }

// The scaling of the screen the widget is shown on.
ScreenScale screenScaleOf(const QWidget* widget) {
    const QScreen* screen = widget->screen();
    if (!screen) return {};
    const QWindow* window = widget->window()->windowHandle();
    const QPlatformWindow* platform = window ? window->handle() : nullptr;
    const qreal platformRatio =
        platform ? platform->devicePixelRatio() : screen->handle()->devicePixelRatio();
    return {screen->geometry().topLeft(),
            screenRatio(widget->window()->devicePixelRatioF(), platformRatio, onWayland())};
}
}  // namespace

qreal screenRatio(qreal windowRatio, qreal platformRatio, bool wayland) {
    return wayland && platformRatio > 0 ? windowRatio / platformRatio : windowRatio;
}

QPoint toScreenPixels(QPointF global, ScreenScale scale) {
    const QPointF o(scale.origin);
    const QPointF p = o + (global - o) * scale.ratio;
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
    return QRect(topLeft, QPoint(rounded(b.x()) - 1, rounded(b.y()) - 1));
}

QPoint widgetPointAt(const QWidget* widget, QPoint pixel) {
    const ScreenScale scale = screenScaleOf(widget);
    const QWidget* window = widget->window();
    const QPointF centre = QPointF(pixel) + QPointF(0.5, 0.5);
    const QPointF inWindow = (centre - windowCorner(window, scale)) / scale.ratio;
    const QPointF local = widget->mapFrom(window, inWindow);
    // Pixel p lies in [round(a), round(b)) exactly when a < p + 0.5 <= b:
    // the unit step of widget coordinates that holds the centre. Computed in
    // floating point and held within int, so that a pixel far off every
    // screen (INT_MIN, INT_MAX) is simply far outside the widget.
    const auto step = [](qreal v) {
        return int(std::clamp(std::ceil(v) - 1, qreal(INT_MIN), qreal(INT_MAX)));
    };
    return {step(local.x()), step(local.y())};
}

QPoint windowOrigin(const QWidget* window) {
    const QPoint corner = windowCorner(window, screenScaleOf(window)).toPoint();
    const QWindow* handle = window->windowHandle();
    const QPlatformWindow* platform = handle ? handle->handle() : nullptr;
    if (!onWayland() || !platform) return corner;
    // The platform window's margins are in the compositor's pixels already.
    const QMargins decoration = platform->frameMargins();
    return corner - QPoint(decoration.left(), decoration.top());
}

}  // namespace platform
