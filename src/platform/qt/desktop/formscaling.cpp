#include "platform/qt/desktop/formscaling.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

namespace platform {

int mulDiv(int a, int b, int c) {
    const long long product = static_cast<long long>(a) * b;
    const long long magnitude = (2 * std::llabs(product) + std::llabs(c)) / (2 * std::llabs(c));
    return static_cast<int>((product < 0) != (c < 0) ? -magnitude : magnitude);
}

QRect scaledBounds(const QRect& bounds, int measured) {
    const auto s = [measured](int edge) { return mulDiv(edge, measured, kDesignTextHeight); };
    const int left = s(bounds.x()), top = s(bounds.y());
    const int right = s(bounds.x() + bounds.width()), bottom = s(bounds.y() + bounds.height());
    return {left, top, right - left, bottom - top};
}

int textHeight(const QFont& font) { return qRound(QFontMetricsF(font).height()); }

int characterHeightKeepingDesign(int characterHeight, const std::function<int(int)>& textHeightAt) {
    const int least = mulDiv(characterHeight, 3, 4), most = mulDiv(characterHeight, 5, 4);
    const auto fits = [&](int size) { return textHeightAt(size) <= kDesignTextHeight; };
    int size = characterHeight;
    if (fits(size)) {
        while (size < most && fits(size + 1)) ++size;
        return size;
    }
    while (size > least) {
        --size;
        if (fits(size)) break;
    }
    return size;
}

int characterHeightFor(const QString& family, int characterHeight) {
    return characterHeightKeepingDesign(characterHeight, [&family](int size) {
        return textHeight(scaledFont(family, size, kDesignDpi));
    });
}

QFont scaledFont(const QString& family, int characterHeight, int dpi) {
    QFont font(family);
    font.setPixelSize(dpi == kDesignDpi ? characterHeight
                                        : mulDiv(characterHeight, dpi, kDesignDpi));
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
    for (QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        control->setGeometry(scaledBounds(control->geometry(), measured));
    }
}

}  // namespace platform
