// SoftExtended: the 80-bit extended format computed in software, for targets
// whose long double is some other format (a 128-bit quad on 64-bit ARM, a
// plain double with MSVC). It gives the same bits as the x87 unit with its
// start-up settings (64-bit precision, round to nearest):
//
//   - +, - and * are exact operations rounded once to a 64-bit significand,
//     to nearest with ties to even, in the exponent range of the format:
//     results below 2^-16382 become denormals (gradual underflow), results
//     beyond the largest finite value become infinities.
//   - Special operands follow the x87 rules, by the classes of encodings in
//     platform/extendedbits.h. An Invalid operand, inf - inf and 0 * inf give the
//     default NaN (negative, significand C000000000000000). Otherwise a NaN
//     operand gives a NaN: of two, the one with the larger significand (so a
//     quiet one before a signalling one), on equal significands the positive
//     one; it is always quietened. Denormals and pseudo-denormals count by
//     their value.
//   - Comparisons are by value; any NaN or Invalid encoding is unordered, and
//     +0 equals -0.
//   - Integers convert exactly; roundToInteger rounds to nearest with ties to
//     even and gives INT64_MIN (the x87 "integer indefinite") for NaNs,
//     infinities and values outside the int64 range.
//
// Examples: 1 + 2^-64 is a tie and stays 1 (even); 1 + 3 * 2^-64 is a tie
// too and goes up to 1 + 2^-62; (2 - 2^-63) + 2^-64 carries into 2;
// 2^-16382 * 0.5 is the denormal 2^-16383; the largest finite value times 2
// is an infinity; 0 * inf is the default NaN.
//
// The value is held as its fields (ExtendedBits, platform/extendedbits.h),
// which are the bits that the x87 unit stores.

#pragma once

#include <bit>
#include <compare>
#include <concepts>
#include <cstdint>
#include <limits>

#include "platform/extendedbits.h"

namespace platform {

// The types that convert from integers: the built-in integers but bool.
template <typename I>
concept Integer = std::integral<I> && !std::same_as<I, bool>;

class SoftExtended {
  public:
    constexpr SoftExtended() = default;  // +0

    // Exact: every integer of up to 64 bits fits in the significand.
    template <Integer I> constexpr SoftExtended(I n) {  // implicit, as for the built-in types
        if (n == 0) return;
        const bool negative = n < 0;
        const std::uint64_t magnitude =
            negative ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
        const int shift = std::countl_zero(magnitude);
        *this = fromBits(negative, static_cast<std::uint16_t>(ExtendedBits::kBias + 63 - shift),
                         magnitude << shift);
    }

    // Exact where long double is the 80-bit format (x86); where it is wider
    // (a quad), rounded to nearest with ties to even.
    explicit SoftExtended(long double x);
    // Exact where long double is the 80-bit format or a quad.
    explicit operator long double() const;

    // The value of these fields, and the fields of this value (the exponent
    // keeps its 15 bits).
    static constexpr SoftExtended fromBits(const ExtendedBits& b) {
        SoftExtended x;
        x.bits_ = {b.negative, static_cast<std::uint16_t>(b.exponent & ExtendedBits::kMaxExponent),
                   b.significand};
        return x;
    }
    static constexpr SoftExtended fromBits(bool negative, std::uint16_t exponent,
                                           std::uint64_t significand) {
        return fromBits(ExtendedBits{negative, exponent, significand});
    }
    constexpr ExtendedBits bits() const { return bits_; }
    constexpr bool negative() const { return bits_.negative; }
    constexpr std::uint16_t exponent() const { return bits_.exponent; }  // biased
    constexpr std::uint64_t significand() const { return bits_.significand; }

    friend SoftExtended operator+(SoftExtended a, SoftExtended b);
    friend SoftExtended operator-(SoftExtended a, SoftExtended b);
    friend SoftExtended operator*(SoftExtended a, SoftExtended b);
    // Flips the sign bit only, NaNs included (as the x87 FCHS does).
    friend constexpr SoftExtended operator-(SoftExtended a) {
        a.bits_.negative = !a.bits_.negative;
        return a;
    }
    SoftExtended& operator+=(SoftExtended b) { return *this = *this + b; }
    SoftExtended& operator-=(SoftExtended b) { return *this = *this - b; }
    SoftExtended& operator*=(SoftExtended b) { return *this = *this * b; }

    friend std::partial_ordering operator<=>(SoftExtended a, SoftExtended b);
    friend bool operator==(SoftExtended a, SoftExtended b) {
        return (a <=> b) == std::partial_ordering::equivalent;
    }

  private:
    ExtendedBits bits_;
};

// The magnitude: clears the sign bit only.
constexpr SoftExtended abs(SoftExtended x) {
    return SoftExtended::fromBits(false, x.exponent(), x.significand());
}

// x rounded to an integer, ties to even; INT64_MIN for NaNs, infinities,
// invalid encodings and values outside the int64 range.
std::int64_t roundToInteger(SoftExtended x);

}  // namespace platform

template <> class std::numeric_limits<platform::SoftExtended> {
    using T = platform::SoftExtended;
    using Bits = platform::ExtendedBits;
    static constexpr T power(int e) {  // 2^e
        return T::fromBits(false, static_cast<std::uint16_t>(Bits::kBias + e), Bits::kIntegerBit);
    }

  public:
    static constexpr bool is_specialized = true;
    static constexpr bool is_signed = true;
    static constexpr bool is_integer = false;
    static constexpr bool is_exact = false;
    static constexpr bool has_infinity = true;
    static constexpr bool has_quiet_NaN = true;
    static constexpr bool has_signaling_NaN = true;
    static constexpr float_denorm_style has_denorm = denorm_present;
    static constexpr bool has_denorm_loss = false;
    static constexpr float_round_style round_style = round_to_nearest;
    static constexpr bool is_iec559 = false;  // IEEE 754 names no 80-bit interchange format
    static constexpr bool is_bounded = true;
    static constexpr bool is_modulo = false;
    static constexpr int digits = 64;
    static constexpr int digits10 = 18;
    static constexpr int max_digits10 = 21;
    static constexpr int radix = 2;
    static constexpr int min_exponent = -16381;
    static constexpr int min_exponent10 = -4931;
    static constexpr int max_exponent = 16384;
    static constexpr int max_exponent10 = 4932;
    static constexpr bool traps = false;
    static constexpr bool tinyness_before = true;

    static constexpr T min() noexcept { return T::fromBits(false, 1, Bits::kIntegerBit); }
    static constexpr T max() noexcept { return T::fromBits(false, Bits::kMaxExponent - 1, ~0ULL); }
    static constexpr T lowest() noexcept { return -max(); }
    static constexpr T epsilon() noexcept { return power(-63); }
    static constexpr T round_error() noexcept { return power(-1); }
    static constexpr T infinity() noexcept {
        return T::fromBits(false, Bits::kMaxExponent, Bits::kIntegerBit);
    }
    static constexpr T quiet_NaN() noexcept {
        return T::fromBits(false, Bits::kMaxExponent, Bits::kIntegerBit | Bits::kQuietBit);
    }
    static constexpr T signaling_NaN() noexcept {
        return T::fromBits(false, Bits::kMaxExponent, Bits::kIntegerBit | (Bits::kQuietBit >> 1));
    }
    static constexpr T denorm_min() noexcept { return T::fromBits(false, 0, 1); }
};
