// Extended values as raw fields and as text "SEEE:SSSSSSSSSSSSSSSS": sign and
// biased exponent in four hex digits, then the 64-bit significand in sixteen,
// e.g. 3FFF:8000000000000000 is 1 and BFFF:C000000000000000 is -1.5. Both the
// software type and, where long double is the 80-bit format, the hardware
// one can be built from and read as raw fields.
#pragma once

#include <cfloat>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/softextended.h"

#if LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384
#define VELTRANO_HARDWARE_EXTENDED 1
#endif

struct RawExtended {
    std::uint16_t signExponent = 0;
    std::uint64_t significand = 0;
    friend bool operator==(const RawExtended&, const RawExtended&) = default;
};

inline std::string toHex(RawExtended r) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%04X:%016" PRIX64, r.signExponent, r.significand);
    return buf;
}

inline std::optional<RawExtended> parseHex(std::string_view text) {
    if (text.size() != 21 || text[4] != ':') return std::nullopt;
    const auto digits = [](std::string_view s, std::uint64_t& out) {
        out = 0;
        for (char c : s) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            out = out << 4 | static_cast<unsigned>(d);
        }
        return true;
    };
    std::uint64_t se, s;
    if (!digits(text.substr(0, 4), se) || !digits(text.substr(5), s)) return std::nullopt;
    return RawExtended{static_cast<std::uint16_t>(se), s};
}

inline RawExtended rawOf(platform::SoftExtended x) {
    return {static_cast<std::uint16_t>((x.negative() ? 0x8000 : 0) | x.exponent()), x.significand()};
}

template <typename X>
X fromRaw(RawExtended r);

template <>
inline platform::SoftExtended fromRaw(RawExtended r) {
    return platform::SoftExtended::fromBits((r.signExponent & 0x8000) != 0, r.signExponent & 0x7FFF,
                                            r.significand);
}

#if VELTRANO_HARDWARE_EXTENDED
inline RawExtended rawOf(long double x) {
    unsigned char bytes[sizeof x];
    std::memcpy(bytes, &x, sizeof x);
    RawExtended r;
    std::memcpy(&r.significand, bytes, 8);
    std::memcpy(&r.signExponent, bytes + 8, 2);
    return r;
}

template <>
inline long double fromRaw(RawExtended r) {
    unsigned char bytes[sizeof(long double)] = {};
    std::memcpy(bytes, &r.significand, 8);
    std::memcpy(bytes + 8, &r.signExponent, 2);
    long double x;
    std::memcpy(&x, bytes, sizeof x);
    return x;
}
#endif
