// The encodings of the exact references (support/exact_reference.h) as the
// core's Extended values and back, and in the hex of support/hex.h. Apart so
// that the references themselves include nothing of the core.
#pragma once

#include <cstring>
#include <string>

#include "platform/extended.h"
#include "support/exact_reference.h"
#include "support/hex.h"

namespace reference {

// These read and write the host long double's bytes without going through
// its arithmetic. The software Extended converts from and to it exactly.
static_assert(VELTRANO_LONG_DOUBLE_IS_EXTENDED,
              "the references read the host's long double as the 80-bit format");
inline Encoding decode(platform::Extended x) {
    const long double host = static_cast<long double>(x);
    unsigned char raw[sizeof host];
    std::memcpy(raw, &host, sizeof host);
    return decode(raw);
}
inline platform::Extended toExtended(const Encoding& x) {
    unsigned char raw[sizeof(long double)] = {};
    const auto ten = encode(x);
    std::memcpy(raw, ten.data(), ten.size());
    long double v;
    std::memcpy(&v, raw, sizeof v);
    return platform::Extended(v);
}

// The fields in the hex of support/hex.h.
inline std::string describe(const Encoding& x) {
    return hex(
        platform::ExtendedBits{x.negative, static_cast<std::uint16_t>(x.exponent), x.significand});
}

}  // namespace reference
