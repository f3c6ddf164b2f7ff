#include "platform/qt/base/regional.h"

#include <QLocale>
#include <QStringView>

namespace platform {

std::string decimalSeparatorOf(const QLocale& locale) {
    const QString symbol = locale.decimalPoint();
    if (symbol.isEmpty()) return ".";
    // First character, kept whole when it is a surrogate pair.
    const qsizetype length = symbol.at(0).isHighSurrogate() && symbol.size() > 1 ? 2 : 1;
    return symbol.first(length).toUtf8().toStdString();
}

const std::string& decimalSeparator() {
    static const std::string separator = decimalSeparatorOf(QLocale::system());
    return separator;
}

}  // namespace platform
