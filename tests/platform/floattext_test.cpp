/*
 * Checks how floatToText writes an Extended as decimal text: rounded to 15 significant digits,
 * without trailing zeros, in fixed or scientific form by size, with the separator the caller
 * passes. A table gives each value its text for "." and for ",", and one parameterized test runs
 * through it. A separate test passes a separator of more than one byte. The last suite takes
 * encodings from a shared list and expects an exception instead of text.
 */
#include "platform/floattext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/payroll.h"
#include "platform/exceptions.h"
#include "support/encodings.h"
#include "support/printers.h"
#include "support/row_name.h"

using platform::floatToText;

namespace {

// One row of the table. The two texts are the same where no separator is written, as in "1553" or
// "1E15".
struct TextCase {
    const char* name;
    Extended value;
    const char* point;  // with "." as separator
    const char* comma;  // with "," as separator
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TextCase; without it a failure would show the row as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

// The rows register under the suite name Table/PayText, so the plain TEST further down can use
// PayText without this fixture.
class PayText : public ::testing::TestWithParam<TextCase> {};

// The form follows the rounded digits: 999999999999999 stays fixed, but 999999999999999.5 rounds
// up to 10^15 and gives "1E15". At the small end 0.000123 is written out, while 0.0000123 becomes
// "1.23E-5".
TEST_P(PayText, MatchesDigitsAndForm) {
    const auto& c = GetParam();
    EXPECT_EQ(floatToText(c.value, "."), c.point) << describeExtended(c.value);
    EXPECT_EQ(floatToText(c.value, ","), c.comma) << describeExtended(c.value);
}

// Goes through the six-byte type before widening, so the value has only that type's precision.
// Rows built directly from an L literal skip this step.
Extended real(const char* decimal) { return widen(Real48::fromDecimal(decimal)); }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, PayText,
    ::testing::Values(
        TextCase{"zero", Extended(0.0L), "0", "0"},
        TextCase{"negative_zero", Extended(-0.0L), "0", "0"},
        TextCase{"fraction", Extended(660.625L), "660.625", "660,625"},
        TextCase{"whole_number", Extended(1553.0L), "1553", "1553"},
        TextCase{"whole_with_zeros", Extended(1000.0L), "1000", "1000"},
        // the six-byte error shows in 15 digits
        TextCase{"six_byte_error_above_shows", real("659.950000000186264514923095703125"), "659.950000000186", "659,950000000186"},
        TextCase{"six_byte_error_below_shows", real("1640.289999999105930328369140625"), "1640.28999999911", "1640,28999999911"},
        // N = 283105134440958500 after scaling: the 16th digit 5 rounds up,
        // where exact rounding of ...958499908... would round down
        TextCase{"double_rounding", real("2831.05134440958499908447265625"), "2831.05134440959", "2831,05134440959"},
        TextCase{"below_one", Extended(0.5L), "0.5", "0,5"},
        TextCase{"fixed_smallest_form", Extended(0.000123L), "0.000123", "0,000123"},
        TextCase{"scientific_small", Extended(0.0000123L), "1.23E-5", "1,23E-5"},
        TextCase{"scientific_small_single_digit", Extended(0.00001L), "1E-5", "1E-5"},
        TextCase{"fixed_largest_form", Extended(999999999999999.0L), "999999999999999", "999999999999999"},
        TextCase{"scientific_large", Extended(1e15L), "1E15", "1E15"},
        TextCase{"scientific_large_digits", Extended(1.25e20L), "1.25E20", "1,25E20"},
        // rounding at the 15th digit carries into the next power of ten
        TextCase{"carry_to_next_power", Extended(999999999999999.5L), "1E15", "1E15"},
        TextCase{"carry_below_one", Extended(0.09999999999999999L), "0.1", "0,1"},
        TextCase{"negative", Extended(-1.5L), "-1.5", "-1,5"},
        TextCase{"negative_scientific", Extended(-2.5e-7L), "-2.5E-7", "-2,5E-7"},
        TextCase{"six_byte_largest", real("170141183460314489226776631181521715200"), "1.70141183460314E38", "1,70141183460314E38"},
        TextCase{"six_byte_smallest", real("2.938735877055718769921841343055614194546663891930218803771879265696043148636817932128906250e-39"),
                 "2.93873587705572E-39", "2,93873587705572E-39"},
        // denormals and pseudo-denormals print by their value (the exact
        // values rounded to 15 digits: 2^-16445, 2^-16382, (2^64 - 1) * 2^-16445)
        TextCase{"extended_denormal", std::numeric_limits<Extended>::denorm_min(), "3.64519953188247E-4951", "3,64519953188247E-4951"},
        TextCase{"extended_denormal_negative", extendedOf(true, 0, 1), "-3.64519953188247E-4951", "-3,64519953188247E-4951"},
        TextCase{"pseudo_denormal", extendedOf(false, 0, 0x8000000000000000ULL), "3.36210314311209E-4932", "3,36210314311209E-4932"},
        TextCase{"pseudo_denormal_all_ones", extendedOf(true, 0, 0xFFFFFFFFFFFFFFFFULL), "-6.72420628622419E-4932", "-6,72420628622419E-4932"},
        TextCase{"extended_largest", std::numeric_limits<Extended>::max(), "1.18973149535723E4932", "1,18973149535723E4932"}),
    RowName());
// clang-format on

TEST(PayText, SeparatorIsTakenAsGiven) {
    // The literal is split because a hex escape takes in every hex digit that follows: in one
    // piece, \xAB would swallow the 625.
    EXPECT_EQ(floatToText(Extended(660.625L), "\xD9\xAB"), "660\xD9\xAB"
                                                           "625");  // Arabic decimal separator
}

class PayTextRefuses : public ::testing::TestWithParam<EncodingCase> {};

// EXPECT_THROW also fails on an exception of an unrelated type, so each encoding has to raise
// EOverflow itself or a class derived from it.
TEST_P(PayTextRefuses, RaisesEOverflow) {
    EXPECT_THROW(floatToText(GetParam().value, "."), platform::EOverflow)
        << describeExtended(GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(NoOrdinaryNumber, PayTextRefuses, ::testing::ValuesIn(kRefusedEncodings),
                         RowName());

}  // namespace
