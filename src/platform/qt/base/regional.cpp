#include "platform/qt/base/regional.h"

#include <QList>
#include <QLocale>

namespace platform {

std::string decimalSeparatorOf(const QString& symbol) {
    // The first code point: a character outside the BMP stays whole.
    const QList<uint> points = symbol.toUcs4();
    if (points.isEmpty()) return ".";
    const auto first = static_cast<char32_t>(points.first());
    return QString::fromUcs4(&first, 1).toStdString();
}

const std::string& decimalSeparator() {
    static const std::string separator = decimalSeparatorOf(QLocale::system().decimalPoint());
    return separator;
}

}  // namespace platform
