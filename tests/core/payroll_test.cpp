#include "core/payroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "platform/exceptions.h"
#include "support/encodings.h"
#include "support/printers.h"
#include "support/row_name.h"

using platform::EOverflow;
using Bytes = Real48::Bytes;

namespace {

Real48 r48(const Bytes& b) { return Real48::fromBytes(b); }
Real48 r48(const char* decimal) { return Real48::fromDecimal(decimal); }

// Compare the six bytes, not the values: distinct encodings must not pass.
::testing::AssertionResult sameBytes(Real48 actual, Real48 expected) {
    if (actual.bytes() == expected.bytes()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << describe(actual) << "\n   expected " << describe(expected);
}

// ---------------------------------------------------------------------------
// Decimal constants: bytes and exact values.

struct ConstantCase {
    const char* name;
    const char* decimal;
    Bytes bytes;
    const char* exact;  // the exact value of those bytes, all its digits
};
void PrintTo(const ConstantCase& c, std::ostream* os) { *os << c.name; }

class DecimalConstant : public ::testing::TestWithParam<ConstantCase> {};

TEST_P(DecimalConstant, IsNearestRealWithExactValue) {
    const auto& c = GetParam();
    const Real48 r = r48(c.decimal);
    EXPECT_TRUE(sameBytes(r, r48(c.bytes)));
    // 160 significant digits: more than any Real48 has (at most about 130).
    char text[200];
    std::snprintf(text, sizeof text, "%.160Lg", static_cast<long double>(widen(r)));
    EXPECT_STREQ(text, c.exact);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, DecimalConstant,
    ::testing::Values(
        // inexact: the nearest of the two neighbours
        ConstantCase{"inexact_312_7_rounds_up", "312.7", {0x89, 0x9A, 0x99, 0x99, 0x59, 0x1C}, "312.700000000186264514923095703125"},
        ConstantCase{"inexact_56_43_rounds_down", "56.43", {0x86, 0x85, 0xEB, 0x51, 0xB8, 0x61}, "56.4299999999930150806903839111328125"},
        ConstantCase{"inexact_39_2_rounds_up", "39.2", {0x86, 0xCD, 0xCC, 0xCC, 0xCC, 0x1C}, "39.2000000000116415321826934814453125"},
        ConstantCase{"inexact_58_8_rounds_down", "58.8", {0x86, 0x33, 0x33, 0x33, 0x33, 0x6B}, "58.7999999999883584678173065185546875"},
        // exact
        ConstantCase{"exact_35_5", "35.5", {0x86, 0, 0, 0, 0, 0x0E}, "35.5"},
        ConstantCase{"exact_integer_1553", "1553", {0x8B, 0, 0, 0, 0x20, 0x42}, "1553"},
        ConstantCase{"exact_9_5", "9.5", {0x84, 0, 0, 0, 0, 0x18}, "9.5"},
        ConstantCase{"negative_sets_the_sign_bit", "-9.5", {0x84, 0, 0, 0, 0, 0x98}, "-9.5"},
        ConstantCase{"exponent_form", "3.55e1", {0x86, 0, 0, 0, 0, 0x0E}, "35.5"},
        ConstantCase{"zero", "0.000", {0, 0, 0, 0, 0, 0}, "0"},
        ConstantCase{"smallest_two_to_minus_128", "2.938735877055718769921841343055614194546663891930218803771879265696043148636817932128906250e-39",
                     {0x01, 0, 0, 0, 0, 0}, "2.93873587705571876992184134305561419454666389193021880377187926569604314863681793212890625e-39"},
        ConstantCase{"below_range_is_zero", "1e-40", {0, 0, 0, 0, 0, 0}, "0"},
        // 1 + 2^-40 lies half-way between 1 and 1 + 2^-39: ties to even keeps 1
        ConstantCase{"tie_to_even", "1.0000000000009094947017729282379150390625", {0x81, 0, 0, 0, 0, 0}, "1"},
        // 1 + 3 * 2^-40 lies half-way too; the even neighbour is 1 + 2^-38
        ConstantCase{"tie_to_even_up", "1.0000000000027284841053187847137451171875", {0x81, 2, 0, 0, 0, 0}, "1.00000000000363797880709171295166015625"},
        // 1.5 + 2^-40 lies half-way too, in the upper half of its binade,
        // where the remainder of the division decides (above, the first
        // dropped bit is a bit of the quotient): ties to even keeps 1.5
        ConstantCase{"tie_to_even_upper_half_of_binade", "1.5000000000009094947017729282379150390625", {0x81, 0, 0, 0, 0, 0x40}, "1.5"},
        // rounding up carries out of the 40 bits into the next power of two,
        // whose exponent is one higher: 2 (exponent 82), 1 (exponent 81)
        ConstantCase{"carry_into_next_power_of_two", "1.9999999999999", {0x82, 0, 0, 0, 0, 0}, "2"},
        ConstantCase{"carry_up_to_one", "0.99999999999999", {0x81, 0, 0, 0, 0, 0}, "1"},
        // the zeros right after the point count: 0.05, not 0.5
        ConstantCase{"below_a_tenth", "0.05", {0x7C, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}, "0.05000000000001136868377216160297393798828125"}),
    RowName());
// clang-format on

TEST(DecimalConstant, LiteralMatchesParsedText) {
    EXPECT_TRUE(sameBytes(56.43_r48, r48("56.43")));
    EXPECT_TRUE(sameBytes(1553_r48, r48("1553")));
}

TEST(DecimalConstant, RejectsTextThatIsNoNumber) {
    for (const char* bad : {"", "-", ".", "1.2.3", "12a", "1e", "e5", " 1", "1,5"}) {
        EXPECT_THROW(Real48::fromDecimal(bad), std::invalid_argument) << '"' << bad << '"';
    }
}

TEST(DecimalConstant, AboveRangeOverflows) {
    EXPECT_THROW(Real48::fromDecimal("1.7015e38"), EOverflow);  // above (2 - 2^-39) * 2^126
    EXPECT_THROW(Real48::fromDecimal("1e999999999999"), EOverflow);
    EXPECT_NO_THROW(Real48::fromDecimal("1.7014118346e38"));
}

// ---------------------------------------------------------------------------
// Narrowing and widening.

Extended ext(bool negative, int exponent, unsigned long long significand) {
    return extendedOf(negative, exponent, significand);
}

struct NarrowCase {
    const char* name;
    Extended input;
    Bytes expected;
};
void PrintTo(const NarrowCase& c, std::ostream* os) { *os << c.name; }

class Narrow : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(Narrow, RoundsByBit23) {
    EXPECT_TRUE(sameBytes(narrow(GetParam().input), r48(GetParam().expected)))
        << describeExtended(GetParam().input);
}

constexpr int kOne = kExtendedOne;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Narrow,
    ::testing::Values(
        // 1470 * (1 + tiny): the first dropped bit is 0, so exactly 1470
        NarrowCase{"first_dropped_bit_clear", Extended(1470.00000000043655745685100555419921875L), {0x8B, 0, 0, 0, 0xC0, 0x37}},
        // 1640.28999999997904...: step 2^-29 at this magnitude
        NarrowCase{"rounds_down_to_neighbour", Extended(1640.2899999999790452420711517333984375L), {0x8B, 0x14, 0xAE, 0x47, 0x09, 0x4D}},
        // exactly half-way (bit 23 set, bits below clear): away from zero
        NarrowCase{"half_rounds_up", ext(false, kOne, 0x8000000000800000ULL), {0x81, 1, 0, 0, 0, 0}},
        NarrowCase{"half_rounds_up_negative", ext(true, kOne, 0x8000000000800000ULL), {0x81, 1, 0, 0, 0, 0x80}},
        // bits 22..0 never count: just below half rounds down
        NarrowCase{"below_half_rounds_down", ext(false, kOne, 0x80000000007FFFFFULL), {0x81, 0, 0, 0, 0, 0}},
        // all 40 kept bits set and bit 23 set: carry into the next power of two
        NarrowCase{"carry_into_next_power", ext(false, kOne, 0xFFFFFFFFFF800000ULL), {0x82, 0, 0, 0, 0, 0}},
        NarrowCase{"smallest_exponent", ext(false, kOne - 128, 0x8000000000000000ULL), {0x01, 0, 0, 0, 0, 0}},
        NarrowCase{"largest_value", ext(false, kOne + 126, 0xFFFFFFFFFF7FFFFFULL), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
        // below 2^-128: zero, sign dropped, no failure
        NarrowCase{"two_to_minus_129", ext(false, kOne - 129, 0x8000000000000000ULL), {0, 0, 0, 0, 0, 0}},
        NarrowCase{"negative_tiny_loses_sign", ext(true, kOne - 129, 0xFFFFFFFFFFFFFFFFULL), {0, 0, 0, 0, 0, 0}},
        NarrowCase{"negative_zero", Extended(-0.0L), {0, 0, 0, 0, 0, 0}},
        // exponent 0: below 2^-128 by their value, so zero like any tiny number
        NarrowCase{"extended_denormal", ext(false, 0, 1), {0, 0, 0, 0, 0, 0}},
        NarrowCase{"extended_denormal_largest", ext(true, 0, 0x7FFFFFFFFFFFFFFFULL), {0, 0, 0, 0, 0, 0}},
        NarrowCase{"pseudo_denormal", ext(false, 0, 0x8000000000000000ULL), {0, 0, 0, 0, 0, 0}},
        NarrowCase{"pseudo_denormal_all_ones", ext(true, 0, 0xFFFFFFFFFFFFFFFFULL), {0, 0, 0, 0, 0, 0}}),
    RowName());
// clang-format on

class NarrowOverflow : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(NarrowOverflow, RaisesEOverflow) {
    EXPECT_THROW(narrow(GetParam().value), EOverflow) << describeExtended(GetParam().value);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    AboveRange, NarrowOverflow,
    ::testing::Values(
        EncodingCase{"two_to_127", ext(false, kOne + 127, 0x8000000000000000ULL)},
        EncodingCase{"minus_two_to_127", ext(true, kOne + 127, 0x8000000000000000ULL)},
        // all 40 kept bits set and bit 23 set at the largest exponent: rounds up to 2^127
        EncodingCase{"rounds_up_past_largest", ext(false, kOne + 126, 0xFFFFFFFFFF800000ULL)},
        EncodingCase{"extended_largest", ext(true, 0x7FFE, 0xFFFFFFFFFFFFFFFFULL)}),
    RowName());
// clang-format on

INSTANTIATE_TEST_SUITE_P(NoOrdinaryNumber, NarrowOverflow, ::testing::ValuesIn(kRefusedEncodings),
                         RowName());

TEST(NarrowOverflow, SaysFloatingPointOverflow) {
    try {
        narrow(ext(false, kOne + 127, 0x8000000000000000ULL));
        ADD_FAILURE() << "no EOverflow";
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
}

TEST(Widen, RoundTripsEveryFieldPattern) {
    // Exponents at both edges and inside, fractions zero, lowest bit, all ones, mixed.
    const int exponents[] = {1, 2, 128, 129, 130, 254, 255};
    const unsigned long long fractions[] = {
        0, 1, 0x7FFFFFFFFFULL, 0x4000000000ULL, 0x2AAAAAAAAAULL, 0x123456789ULL};
    for (int e : exponents) {
        for (auto f : fractions) {
            for (bool neg : {false, true}) {
                Bytes b{static_cast<std::uint8_t>(e),
                        static_cast<std::uint8_t>(f),
                        static_cast<std::uint8_t>(f >> 8),
                        static_cast<std::uint8_t>(f >> 16),
                        static_cast<std::uint8_t>(f >> 24),
                        static_cast<std::uint8_t>((f >> 32) | (neg ? 0x80 : 0))};
                const Real48 r = r48(b);
                const Extended w = widen(r);
                EXPECT_EQ(
                    static_cast<long double>(w),
                    (neg ? -1 : 1) *
                        std::ldexp(1.0L + std::ldexp(static_cast<long double>(f), -39), e - 129))
                    << describe(r);
                EXPECT_TRUE(sameBytes(narrow(w), r));
            }
        }
    }
}

TEST(Widen, NonCanonicalZeroBecomesCanonical) {
    const Real48 junkZero = r48(Bytes{0, 0x12, 0x34, 0x56, 0x78, 0x9A});
    EXPECT_EQ(widen(junkZero), Extended(0));
    EXPECT_FALSE(platform::ExtendedBits::of(widen(junkZero)).negative);
    EXPECT_TRUE(sameBytes(narrow(widen(junkZero)), Real48()));
}

TEST(Compare, ByValueAfterWidening) {
    EXPECT_EQ(r48(Bytes{0, 1, 2, 3, 4, 5}), Real48());  // two zero encodings
    EXPECT_LT(r48("-1"), r48("0.5"));
    EXPECT_LT(r48("39.2"), r48("39.2000000001"));
    EXPECT_GT(r48("1640.29"), r48("1640.28"));
}

// ---------------------------------------------------------------------------
// Workers.

TEST(Worker, ConstructorsStoreTheirParametersInOrder) {
    const TZeitFestarbeiterUeberstunden w("Tivok", 36_r48, 9.5_r48, 312.7_r48, 10.5_r48, 36.5_r48);
    EXPECT_EQ(w.Name, "Tivok");
    EXPECT_EQ(w.Sollstunden, 36_r48);
    EXPECT_EQ(w.Stundenlohn, 9.5_r48);
    EXPECT_EQ(w.Festgehalt, 312.7_r48);
    EXPECT_EQ(w.Ueberstundenlohn, 10.5_r48);
    EXPECT_EQ(w.Stunden, 36.5_r48);
}

struct PayCase {
    const char* name;
    std::shared_ptr<const TArbeiter> worker;
    const char* exact;  // the exact pay
};
void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class Pay : public ::testing::TestWithParam<PayCase> {};

TEST_P(Pay, IsExactToTheLastBit) {
    const auto& c = GetParam();
    const Real48 pay = c.worker->Gehalt();  // dynamic call through the base
    EXPECT_TRUE(sameBytes(pay, r48(c.exact)));
    EXPECT_EQ(widen(pay), widen(r48(c.exact)));
}

template <typename W, typename... A>
std::shared_ptr<const TArbeiter> make(const char* name, A... a) {
    return std::make_shared<W>(name, r48(a)...);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, Pay,
    ::testing::Values(
        PayCase{"base_pays_nothing", make<TArbeiter>("A", "38", "40"), "0"},
        PayCase{"hourly_capped_at_regular", make<TZeitarbeiter>("Z", "37.5", "39.2", "45"), "1470"},
        PayCase{"hourly_below_regular", make<TZeitarbeiter>("Z", "37.5", "10", "30"), "300"},
        PayCase{"fixed_ignores_hours", make<TFestarbeiter>("F", "38", "1553", "40.5"), "1553"},
        PayCase{"hourly_plus_fixed", make<TZeitFestarbeiter>("ZF", "36", "9.5", "312.7", "30"), "597.700000000186264514923095703125"},
        // the six sample workers
        PayCase{"Pelvo", make<TZeitarbeiterUeberstunden>("Pelvo", "35.5", "17.5", "17.5", "37.75"), "660.625"},
        PayCase{"Rusna", make<TFestarbeiter>("Rusna", "38", "1553", "40.5"), "1553"},
        PayCase{"Tivok", make<TZeitFestarbeiterUeberstunden>("Tivok", "36", "9.5", "312.7", "10.5", "36.5"), "659.950000000186264514923095703125"},
        PayCase{"Gumel", make<TZeitFestarbeiterUeberstunden>("Gumel", "36", "9.5", "312.7", "9.5", "39.5"), "687.950000000186264514923095703125"},
        PayCase{"Sorvi", make<TFestarbeiterUeberstunden>("Sorvi", "25", "1471", "56.43", "28"), "1640.289999999105930328369140625"},
        PayCase{"Nodka", make<TZeitarbeiterUeberstunden>("Nodka", "37.5", "39.2", "58.8", "45"), "1911"},
        // the parent's pay enters the sum narrowed (1470, not 1470.000000000436...):
        // with the unnarrowed parent pay it would be 1558.20000000111758708953857421875
        PayCase{"parent_pay_enters_narrowed", make<TZeitarbeiterUeberstunden>("N", "37.5", "39.2", "58.8", "39"), "1558.1999999992549419403076171875"},
        // no strict excess, no overtime: exactly the parent's pay
        PayCase{"overtime_hours_equal_regular", make<TZeitarbeiterUeberstunden>("N", "37.5", "39.2", "58.8", "37.5"), "1470"},
        PayCase{"overtime_fixed_below_regular", make<TFestarbeiterUeberstunden>("S", "25", "1471", "56.43", "20"), "1471"},
        PayCase{"overtime_mixed_below_regular", make<TZeitFestarbeiterUeberstunden>("T", "36", "9.5", "312.7", "10.5", "30"), "597.700000000186264514923095703125"},
        // inputs are taken as they are
        PayCase{"negative_hours", make<TZeitarbeiter>("Z", "37.5", "10", "-2"), "-20"}),
    RowName());
// clang-format on

TEST(Pay, OverflowPropagatesOutOfGehalt) {
    const TZeitarbeiter huge("Z", r48("1e38"), r48("1e38"), r48("1e38"));
    EXPECT_THROW(huge.Gehalt(), EOverflow);
    const TFestarbeiterUeberstunden overtime("F", r48("0"), r48("1e38"), r48("1e38"), r48("2"));
    EXPECT_THROW(overtime.Gehalt(), EOverflow);
}

TEST(Worker, NameIsCutAt255CharactersOnACharacterBoundary) {
    EXPECT_EQ(TArbeiter(std::string(300, 'x'), {}, {}).Name, std::string(255, 'x'));
    EXPECT_EQ(TArbeiter(std::string(255, 'x'), {}, {}).Name.size(), 255u);

    std::string umlauts;  // 300 characters of two bytes each
    for (int i = 0; i < 300; ++i) umlauts += "\xC3\xBC";
    const std::string cut = TArbeiter(umlauts, {}, {}).Name;
    EXPECT_EQ(cut.size(), 510u);
    EXPECT_EQ(cut, umlauts.substr(0, 510));

    std::string mixed = std::string(254, 'a') + "\xE2\x82\xAC" + "tail";  // 254 + euro sign + more
    EXPECT_EQ(TArbeiter(mixed, {}, {}).Name, std::string(254, 'a') + "\xE2\x82\xAC");
}

}  // namespace
