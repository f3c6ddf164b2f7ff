// Either extended type read as and built from its raw fields
// (platform::ExtendedBits), so that one test can run on both: the software
// type always, the hardware one where long double is the 80-bit format
// (VELTRANO_LONG_DOUBLE_IS_EXTENDED, platform/extendedbits.h). support/hex.h
// writes and reads the fields as text.
#pragma once

#include "platform/extended.h"

inline platform::ExtendedBits rawOf(platform::SoftExtended x) { return x.bits(); }

template <typename X> X fromRaw(const platform::ExtendedBits& b);

template <> inline platform::SoftExtended fromRaw(const platform::ExtendedBits& b) {
    return platform::SoftExtended::fromBits(b);
}

#if VELTRANO_LONG_DOUBLE_IS_EXTENDED
inline platform::ExtendedBits rawOf(long double x) {
    return platform::ExtendedBits::ofLongDouble(x);
}

template <> inline long double fromRaw(const platform::ExtendedBits& b) { return b.toLongDouble(); }
#endif
