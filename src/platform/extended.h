// Extended: the 80-bit extended-precision format in which all arithmetic runs.
//
// Layout (x87 double-extended): a 64-bit significand whose top bit (bit 63) is
// an explicit integer bit, a 15-bit exponent biased by 16383, and a sign bit.
// Operations round to nearest, ties to even, at 64 bits. On x86-64 this is the
// hardware long double; the build refuses targets where it is not.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>

namespace platform {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64, "Extended needs a 64-bit significand");

// The raw fields of an Extended value.
struct ExtendedBits {
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;     // infinities and NaNs
    static constexpr std::uint64_t kIntegerBit = 1ULL << 63;  // explicit leading bit

    bool negative = false;
    std::uint16_t exponent = 0;  // biased, 15 bits
    std::uint64_t significand = 0;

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
};

}  // namespace platform
