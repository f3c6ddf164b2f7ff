/*
 * Walks the text by code point, not UTF-16 unit, so a character beyond U+FFFF counts once and the
 * cut cannot split it.
 */
#include "platform/qt/start/terminaltext.h"

#include <QList>
#include <QStringView>

namespace platform {

QString shownOnTerminal(const QString& text) {
    QString shown;
    qsizetype count = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        // An escape counts as one character, so the result can be longer than kShownLength.
        if (count++ == kShownLength) {
            shown += QStringLiteral("...");
            break;
        }
        const QChar::Category category = QChar::category(c);
        if (c == u'\n') {
            shown += QStringLiteral("\\n");
        } else if (c == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (category == QChar::Other_Control || category == QChar::Other_Format) {
            shown += c < 0x100 ? QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'))
                               : QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        } else {
            shown += QString::fromUcs4(&c, 1);
        }
    }
    return shown;
}

}  // namespace platform
