// Extended values built from their fields, and one row for each class of
// encoding that is no ordinary number and that narrowing and the pay text
// refuse with EOverflow. Denormals and pseudo-denormals count by their value;
// their rows live with the expected results in each unit's own table.
#pragma once

#include <ostream>

#include "platform/extended.h"

inline platform::Extended extendedOf(bool negative, int exponent, unsigned long long significand) {
    platform::ExtendedBits b;
    b.negative = negative;
    b.exponent = static_cast<std::uint16_t>(exponent);
    b.significand = significand;
    return b.value();
}

constexpr int kExtendedOne = platform::ExtendedBits::kBias;  // biased exponent of [1, 2)

struct EncodingCase {
    const char* name;
    platform::Extended value;
};
inline void PrintTo(const EncodingCase& c, std::ostream* os) { *os << c.name; }

// Exponent 7FFF with the integer bit set: infinities and NaNs (the quiet bit is
// significand bit 62). With it clear, and for an exponent 1..7FFE with it
// clear: encodings the x87 refuses as operands.
// clang-format off
inline const EncodingCase kRefusedEncodings[] = {
    {"infinity", extendedOf(false, 0x7FFF, 0x8000000000000000ULL)},
    {"negative_infinity", extendedOf(true, 0x7FFF, 0x8000000000000000ULL)},
    {"quiet_nan", extendedOf(false, 0x7FFF, 0xC000000000000001ULL)},
    {"indefinite", extendedOf(true, 0x7FFF, 0xC000000000000000ULL)},  // what invalid operations return
    {"signalling_nan", extendedOf(false, 0x7FFF, 0x8000000000000001ULL)},
    {"signalling_nan_all_ones", extendedOf(true, 0x7FFF, 0xBFFFFFFFFFFFFFFFULL)},
    {"pseudo_infinity", extendedOf(false, 0x7FFF, 0)},
    {"pseudo_nan_quiet", extendedOf(false, 0x7FFF, 0x4000000000000000ULL)},
    {"pseudo_nan_signalling", extendedOf(true, 0x7FFF, 0x0000000000000001ULL)},
    // 1.5 without its integer bit: would lie inside the six-byte range
    {"unnormal", extendedOf(false, kExtendedOne, 0x4000000000000000ULL)},
    {"unnormal_negative", extendedOf(true, kExtendedOne, 0x7FFFFFFFFFFFFFFFULL)},
    // refused even where a normal number would narrow to zero or overflow
    {"unnormal_below_range", extendedOf(false, 1, 0x7FFFFFFFFFFFFFFFULL)},
    {"unnormal_above_range", extendedOf(false, 0x7FFE, 0x7FFFFFFFFFFFFFFFULL)},
    {"pseudo_zero", extendedOf(false, kExtendedOne, 0)},
};
// clang-format on
