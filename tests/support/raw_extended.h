// Either extended type read as and built from its raw fields
// (platform::ExtendedBits), so that one test can run on both: the software
// type always, the hardware one where long double is the 80-bit format
// (VELTRANO_HARDWARE_EXTENDED). support/hex.h writes and reads the fields as
// text.
#pragma once

#include <cfloat>

#include "platform/extended.h"

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VELTRANO_HARDWARE_EXTENDED 1
#endif

inline platform::ExtendedBits rawOf(platform::SoftExtended x) {
    return {x.negative(), x.exponent(), x.significand()};
}

template <typename X> X fromRaw(const platform::ExtendedBits& b);

template <> inline platform::SoftExtended fromRaw(const platform::ExtendedBits& b) {
    return platform::SoftExtended::fromBits(b.negative, b.exponent, b.significand);
}

#if VELTRANO_HARDWARE_EXTENDED
inline platform::ExtendedBits rawOf(long double x) {
    return platform::ExtendedBits::ofLongDouble(x);
}

template <> inline long double fromRaw(const platform::ExtendedBits& b) { return b.toLongDouble(); }
#endif
