// Extended: the 80-bit extended-precision format in which all arithmetic runs.
//
// Operations round to nearest, ties to even, at 64 bits.
//
// Where long double is this format (x86 and x86-64 with GCC or Clang) Extended
// is long double and the hardware computes. Elsewhere it is SoftExtended, the
// same format in software, with the same bits; the build chooses
// (VELTRANO_SOFT_EXTENDED=1, which the CMake option of that name also forces
// on x86-64). Code that must run on both uses only what both offer:
// +, -, *, comparisons, conversion from integers, abs and roundToInteger.
//
// The layout, the fields of its encodings and their classes are in
// extendedbits.h.
#pragma once

#include "platform/extendedbits.h"
#include "platform/softextended.h"

#if VELTRANO_SOFT_EXTENDED
namespace platform {
constexpr ExtendedBits ExtendedBits::of(Extended x) { return x.bits(); }
constexpr Extended ExtendedBits::value() const { return Extended::fromBits(*this); }
}  // namespace platform
#else
#include <cmath>

namespace platform {
static_assert(VELTRANO_LONG_DOUBLE_IS_EXTENDED,
              "long double is not the 80-bit format here: build with VELTRANO_SOFT_EXTENDED=1");

inline Extended abs(Extended x) { return std::fabs(x); }
// Ties to even, as the unit rounds by default; INT64_MIN when out of range.
inline std::int64_t roundToInteger(Extended x) { return std::llrint(x); }
}  // namespace platform
#endif
