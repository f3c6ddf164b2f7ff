// Decimal constants: the six-byte real nearest to the exact value of a decimal
// number, as raw fields. Real48::fromDecimal (core/payroll.h) packs them into
// its six bytes; the fields live here so that the run-time's conversion needs
// nothing of the payroll model.
//
//   Text     [+-] digits [. digits] [(e|E) [+-] digits]: at least one digit
//            before the exponent part and one in it, nothing around.
//   Rounding to the nearest value of 40 significant bits, ties to even,
//            computed exactly with big integers (no floating point).
//   Range    zero when the rounded magnitude lies below 2^-128 (the sign is
//            dropped); EOverflow when it lies above (2 - 2^-39) * 2^126.
//
// Examples (exponent, fraction in hex):
//   "56.43"   -> 86, 61B851EB85: 56.4299999999930150806903839111328125
//   "0.05"    -> 7C, 4CCCCCCCCD: 0.05000000000001136868377216160297393798828125
//   1 + 2^-40       a tie between 1 and 1 + 2^-39: to even, 1
//   1 + 3 * 2^-40   a tie too: to even, 1 + 2^-38
//   1.5 + 2^-40     a tie: to even, 1.5
//   (2 - 2^-40) * 2^126  rounds up to 2^127: EOverflow
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// value = (-1)^negative * (1 + fraction / 2^39) * 2^(exponent - 129); an
// exponent of 0 is zero.
struct SixByteFields {
    static constexpr int kBias = 129;
    static constexpr int kFractionBits = 39;  // excludes the hidden bit
    static constexpr int kMaxExponent = 255;

    bool negative = false;
    int exponent = 0;  // biased
    std::uint64_t fraction = 0;
};

// Throws std::invalid_argument for text that is not a decimal number and
// EOverflow above the range. Zero is all fields 0.
SixByteFields sixByteFromDecimal(std::string_view text);

}  // namespace platform
