// The regional decimal separator: the first character of the system locale's
// decimal symbol (Qt reads the locale from LC_ALL, LC_NUMERIC, LANG), or "."
// when the locale gives none.
#pragma once

#include <QString>

#include <string>

namespace platform {

// The rule, for a locale's decimal symbol (QLocale::decimalPoint): its first
// character, "." for none. UTF-8.
std::string decimalSeparatorOf(const QString& symbol);

// The system's separator, read on the first call and kept for the run.
const std::string& decimalSeparator();

}  // namespace platform
