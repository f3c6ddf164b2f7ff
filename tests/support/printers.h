// Readable failure messages: a Real48 or an Extended shows its sign, hex
// exponent and hex significand beside its value (printed through long double,
// which holds every extended value on x86 and where long double is a quad).
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "payroll.h"

inline std::string describe(Real48 r) {
    const auto b = r.bytes();
    char buf[160];
    std::snprintf(buf, sizeof buf, "Real48{%02X %02X %02X %02X %02X %02X: %c e=%02X f=%010llX = %.40Lg}",
                  b[0], b[1], b[2], b[3], b[4], b[5], r.negative() ? '-' : '+', r.exponent(),
                  static_cast<unsigned long long>(r.fraction()), static_cast<long double>(widen(r)));
    return buf;
}

inline std::string describeExtended(Extended x) {
    const auto bits = platform::ExtendedBits::of(x);
    char buf[128];
    std::snprintf(buf, sizeof buf, "Extended{%c e=%04X s=%016llX = %.25Lg}", bits.negative ? '-' : '+',
                  bits.exponent, static_cast<unsigned long long>(bits.significand), static_cast<long double>(x));
    return buf;
}

inline void PrintTo(Real48 r, std::ostream* os) { *os << describe(r); }

namespace platform {
inline void PrintTo(SoftExtended x, std::ostream* os) {
    const ExtendedBits b{x.negative(), x.exponent(), x.significand()};
    char buf[64];
    std::snprintf(buf, sizeof buf, "SoftExtended{%c e=%04X s=%016llX}", b.negative ? '-' : '+', b.exponent,
                  static_cast<unsigned long long>(b.significand));
    *os << buf;
}
}  // namespace platform
