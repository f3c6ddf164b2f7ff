// Extended: the 80-bit extended-precision format in which all arithmetic runs.
//
// Layout (x87 double-extended): a 64-bit significand whose top bit (bit 63) is
// an explicit integer bit, a 15-bit exponent biased by 16383, and a sign bit.
// Operations round to nearest, ties to even, at 64 bits.
//
// Where long double is this format (x86 and x86-64 with GCC or Clang) Extended
// is long double and the hardware computes. Elsewhere it is SoftExtended, the
// same format in software, with the same bits; the build chooses
// (VELTRANO_SOFT_EXTENDED=1, which the CMake option of that name also forces
// on x86-64). Code that must run on both uses only what both offer:
// +, -, *, comparisons, conversion from integers, abs and roundToInteger.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/softextended.h"

#if VELTRANO_SOFT_EXTENDED
namespace platform {
using Extended = SoftExtended;
}  // namespace platform
#else
#include <cmath>

namespace platform {
using Extended = long double;
static_assert(std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384,
              "long double is not the 80-bit format here: build with VELTRANO_SOFT_EXTENDED=1");

inline Extended abs(Extended x) { return std::fabs(x); }
// Ties to even, as the unit rounds by default; INT64_MIN when out of range.
inline std::int64_t roundToInteger(Extended x) { return std::llrint(x); }
}  // namespace platform
#endif

namespace platform {

// The raw fields of an Extended value.
struct ExtendedBits {
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;     // infinities and NaNs
    static constexpr std::uint64_t kIntegerBit = 1ULL << 63;  // explicit leading bit

    bool negative = false;
    std::uint16_t exponent = 0;  // biased, 15 bits
    std::uint64_t significand = 0;

#if VELTRANO_SOFT_EXTENDED
    static constexpr ExtendedBits of(Extended x) {
        return {x.negative(), x.exponent(), x.significand()};
    }
    constexpr Extended value() const { return Extended::fromBits(negative, exponent, significand); }
#else
    static ExtendedBits of(Extended x) {
        unsigned char raw[sizeof(Extended)] = {};
        std::memcpy(raw, &x, sizeof x);
        ExtendedBits b;
        std::memcpy(&b.significand, raw, 8);  // little-endian: significand first
        std::uint16_t se;
        std::memcpy(&se, raw + 8, 2);
        b.negative = (se & 0x8000) != 0;
        b.exponent = se & kMaxExponent;
        return b;
    }

    Extended value() const {
        unsigned char raw[sizeof(Extended)] = {};
        std::memcpy(raw, &significand, 8);
        const std::uint16_t se = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent);
        std::memcpy(raw + 8, &se, 2);
        Extended x;
        std::memcpy(&x, raw, sizeof x);
        return x;
    }
#endif
};

}  // namespace platform
