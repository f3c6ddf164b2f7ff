// The regional decimal separator: the first character of the locale's
// decimal symbol.
#include <gtest/gtest.h>

#include <QLocale>

#include <ostream>
#include <string>

#include "platform/qt/regional.h"

namespace {

// Runs one lookup per locale and compares the result as UTF-8 text; each row's name becomes the
// last part of its test's name.
struct SeparatorCase {
    const char* name;
    const char* locale;
    const char* separator;  // UTF-8
};
// Failure messages show the locale code; without this GoogleTest would print the struct's raw
// bytes.
void PrintTo(const SeparatorCase& c, std::ostream* os) { *os << c.locale; }

class DecimalSeparator : public ::testing::TestWithParam<SeparatorCase> {};

TEST_P(DecimalSeparator, IsFirstCharacterOfLocaleSymbol) {
    // The locale is passed in explicitly, so the result doesn't depend on the regional settings of
    // the machine.
    EXPECT_EQ(platform::decimalSeparatorOf(QLocale(GetParam().locale)), GetParam().separator);
}

// Swiss German has a point where German has a comma, so language alone doesn't decide. The last
// row's two bytes are one character, which must not be cut in half.
INSTANTIATE_TEST_SUITE_P(Locales, DecimalSeparator,
                         ::testing::Values(SeparatorCase{"c_locale_point", "C", "."},
                                           SeparatorCase{"english_point", "en_US", "."},
                                           SeparatorCase{"german_comma", "de_DE", ","},
                                           SeparatorCase{"swiss_german_point", "de_CH", "."},
                                           SeparatorCase{"arabic_two_byte_separator", "ar_EG",
                                                         "\xD9\xAB"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
