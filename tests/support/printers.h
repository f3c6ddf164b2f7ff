// Readable failure messages: a Real48 shows its bytes, sign, exponent and
// fraction, an extended value its raw fields (support/hex.h), each beside its
// value (printed through long double, which holds every extended value on x86
// and where long double is a quad).
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "core/payroll.h"
#include "support/hex.h"

inline std::string describe(Real48 r) {
    char value[64];
    std::snprintf(value, sizeof value, "%.40Lg", static_cast<long double>(widen(r)));
    return "Real48{" + hex(r.bytes()) + ": " + (r.negative() ? '-' : '+') +
           " e=" + hex(r.exponent(), 2) + " f=" + hex(r.fraction(), 10) + " = " + value + "}";
}

inline std::string describeExtended(Extended x) {
    char value[64];
    std::snprintf(value, sizeof value, "%.25Lg", static_cast<long double>(x));
    return "Extended{" + hex(platform::ExtendedBits::of(x)) + " = " + value + "}";
}

inline void PrintTo(Real48 r, std::ostream* os) { *os << describe(r); }

namespace platform {
inline void PrintTo(const ExtendedBits& b, std::ostream* os) { *os << hex(b); }
inline void PrintTo(SoftExtended x, std::ostream* os) {
    *os << "SoftExtended{" << hex(x.bits()) << "}";
}
}  // namespace platform
