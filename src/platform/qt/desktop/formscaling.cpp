/*
 * Fits a form designed in fixed pixels to the font and resolution in use. A character height is
 * chosen for the family, scaledFont makes the font from it, and the height measured in that font
 * scales the controls. scaleControls works on the current geometry, so a second call would scale
 * again.
 */
#include "platform/qt/desktop/formscaling.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

namespace platform {

int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    // Half the divisor is added before the truncating division, both sides doubled so that an odd
    // c loses nothing: 14 * 120 / 96 gives (3360 + 96) / 192 = 18. c must not be 0.
    const long long magnitude = (2 * std::llabs(product) + std::llabs(c)) / (2 * std::llabs(c));
    return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

QRect scaledBounds(const QRect& bounds, int measured) {
    const auto s = [measured](int edge) { return mulDiv(edge, measured, kDesignTextHeight); };
    // Controls that share an edge still share it after rounding: at 18, x 5 and width 5 give edges
    // 6 and 11, so the width stays 5.
    const int left = s(bounds.x()), top = s(bounds.y());
    const int right = s(bounds.x() + bounds.width()), bottom = s(bounds.y() + bounds.height());
    return {left, top, right - left, bottom - top};
}

double exactHeight(const QFont& font) { return QFontMetricsF(font).height(); }

int textHeight(const QFont& font) { return qRound(exactHeight(font)); }

int characterHeightKeepingDesign(int characterHeight, const std::function<double(int)>& heightAt) {
    const int least = mulDiv(characterHeight, 3, 4), most = mulDiv(characterHeight, 5, 4);
    const auto fits = [](double height) { return qRound(height) <= kDesignTextHeight; };
    const double perPixel = heightAt(characterHeight) / characterHeight;
    // With 15.1 measured at 13, the estimate steps down from 16 (18.6) and 15 (17.4) to 14 (16.3,
    // which rounds to 16).
    int size = most;
    while (size > least && !fits(size * perPixel)) --size;
    if (size == characterHeight) return size;
    while (size > least && !fits(heightAt(size))) --size;
    return size;
}

int characterHeightFor(const QString& family, int characterHeight) {
    return characterHeightKeepingDesign(characterHeight, [&family](int size) {
        return exactHeight(scaledFont(family, size, kDesignDpi));
    });
}

QFont scaledFont(const QString& family, int characterHeight, int dpi) {
    QFont font(family);
    font.setPixelSize(dpi == kDesignDpi ? characterHeight
                                        : mulDiv(characterHeight, dpi, kDesignDpi));
    // Marks every property as set, so that a widget given this font fills none of them in from its
    // parent's.
    font.setResolveMask(QFont::AllPropertiesResolved);
    return font;
}

void buildInFont(const QFont& font, const std::function<void()>& build) {
    // QGuiApplication's, not QApplication's: the widgets' class fonts from
    // the desktop's theme stay, and no widget is told of the change (the
    // form's font is set on the form and on each of its controls).
    const QFont application = QGuiApplication::font();
    QGuiApplication::setFont(font);
    try {
        build();
    } catch (...) {
        QGuiApplication::setFont(application);
        throw;
    }
    QGuiApplication::setFont(application);
}

void scaleControls(QWidget* client, int measured) {
    if (measured == kDesignTextHeight) return;
    // Direct children only: a nested widget's geometry is relative to its own parent and is left
    // alone.
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setGeometry(scaledBounds(control->geometry(), measured));
    }
}

}  // namespace platform
