// The software extended type on the cases where the 80-bit format decides
// something: ties, carries, cancellation, the ends of the exponent range and
// the special encodings. Where long double is the 80-bit format every table
// runs on the hardware too (the rows named Hardware_... beside Software_...),
// which is where the expected bits come from. Values are written in the hex
// of support/hex.h.
#include "platform/softextended.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <variant>

#include "support/hex.h"
#include "support/printers.h"
#include "support/raw_extended.h"
#include "support/row_name.h"

using platform::SoftExtended;

namespace {

// A value of type X from its raw fields written in hex.
template <typename X> X fromHex(const char* text) { return fromRaw<X>(*parseExtendedHex(text)); }

// The raw fields of x in hex.
template <typename X> std::string hexOf(X x) { return hex(rawOf(x)); }

// The branch not taken is discarded at compile time, so each type only instantiates its own
// rounding function.
template <typename X> std::int64_t roundToInt(X x) {
    if constexpr (std::is_same_v<X, SoftExtended>) {
        return platform::roundToInteger(x);
    } else {
        // Rounds in the current mode, which is to nearest even by default. For NaN or a result
        // outside int64 the C standard leaves the value open; the tables expect what the x87
        // integer store delivers, INT64_MIN.
        return std::llrint(x);
    }
}

using Integer = std::variant<std::int64_t, std::uint64_t>;

// ==, !=, <, <=, >, >= of a and b, and b < a.
using Relations = std::array<bool, 7>;

// An implementation of the format, on raw fields, as GoogleTest's sample7
// passes implementations: every table below runs on each one built here.
struct Implementation {
    // First part of each generated test name, so it has to stay a plain identifier and differ
    // between implementations.
    const char* name;
    // Operands and result travel as raw fields, so one signature serves both number types and no
    // encoding is changed by a conversion on the way in or out.
    platform::ExtendedBits (*operate)(char op, const platform::ExtendedBits& a,
                                      const platform::ExtendedBits& b);
    Relations (*relations)(const platform::ExtendedBits& a, const platform::ExtendedBits& b);
    // The alternative held by n matters: it decides whether the signed or the unsigned conversion
    // is tested.
    platform::ExtendedBits (*fromInteger)(Integer n);
    std::int64_t (*roundToInteger)(const platform::ExtendedBits& x);
};
// GoogleTest finds this by argument-dependent lookup when it prints the parameter of a failing
// row, which is why it sits in the same namespace as the type.
void PrintTo(const Implementation& i, std::ostream* os) { *os << i.name; }

// Builds the table of functions for X. The lambdas capture nothing, so they convert to the plain
// function pointers of Implementation, and each one unpacks raw fields, works in X and packs the
// result again.
template <typename X> constexpr Implementation implementationOf(const char* name) {
    return {
        name,
        [](char op, const platform::ExtendedBits& a, const platform::ExtendedBits& b) {
            const X x = fromRaw<X>(a), y = fromRaw<X>(b);
            // op must be one of '+', '-' and '*': whatever is neither of the first two multiplies.
            return rawOf(op == '+' ? x + y : op == '-' ? x - y : x * y);
        },
        [](const platform::ExtendedBits& a, const platform::ExtendedBits& b) {
            const X x = fromRaw<X>(a), y = fromRaw<X>(b);
            // The order is fixed by Relations and has to match the expected array in AllRelations.
            // The last entry swaps the operands, so it must agree with x > y.
            return Relations{x == y, x != y, x<y, x <= y, x> y, x >= y, y < x};
        },
        [](Integer n) { return std::visit([](auto v) { return rawOf(X(v)); }, n); },
        [](const platform::ExtendedBits& x) { return roundToInt(fromRaw<X>(x)); },
    };
}

// The software type is present on every platform; the hardware joins only where long double has
// the same format, since elsewhere its results would not match the tables bit for bit.
const Implementation kImplementations[] = {
    implementationOf<SoftExtended>("Software"),
#if VELTRANO_LONG_DOUBLE_IS_EXTENDED
    implementationOf<long double>("Hardware"),
#endif
};

// A table whose rows each run on every implementation.
template <typename Case>
class OnEachImplementation : public ::testing::TestWithParam<std::tuple<Implementation, Case>> {
  protected:
    // The base class depends on Case, so GetParam is only found through this->.
    const Implementation& implementation() const { return std::get<0>(this->GetParam()); }
    const Case& row() const { return std::get<1>(this->GetParam()); }
};

// Combine forms the cross product. The 14 rows of kRoundings, for example, become 28 tests with
// the hardware and 14 without it. N is deduced from the array, so a new row needs no count to be
// updated.
template <typename Case, std::size_t N> auto onEachImplementation(const Case (&rows)[N]) {
    return ::testing::Combine(::testing::ValuesIn(kImplementations), ::testing::ValuesIn(rows));
}

// The text has to be well formed, because the parse result is dereferenced without a test.
platform::ExtendedBits bits(const char* text) { return *parseExtendedHex(text); }

// ---------------------------------------------------------------------------
// Operations: a op b, bit for bit.

struct OperationCase {
    // Ends up in the test name, so it may hold only letters, digits and underscores and must be
    // unique within its table.
    const char* name;
    char op;
    // The first four digits hold the sign bit and the 15-bit exponent with bias 3FFF, the other
    // sixteen the significand with its explicit integer bit. 4000:C000000000000000 is thus 1.5 *
    // 2^1 = 3, and C000 in front makes it -3.
    const char* a;
    const char* b;
    // Compared as text with the output of hex, so it needs the same spelling: upper case, with
    // leading zeros.
    const char* expected;
};
void PrintTo(const OperationCase& c, std::ostream* os) {
    *os << c.a << ' ' << c.op << ' ' << c.b << " = " << c.expected;
}

// clang-format off
const OperationCase kOperations[] = {
    // sums: 1 + 2^-64 is half an ulp of 1 and ties to even (stays 1); with
    // an odd last bit the tie goes up
    {"sum_tie_stays_even", '+', "3FFF:8000000000000000", "3FBF:8000000000000000", "3FFF:8000000000000000"},
    {"sum_tie_rounds_up_to_even", '+', "3FFF:8000000000000001", "3FBF:8000000000000000", "3FFF:8000000000000002"},
    {"sum_just_above_tie", '+', "3FFF:8000000000000000", "3FBF:8000000000000001", "3FFF:8000000000000001"},
    {"sum_far_below_is_dropped", '+', "3FFF:8000000000000000", "3F00:FFFFFFFFFFFFFFFF", "3FFF:8000000000000000"},
    {"sum_carries_into_next_binade", '+', "3FFF:FFFFFFFFFFFFFFFF", "3FBF:8000000000000000", "4000:8000000000000000"},
    {"sum_of_equal_doubles", '+', "3FFF:C000000000000000", "3FFF:C000000000000000", "4000:C000000000000000"},
    // differences
    {"cancellation_is_exact", '-', "3FFF:8000000000000001", "3FFF:8000000000000000", "3FC0:8000000000000000"},
    {"cancellation_one_apart", '-', "4000:8000000000000000", "3FFF:FFFFFFFFFFFFFFFF", "3FC0:8000000000000000"},
    {"tiny_subtrahend_rounds_back", '-', "3FFF:8000000000000000", "3F00:8000000000000000", "3FFF:8000000000000000"},
    // 2 - 1.5 * 2^-64 lies nearer to the binade below; 2 - 2^-64 ties and goes up to 2
    {"borrow_into_lower_binade", '-', "4000:8000000000000000", "3FBF:C000000000000000", "3FFF:FFFFFFFFFFFFFFFF"},
    {"difference_tie_to_even", '-', "4000:8000000000000000", "3FBF:8000000000000000", "4000:8000000000000000"},
    {"equal_values_give_plus_zero", '-', "BFFF:8000000000000000", "BFFF:8000000000000000", "0000:0000000000000000"},
    {"minus_zero_minus_zero", '-', "8000:0000000000000000", "0000:0000000000000000", "8000:0000000000000000"},
    {"minus_zero_plus_zero", '+', "8000:0000000000000000", "0000:0000000000000000", "0000:0000000000000000"},
    // products: (1 + 2^-32)^2 = 1 + 2^-31 + 2^-64 is a tie
    {"product_tie_stays_even", '*', "3FFF:8000000080000000", "3FFF:8000000080000000", "3FFF:8000000100000000"},
    {"product_tie_rounds_up_to_even", '*', "3FFF:8000000080000000", "3FFF:8000000180000000", "3FFF:8000000200000002"},
    {"product_of_all_ones", '*', "3FFF:FFFFFFFFFFFFFFFF", "3FFF:FFFFFFFFFFFFFFFF", "4000:FFFFFFFFFFFFFFFE"},
    {"product_signs", '*', "BFFF:C000000000000000", "4000:8000000000000000", "C000:C000000000000000"},
    // the ends of the exponent range
    {"overflow_to_infinity", '*', "7FFE:FFFFFFFFFFFFFFFF", "4000:8000000000000000", "7FFF:8000000000000000"},
    {"sum_overflow_to_infinity", '+', "FFFE:FFFFFFFFFFFFFFFF", "FFBE:8000000000000000", "FFFF:8000000000000000"},
    {"product_becomes_denormal", '*', "0001:8000000000000000", "3FFE:8000000000000000", "0000:4000000000000000"},
    {"denormal_product_rounds", '*', "0001:8000000000000003", "3FFE:8000000000000000", "0000:4000000000000002"},
    {"half_of_smallest_denormal_ties_to_zero", '*', "0000:0000000000000001", "3FFE:8000000000000000", "0000:0000000000000000"},
    {"underflow_keeps_sign", '*', "8000:0000000000000001", "3FFD:8000000000000000", "8000:0000000000000000"},
    {"denormal_rounds_up_to_smallest_normal", '*', "0001:FFFFFFFFFFFFFFFF", "3FFE:8000000000000000", "0001:8000000000000000"},
    // bits shifted out on the way to a denormal still count: without them
    // both would be ties and go down to even
    {"denormal_product_keeps_sticky_bits", '*', "0001:8000000000000001", "3FFD:8000000000000001", "0000:2000000000000001"},
    {"just_above_half_of_smallest_denormal", '*', "0001:8000000000000001", "3FBE:FFFFFFFFFFFFFFFF", "0000:0000000000000001"},
    {"denormals_add_to_normal", '+', "0000:4000000000000000", "0000:4000000000000000", "0001:8000000000000000"},
    {"denormal_difference", '-', "0001:8000000000000000", "0000:7FFFFFFFFFFFFFFF", "0000:0000000000000001"},
    {"pseudo_denormal_counts_by_value", '+', "0000:8000000000000001", "0000:0000000000000000", "0001:8000000000000001"},
    // infinities and invalid operations
    {"infinity_minus_infinity", '-', "7FFF:8000000000000000", "7FFF:8000000000000000", "FFFF:C000000000000000"},
    {"zero_times_infinity", '*', "8000:0000000000000000", "7FFF:8000000000000000", "FFFF:C000000000000000"},
    {"infinity_plus_finite", '+', "FFFF:8000000000000000", "7FFE:FFFFFFFFFFFFFFFF", "FFFF:8000000000000000"},
    {"unnormal_is_invalid", '+', "3FFF:4000000000000000", "3FFF:8000000000000000", "FFFF:C000000000000000"},
    {"pseudo_infinity_is_invalid", '*', "7FFF:0000000000000000", "3FFF:8000000000000000", "FFFF:C000000000000000"},
    {"invalid_beats_nan", '+', "7FFF:4000000000000001", "7FFF:C000000000000001", "FFFF:C000000000000000"},
    // NaNs: quiet before signalling, then the larger significand, then the positive one
    {"nan_is_kept", '-', "3FFF:8000000000000000", "FFFF:C000000000000001", "FFFF:C000000000000001"},
    {"signalling_nan_is_quietened", '*', "7FFF:8000000000000001", "3FFF:8000000000000000", "7FFF:C000000000000001"},
    {"quiet_before_signalling", '+', "7FFF:BFFFFFFFFFFFFFFF", "7FFF:C000000000000001", "7FFF:C000000000000001"},
    {"larger_significand_wins", '*', "FFFF:C000000000000002", "7FFF:C000000000000001", "FFFF:C000000000000002"},
    {"equal_significands_give_positive", '-', "FFFF:C000000000000001", "7FFF:C000000000000001", "7FFF:C000000000000001"},
};
// clang-format on

class Operation : public OnEachImplementation<OperationCase> {};

// In denormal_product_keeps_sticky_bits both significands are 2^63 + 1. Counted in units of the
// smallest denormal, 2^-16445, the product is 2^61 + 1/2 + 2^-65. The last term lifts it above the
// tie, so it rounds up to 2^61 + 1, which is 0000:2000000000000001.
TEST_P(Operation, BitForBit) {
    const auto& c = row();
    // Comparing the encodings instead of the values tells plus zero from minus zero and checks the
    // sign and payload of NaN results.
    EXPECT_EQ(hex(implementation().operate(c.op, bits(c.a), bits(c.b))), c.expected)
        << c.a << ' ' << c.op << ' ' << c.b;
}

// RowName replaces GoogleTest's running numbers, so a row keeps its test name when others are
// inserted before it.
INSTANTIATE_TEST_SUITE_P(Table, Operation, onEachImplementation(kOperations), RowName());

// ---------------------------------------------------------------------------
// Comparisons.

struct CompareCase {
    const char* name;
    const char* a;
    const char* b;
    // A partial ordering, because NaNs and the encodings refused as operands have no place in the
    // order, not even against themselves.
    std::partial_ordering expected;
};
void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.a << " vs " << c.b; }

// clang-format off
const CompareCase kComparisons[] = {
    {"zeros_of_either_sign_are_equal", "8000:0000000000000000", "0000:0000000000000000", std::partial_ordering::equivalent},
    {"negative_below_positive", "BFFF:8000000000000000", "0000:0000000000000001", std::partial_ordering::less},
    {"larger_negative_is_less", "C000:8000000000000000", "BFFF:FFFFFFFFFFFFFFFF", std::partial_ordering::less},
    {"last_bit_decides", "3FFF:8000000000000001", "3FFF:8000000000000000", std::partial_ordering::greater},
    {"denormal_below_smallest_normal", "0000:7FFFFFFFFFFFFFFF", "0001:8000000000000000", std::partial_ordering::less},
    {"pseudo_denormal_above_smallest_normal", "0000:FFFFFFFFFFFFFFFF", "0001:8000000000000000", std::partial_ordering::greater},
    {"pseudo_denormal_equals_its_normal", "0000:8000000000000001", "0001:8000000000000001", std::partial_ordering::equivalent},
    {"infinity_above_largest", "7FFF:8000000000000000", "7FFE:FFFFFFFFFFFFFFFF", std::partial_ordering::greater},
    {"minus_infinity_below_all", "FFFF:8000000000000000", "FFFE:FFFFFFFFFFFFFFFF", std::partial_ordering::less},
    {"nan_is_unordered", "7FFF:C000000000000000", "7FFF:C000000000000000", std::partial_ordering::unordered},
    {"unnormal_is_unordered", "3FFF:4000000000000000", "3FFF:4000000000000000", std::partial_ordering::unordered},
};
// clang-format on

// All six relations, and one with the operands swapped.
class Comparison : public OnEachImplementation<CompareCase> {};

// Derives all seven answers from the one ordering in the row. For less they are false, true, true,
// true, false, false, false.
TEST_P(Comparison, AllRelations) {
    const auto& c = row();
    const auto o = c.expected;
    // An unordered result compares false with 0 in ==, <, <=, > and >=, so such a row expects !=
    // alone to be true. The last entry is o > 0 because b < a says the same as a > b.
    const Relations expected{o == 0, !(o == 0), o<0, o <= 0, o> 0, o >= 0, o > 0};
    EXPECT_EQ(implementation().relations(bits(c.a), bits(c.b)), expected)
        << "==, !=, <, <=, >, >=, swapped <";
}

INSTANTIATE_TEST_SUITE_P(Table, Comparison, onEachImplementation(kComparisons), RowName());

// ---------------------------------------------------------------------------
// Integers.

struct FromIntegerCase {
    const char* name;
    // Written with its exact type in the table, since that type picks the conversion under test.
    Integer n;
    const char* expected;
};
void PrintTo(const FromIntegerCase& c, std::ostream* os) { *os << c.name; }

// An integer is shifted left until its top bit is the integer bit, and the exponent is 3FFF plus
// that bit's position. 1553 is 611 in hex with top bit 10, so the exponent is 3FFF + A = 4009 and
// the significand begins C22. For 2^63 - 1 the top bit is 62, which gives 403D and a last digit E.
const FromIntegerCase kFromIntegers[] = {
    {"zero_is_plus_zero", std::int64_t{0}, "0000:0000000000000000"},
    {"minus_one", std::int64_t{-1}, "BFFF:8000000000000000"},
    {"largest_int64", std::numeric_limits<std::int64_t>::max(), "403D:FFFFFFFFFFFFFFFE"},
    {"smallest_int64", std::numeric_limits<std::int64_t>::min(), "C03E:8000000000000000"},
    {"largest_uint64_needs_all_64_bits", std::numeric_limits<std::uint64_t>::max(),
     "403E:FFFFFFFFFFFFFFFF"},
    {"few_bits", std::int64_t{1553}, "4009:C220000000000000"},
};

class FromInteger : public OnEachImplementation<FromIntegerCase> {};

// The significand has 64 bits, so each int64 or uint64 value fits without rounding and one exact
// encoding can be expected.
TEST_P(FromInteger, IsExact) {
    EXPECT_EQ(hex(implementation().fromInteger(row().n)), row().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FromInteger, onEachImplementation(kFromIntegers), RowName());

// Also the proper result for -2^63, so the returned number alone does not tell that value from an
// input out of range.
constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();

struct RoundCase {
    const char* name;
    const char* value;
    // Holds kIndefinite where the rounded value does not fit, or where the input is no number.
    std::int64_t expected;
};
void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.value << " -> " << c.expected; }

// To nearest with ties to even; INT64_MIN (the x87 "integer indefinite") out of range.
const RoundCase kRoundings[] = {
    {"two_and_a_half_to_even_two", "4000:A000000000000000", 2},
    {"three_and_a_half_to_even_four", "4000:E000000000000000", 4},
    {"minus_two_and_a_half_to_even", "C000:A000000000000000", -2},
    {"half_to_even_zero", "3FFE:8000000000000000", 0},
    {"just_above_half_to_one", "3FFE:8000000000000001", 1},
    {"just_inside_minus_one_to_minus_one", "BFFE:FFFFFFFFFFFFFFFF", -1},
    {"denormal_to_zero", "0000:0000000000000001", 0},
    {"largest_int64", "403D:FFFFFFFFFFFFFFFE", std::numeric_limits<std::int64_t>::max()},
    {"rounding_up_to_two_to_63_is_indefinite", "403D:FFFFFFFFFFFFFFFF", kIndefinite},  // 2^63 - 0.5
    {"minus_two_to_63_is_int64_min", "C03E:8000000000000000", kIndefinite},
    {"two_to_63_is_indefinite", "403E:8000000000000000", kIndefinite},
    {"infinity_is_indefinite", "7FFF:8000000000000000", kIndefinite},
    {"nan_is_indefinite", "7FFF:C000000000000000", kIndefinite},
    {"unnormal_is_indefinite", "3FFF:4000000000000000", kIndefinite},
};

class RoundToInteger : public OnEachImplementation<RoundCase> {};

// The range is checked on the rounded value, not on the input: 403D:FFFFFFFFFFFFFFFF is 2^63 -
// 0.5, a tie between 2^63 - 1 and 2^63. The even neighbour is 2^63, which int64 cannot hold, so
// the row expects INT64_MIN.
TEST_P(RoundToInteger, ToNearestEven) {
    EXPECT_EQ(implementation().roundToInteger(bits(row().value)), row().expected) << row().value;
}

INSTANTIATE_TEST_SUITE_P(Table, RoundToInteger, onEachImplementation(kRoundings), RowName());

// ---------------------------------------------------------------------------
// long double.

struct EncodingText {
    const char* name;
    // Serves as input and as expected output at once, so it has to be spelled exactly as hex
    // prints it.
    const char* value;
};
void PrintTo(const EncodingText& c, std::ostream* os) { *os << c.value; }

#if VELTRANO_LONG_DOUBLE_IS_EXTENDED
// The same ten bytes both ways, whatever the class of the encoding.
const EncodingText kLongDoubleRoundTrips[] = {
    {"normal", "3FFF:8000000000000001"},
    {"denormal", "0000:0000000000000001"},
    {"quiet_nan_with_payload", "FFFF:C000000000001234"},
    {"signalling_nan", "7FFF:8000000000000001"},
    {"unnormal", "3FFF:4000000000000000"},
    {"minus_zero", "8000:0000000000000000"},
};

// Each row needs both types together, so this suite takes the plain rows and not their product
// with kImplementations.
class LongDoubleRoundTrip : public ::testing::TestWithParam<EncodingText> {};

// A conversion that did arithmetic on the value would show here: it would quieten the signalling
// NaN, turning 7FFF:8000000000000001 into 7FFF:C000000000000001, and would replace the unnormal by
// the default NaN.
TEST_P(LongDoubleRoundTrip, KeepsTheBits) {
    const char* text = GetParam().value;
    EXPECT_EQ(hexOf(SoftExtended(fromHex<long double>(text))), text);
    EXPECT_EQ(hexOf(static_cast<long double>(fromHex<SoftExtended>(text))), text);
}
#else
// A wider long double: rounded to nearest, ties to even, on the way in.
struct FromLongDoubleCase {
    const char* name;
    // Must be exact in long double before the conversion, or the row would test the rounding of
    // the literal expression instead.
    long double value;
    const char* expected;
};
void PrintTo(const FromLongDoubleCase& c, std::ostream* os) { *os << c.name; }

// Relative to 1, whose last bit in a 64-bit significand is worth 2^-63. Half of that is
// representable next to 1 only in a wider long double. The constants stand before the table
// because objects in one file are initialized in order of definition.
const long double kOne = 1.0L, kUlp = std::ldexp(1.0L, -63), kHalfUlp = std::ldexp(1.0L, -64);

// 1 + 2^-63 + 2^-64 lies midway between significands ending in 1 and 2 and goes to the even 2.
// Adding 2^-100 to a tie pushes it past the middle, so the magnitude rounds up, here under a minus
// sign. 2^-16446 is midway between zero and the smallest denormal, and zero is the even neighbour.
const FromLongDoubleCase kFromLongDoubles[] = {
    {"tie_stays_even", kOne + kHalfUlp, "3FFF:8000000000000000"},
    {"tie_rounds_up_to_even", kOne + kUlp + kHalfUlp, "3FFF:8000000000000002"},
    {"above_tie_rounds_up_negative", -(kOne + kHalfUlp + std::ldexp(1.0L, -100)),
     "BFFF:8000000000000001"},
    {"smallest_denormal", std::ldexp(1.0L, -16445), "0000:0000000000000001"},
    {"half_of_smallest_denormal_ties_to_zero", std::ldexp(1.0L, -16446), "0000:0000000000000000"},
    {"beyond_the_range_is_infinity", std::numeric_limits<long double>::max(),
     "7FFF:8000000000000000"},
    {"minus_zero", -0.0L, "8000:0000000000000000"},
};

class FromLongDouble : public ::testing::TestWithParam<FromLongDoubleCase> {};

// Tests only the way in, where bits can be lost; the way out is covered by the round trips below.
TEST_P(FromLongDouble, RoundsToNearestEven) {
    EXPECT_EQ(hexOf(SoftExtended(GetParam().value)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, FromLongDouble, ::testing::ValuesIn(kFromLongDoubles), RowName());

// Exact on the way out, so back in gives the same bits.
const EncodingText kLongDoubleRoundTrips[] = {
    {"normal", "3FFF:8000000000000001"},
    {"denormal", "0000:0000000000000001"},
    {"all_ones_negative", "C03E:FFFFFFFFFFFFFFFF"},
    {"largest", "7FFE:FFFFFFFFFFFFFFFF"},
};

// Has the same name as the suite in the other branch, so that the one instantiation after the
// #endif serves both.
class LongDoubleRoundTrip : public ::testing::TestWithParam<EncodingText> {};

TEST_P(LongDoubleRoundTrip, KeepsTheBits) {
    const char* text = GetParam().value;
    // The trip starts from the software type, because the ten raw bytes are not the layout of this
    // long double. The value passes through the wider type and must come back with the same bits.
    EXPECT_EQ(hexOf(SoftExtended(static_cast<long double>(fromHex<SoftExtended>(text)))), text);
}

TEST(LongDouble, NaNStaysNaN) {
    // Asks only for a NaN of some kind; the payload in the wider format is not fixed here. The
    // round-trip table of this branch holds no NaN.
    EXPECT_TRUE(
        std::isnan(static_cast<long double>(std::numeric_limits<SoftExtended>::quiet_NaN())));
}
#endif

// Stands outside the conditional on purpose: both branches have to define LongDoubleRoundTrip and
// kLongDoubleRoundTrips under these names.
INSTANTIATE_TEST_SUITE_P(Table, LongDoubleRoundTrip, ::testing::ValuesIn(kLongDoubleRoundTrips),
                         RowName());

TEST(Limits, DescribeTheFormat) {
    using L = std::numeric_limits<SoftExtended>;
    EXPECT_EQ(hexOf(L::max()), "7FFE:FFFFFFFFFFFFFFFF");
    // As for the built-in types, min is the smallest positive normal number; the most negative
    // value is lowest.
    EXPECT_EQ(hexOf(L::min()), "0001:8000000000000000");
    EXPECT_EQ(hexOf(L::denorm_min()), "0000:0000000000000001");
    // The gap between 1 and the next value, 2^-63: the exponent is 3FFF - 3F = 3FC0.
    EXPECT_EQ(hexOf(L::epsilon()), "3FC0:8000000000000000");
    EXPECT_EQ(hexOf(L::lowest()), "FFFE:FFFFFFFFFFFFFFFF");
#if VELTRANO_LONG_DOUBLE_IS_EXTENDED
    using H = std::numeric_limits<long double>;
    EXPECT_EQ(rawOf(L::infinity()), rawOf(H::infinity()));
    // NaNs never compare equal by value, so these checks also go through the raw fields.
    EXPECT_EQ(rawOf(L::quiet_NaN()), rawOf(H::quiet_NaN()));
    EXPECT_EQ(rawOf(L::signaling_NaN()), rawOf(H::signaling_NaN()));
    EXPECT_EQ(rawOf(L::epsilon()), rawOf(H::epsilon()));
    EXPECT_EQ(L::digits, H::digits);
    EXPECT_EQ(L::min_exponent, H::min_exponent);
    EXPECT_EQ(L::max_exponent10, H::max_exponent10);
#endif
}

// ---------------------------------------------------------------------------
// The pay text's powers of ten: the bit patterns that the software type uses
// against the long double literals that the hardware type uses.

#if VELTRANO_LONG_DOUBLE_IS_EXTENDED
constexpr platform::ExtendedBits kPow10Bits[] = {
#include "platform/pow10_bits.inc"
};
// The compiler converts these decimal literals to long double, which makes them the reference for
// the stored patterns.
constexpr long double kPow10Literals[] = {
#include "platform/pow10_table.inc"
};
// One index addresses both tables, so an entry added to just one of them has to stop the build.
static_assert(std::size(kPow10Bits) == std::size(kPow10Literals));
// Exponent of the first entry in both tables. The test parameters and the index are derived from
// it, so it has to change with the tables.
constexpr int kPow10Lowest = -64;  // the tables run from 10^-64 to 10^64

// The parameter is the power itself, not the index, so a failure names the power concerned.
class PowerOfTen : public ::testing::TestWithParam<int> {};

TEST_P(PowerOfTen, BitPatternMatchesTheLiteral) {
    // The power -64 gives index 0, 0 gives 64 and 64 gives 128.
    const auto i = static_cast<std::size_t>(GetParam() - kPow10Lowest);
    EXPECT_EQ(rawOf(kPow10Literals[i]), kPow10Bits[i]);
}

// The end of Range is exclusive: 129 entries give -64 + 129 = 65, so the last power tested is 64.
INSTANTIATE_TEST_SUITE_P(Tables, PowerOfTen,
                         ::testing::Range(kPow10Lowest,
                                          kPow10Lowest + static_cast<int>(std::size(kPow10Bits))),
                         [](const auto& info) {
                             // A minus sign is not allowed in a test name, so it is spelled out:
                             // -3 becomes ten_to_minus_3 and 3 becomes ten_to_3.
                             const int p = info.param;
                             return std::string(p < 0 ? "ten_to_minus_" : "ten_to_") +
                                    std::to_string(p < 0 ? -p : p);
                         });
#endif

}  // namespace
