/*
 * Fits a form to the measured text height: scaleControls gives each direct child its scaledBounds,
 * whose edges pass through mulDiv, the rounding that scaledFont shares.
 */
#include "platform/qt/formscaling.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

#include <cstdlib>

namespace platform {

int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    // Rounds halves away from zero; c must not be 0. For -5 * 1 / 2 this is (10 + 2) / 4 = 3,
    // returned as -3.
    const long long magnitude = (2 * std::llabs(product) + std::llabs(c)) / (2 * std::llabs(c));
    return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

QRect scaledBounds(const QRect& bounds, int measured) {
    const auto s = [measured](int edge) { return mulDiv(edge, measured, kDesignTextHeight); };
    const int left = s(bounds.x()), top = s(bounds.y());
    // Edges are scaled, not sizes, so that touching controls still touch: at 3/2, x 1 and width 1
    // give edges 2 and 3, hence width 1.
    const int right = s(bounds.x() + bounds.width()), bottom = s(bounds.y() + bounds.height());
    return {left, top, right - left, bottom - top};
}

int textHeight(const QFont& font) { return QFontMetrics(font).height(); }

QFont scaledFont(const QString& family, int characterHeight, int dpi) {
    QFont font(family);
    font.setPixelSize(dpi == kDesignDpi ? characterHeight
                                        : mulDiv(characterHeight, dpi, kDesignDpi));
    return font;
}

void buildInFont(const QFont& font, const std::function<void()>& build) {
    const QFont application = QApplication::font();
    QApplication::setFont(font);
    try {
        build();
    } catch (...) {
        QApplication::setFont(application);
        throw;
    }
    QApplication::setFont(application);
}

void scaleControls(QWidget* client, int measured) {
    // Works on the current geometry, so a second call would scale it again.
    if (measured == kDesignTextHeight) return;
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setGeometry(scaledBounds(control->geometry(), measured));
    }
}

}  // namespace platform
