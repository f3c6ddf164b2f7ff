// The software extended type on the cases where the 80-bit format decides
// something: ties, carries, cancellation, the ends of the exponent range and
// the special encodings. Where long double is the 80-bit format the same rows
// run on the hardware too, which is where the expected bits come from.
#include "platform/softextended.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "support/extended_hex.h"

using platform::SoftExtended;

namespace {

RawExtended hex(const char* text) { return *parseHex(text); }

template <typename X>
std::int64_t roundToInt(X x) {
    if constexpr (std::is_same_v<X, SoftExtended>) {
        return platform::roundToInteger(x);
    } else {
        return std::llrint(x);
    }
}

// ---------------------------------------------------------------------------
// Operations: a op b, bit for bit.

struct OperationCase {
    const char* name;
    char op;
    const char* a;
    const char* b;
    const char* expected;
};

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

template <typename X>
class Operations : public ::testing::Test {};

#if VELTRANO_HARDWARE_EXTENDED
using Types = ::testing::Types<SoftExtended, long double>;
#else
using Types = ::testing::Types<SoftExtended>;
#endif
TYPED_TEST_SUITE(Operations, Types);

TYPED_TEST(Operations, GiveTheBitsOfTheTable) {
    using X = TypeParam;
    for (const auto& c : kOperations) {
        const X a = fromRaw<X>(hex(c.a)), b = fromRaw<X>(hex(c.b));
        const X r = c.op == '+' ? a + b : c.op == '-' ? a - b : a * b;
        EXPECT_EQ(toHex(rawOf(r)), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Comparisons.

struct CompareCase {
    const char* name;
    const char* a;
    const char* b;
    std::partial_ordering expected;
};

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

template <typename X>
class Comparisons : public ::testing::Test {};
TYPED_TEST_SUITE(Comparisons, Types);

TYPED_TEST(Comparisons, FollowTheValues) {
    using X = TypeParam;
    for (const auto& c : kComparisons) {
        const X a = fromRaw<X>(hex(c.a)), b = fromRaw<X>(hex(c.b));
        const auto o = c.expected;
        EXPECT_EQ(a == b, o == 0) << c.name;
        EXPECT_EQ(a != b, !(o == 0)) << c.name;
        EXPECT_EQ(a < b, o < 0) << c.name;
        EXPECT_EQ(a <= b, o <= 0) << c.name;
        EXPECT_EQ(a > b, o > 0) << c.name;
        EXPECT_EQ(a >= b, o >= 0) << c.name;
        EXPECT_EQ(b < a, o > 0) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Integers.

template <typename X>
class Integers : public ::testing::Test {};
TYPED_TEST_SUITE(Integers, Types);

TYPED_TEST(Integers, ConvertExactly) {
    using X = TypeParam;
    const struct {
        X value;
        const char* expected;
    } cases[] = {
        {X(0), "0000:0000000000000000"},
        {X(-1), "BFFF:8000000000000000"},
        {X(std::numeric_limits<std::int64_t>::max()), "403D:FFFFFFFFFFFFFFFE"},
        {X(std::numeric_limits<std::int64_t>::min()), "C03E:8000000000000000"},
        {X(std::numeric_limits<std::uint64_t>::max()), "403E:FFFFFFFFFFFFFFFF"},
        {X(1553), "4009:C220000000000000"},
    };
    for (const auto& c : cases) EXPECT_EQ(toHex(rawOf(c.value)), c.expected);
}

TYPED_TEST(Integers, RoundToNearestWithTiesToEven) {
    using X = TypeParam;
    constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* value;
        std::int64_t expected;
    } cases[] = {
        {"4000:A000000000000000", 2},              // 2.5
        {"4000:E000000000000000", 4},              // 3.5
        {"C000:A000000000000000", -2},             // -2.5
        {"3FFE:8000000000000000", 0},              // 0.5
        {"3FFE:8000000000000001", 1},              // just above 0.5
        {"BFFE:FFFFFFFFFFFFFFFF", -1},             // just inside -1
        {"0000:0000000000000001", 0},              // denormal
        {"403D:FFFFFFFFFFFFFFFE", std::numeric_limits<std::int64_t>::max()},
        {"403D:FFFFFFFFFFFFFFFF", kIndefinite},    // 2^63 - 0.5 rounds to 2^63
        {"C03E:8000000000000000", kIndefinite},    // -2^63, which is INT64_MIN too
        {"403E:8000000000000000", kIndefinite},    // 2^63
        {"7FFF:8000000000000000", kIndefinite},    // infinity
        {"7FFF:C000000000000000", kIndefinite},    // NaN
        {"3FFF:4000000000000000", kIndefinite},    // unnormal
    };
    for (const auto& c : cases) {
        EXPECT_EQ(roundToInt(fromRaw<X>(hex(c.value))), c.expected) << c.value;
    }
}

// ---------------------------------------------------------------------------
// long double.

TEST(LongDouble, ConvertsBothWays) {
#if VELTRANO_HARDWARE_EXTENDED  // the same bits
    for (const char* text : {"3FFF:8000000000000001", "0000:0000000000000001", "FFFF:C000000000001234",
                             "7FFF:8000000000000001", "3FFF:4000000000000000", "8000:0000000000000000"}) {
        const long double x = fromRaw<long double>(hex(text));
        EXPECT_EQ(toHex(rawOf(SoftExtended(x))), text);
        EXPECT_EQ(toHex(rawOf(static_cast<long double>(fromRaw<SoftExtended>(hex(text))))), text);
    }
#else  // a wider long double: rounded to nearest, ties to even, on the way in; exact on the way out
    const long double one = 1.0L, ulp = std::ldexp(1.0L, -63), half = std::ldexp(1.0L, -64);
    EXPECT_EQ(toHex(rawOf(SoftExtended(one + half))), "3FFF:8000000000000000");
    EXPECT_EQ(toHex(rawOf(SoftExtended(one + ulp + half))), "3FFF:8000000000000002");
    EXPECT_EQ(toHex(rawOf(SoftExtended(-(one + half + std::ldexp(1.0L, -100))))), "BFFF:8000000000000001");
    EXPECT_EQ(toHex(rawOf(SoftExtended(std::ldexp(1.0L, -16445)))), "0000:0000000000000001");
    EXPECT_EQ(toHex(rawOf(SoftExtended(std::ldexp(1.0L, -16446)))), "0000:0000000000000000");
    EXPECT_EQ(toHex(rawOf(SoftExtended(std::numeric_limits<long double>::max()))), "7FFF:8000000000000000");
    EXPECT_EQ(toHex(rawOf(SoftExtended(-0.0L))), "8000:0000000000000000");
    for (const char* text : {"3FFF:8000000000000001", "0000:0000000000000001", "C03E:FFFFFFFFFFFFFFFF",
                             "7FFE:FFFFFFFFFFFFFFFF"}) {
        const SoftExtended x = fromRaw<SoftExtended>(hex(text));
        EXPECT_EQ(toHex(rawOf(SoftExtended(static_cast<long double>(x)))), text);
    }
    EXPECT_TRUE(std::isnan(static_cast<long double>(std::numeric_limits<SoftExtended>::quiet_NaN())));
#endif
}

TEST(Limits, DescribeTheFormat) {
    using L = std::numeric_limits<SoftExtended>;
    EXPECT_EQ(toHex(rawOf(L::max())), "7FFE:FFFFFFFFFFFFFFFF");
    EXPECT_EQ(toHex(rawOf(L::min())), "0001:8000000000000000");
    EXPECT_EQ(toHex(rawOf(L::denorm_min())), "0000:0000000000000001");
    EXPECT_EQ(toHex(rawOf(L::epsilon())), "3FC0:8000000000000000");
    EXPECT_EQ(toHex(rawOf(L::lowest())), "FFFE:FFFFFFFFFFFFFFFF");
#if VELTRANO_HARDWARE_EXTENDED
    using H = std::numeric_limits<long double>;
    EXPECT_EQ(rawOf(L::infinity()), rawOf(H::infinity()));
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

#if VELTRANO_HARDWARE_EXTENDED
TEST(PowersOfTen, BitPatternsMatchTheLiterals) {
    struct Bits {
        bool negative;
        std::uint16_t exponent;
        std::uint64_t significand;
    };
    constexpr Bits bits[] = {
#include "platform/pow10_bits.inc"
    };
    constexpr long double literals[] = {
#include "platform/pow10_table.inc"
    };
    static_assert(std::size(bits) == std::size(literals));
    for (std::size_t i = 0; i < std::size(bits); ++i) {
        const RawExtended expected{static_cast<std::uint16_t>((bits[i].negative ? 0x8000 : 0) | bits[i].exponent),
                                   bits[i].significand};
        EXPECT_EQ(toHex(rawOf(literals[i])), toHex(expected)) << "10^" << static_cast<int>(i) - 64;
    }
}
#endif

}  // namespace
