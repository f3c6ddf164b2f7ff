// The raw fields of the 80-bit extended format, and the one classification
// of its encodings; shared by Extended (extended.h) and its software twin
// SoftExtended (softextended.h).
//
// Layout (x87 double-extended): a 64-bit significand whose top bit (bit 63) is
// an explicit integer bit, a 15-bit exponent biased by 16383, and a sign bit.
// In memory the value takes ten bytes, little-endian: bytes 0-7 the
// significand, bytes 8-9 the exponent with the sign in the top bit.
//
// Encodings, by the class that classify() sorts them into:
//
//   exponent  integer bit  rest of the significand  encoding                     class
//   0         clear        zero                     zero                         Zero
//   0         clear        nonzero                  denormal                     Finite
//   0         set          any                      pseudo-denormal              Finite
//   1..7FFE   set          any                      normal                       Finite
//   1..7FFE   clear        any                      unnormal (pseudo-zero when   Invalid
//                                                   the significand is 0)
//   7FFF      set          zero                     infinity                     Infinity
//   7FFF      set          nonzero                  NaN: quiet with bit 62 set,  NaN
//                                                   else signalling
//   7FFF      clear        any                      pseudo-infinity, pseudo-NaN  Invalid
//
// Zero and Finite encodings count by their value (a pseudo-denormal is worth
// what it would be with exponent 1). The x87 unit refuses Invalid ones as
// operands: arithmetic on one gives the default NaN. Narrowing to a six-byte
// real and the pay text take the value of Zero and Finite encodings and raise
// EOverflow for every other class, whatever the exponent.
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

namespace platform {

// The type that computes (extended.h tells which), named here so that the
// fields can convert to and from it.
#if VELTRANO_SOFT_EXTENDED
class SoftExtended;
using Extended = SoftExtended;
#else
using Extended = long double;
#endif

// Whether long double is this format, so that its ten bytes can be read. The
// one place that decides it: cmake/Extended.cmake and the tests ask this
// header.
#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VELTRANO_LONG_DOUBLE_IS_EXTENDED 1
#else
#define VELTRANO_LONG_DOUBLE_IS_EXTENDED 0
#endif

// The raw fields of an Extended value.
struct ExtendedBits {
    static constexpr int kBias = 16383;
    static constexpr std::uint16_t kMaxExponent = 0x7FFF;     // infinities and NaNs
    static constexpr std::uint16_t kSignBit = 0x8000;         // above the exponent, in bytes 8-9
    static constexpr std::uint64_t kIntegerBit = 1ULL << 63;  // explicit leading bit
    static constexpr std::uint64_t kQuietBit = 1ULL << 62;    // set in a quiet NaN

    bool negative = false;
    std::uint16_t exponent = 0;  // biased, 15 bits
    std::uint64_t significand = 0;

    friend constexpr bool operator==(const ExtendedBits&, const ExtendedBits&) = default;

    // Bytes 8-9 as one word, the sign in its top bit, and the fields of such
    // a word and a significand.
    constexpr std::uint16_t signExponent() const {
        return static_cast<std::uint16_t>((negative ? kSignBit : 0) | exponent);
    }
    static constexpr ExtendedBits ofSignExponent(std::uint16_t signExponent,
                                                 std::uint64_t significand) {
        return {(signExponent & kSignBit) != 0,
                static_cast<std::uint16_t>(signExponent & kMaxExponent), significand};
    }

    // The fields of a long double's ten bytes, and a long double of these
    // fields; meaningful where VELTRANO_LONG_DOUBLE_IS_EXTENDED.
    static ExtendedBits ofLongDouble(long double x) {
        unsigned char raw[sizeof x];
        std::memcpy(raw, &x, sizeof x);
        std::uint64_t significand;
        std::memcpy(&significand, raw, 8);  // little-endian: significand first
        std::uint16_t word;
        std::memcpy(&word, raw + 8, 2);
        return ofSignExponent(word, significand);
    }
    long double toLongDouble() const {
        unsigned char raw[sizeof(long double)] = {};
        std::memcpy(raw, &significand, 8);
        const std::uint16_t word = signExponent();
        std::memcpy(raw + 8, &word, 2);
        long double x;
        std::memcpy(&x, raw, sizeof x);
        return x;
    }

    // The fields of an Extended value, and the value of these fields
    // (defined in extended.h, once SoftExtended is complete).
#if VELTRANO_SOFT_EXTENDED
    static constexpr ExtendedBits of(Extended x);
    constexpr Extended value() const;
#else
    static ExtendedBits of(Extended x) { return ofLongDouble(x); }
    Extended value() const { return toLongDouble(); }
#endif
};

// The classes of the table above.
enum class ExtendedClass { Zero, Finite, Infinity, NaN, Invalid };

constexpr ExtendedClass classify(std::uint16_t exponent, std::uint64_t significand) {
    const bool integerBit = (significand & ExtendedBits::kIntegerBit) != 0;
    if (exponent == ExtendedBits::kMaxExponent) {
        if (!integerBit) return ExtendedClass::Invalid;  // pseudo-infinity, pseudo-NaN
        if (significand == ExtendedBits::kIntegerBit) return ExtendedClass::Infinity;
        return ExtendedClass::NaN;  // quiet or signalling
    }
    if (exponent == 0) return significand == 0 ? ExtendedClass::Zero : ExtendedClass::Finite;
    return integerBit ? ExtendedClass::Finite : ExtendedClass::Invalid;  // unnormal
}
constexpr ExtendedClass classify(const ExtendedBits& b) {
    return classify(b.exponent, b.significand);
}

// Zero and Finite: the encodings that narrowing and the pay text take by value.
constexpr bool countsByValue(ExtendedClass c) {
    return c == ExtendedClass::Zero || c == ExtendedClass::Finite;
}

}  // namespace platform
