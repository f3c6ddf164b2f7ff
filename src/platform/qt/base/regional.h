// The regional decimal separator: the first character of the system locale's
// decimal symbol (Qt reads the locale from LC_ALL, LC_NUMERIC, LANG), or "."
// when the locale gives none.
#pragma once

#include <string>

class QLocale;

namespace platform {

// The rule, for any locale. UTF-8.
std::string decimalSeparatorOf(const QLocale& locale);

// The system's separator, read on the first call and kept for the run.
const std::string& decimalSeparator();

}  // namespace platform
