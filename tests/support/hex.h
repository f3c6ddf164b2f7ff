// Hex text in the tests, the tools and the fuzz targets: one printer and one
// parser of upper-case digits, and the two kinds of value written with them.
//
//   bytes     two digits a byte, byte 0 first, nothing between: the Real48
//             312.7 is 899A9999591C
//   extended  "SEEE:SSSSSSSSSSSSSSSS", the raw fields: sign and biased
//             exponent in four digits, then the 64-bit significand in
//             sixteen; 3FFF:8000000000000000 is 1, BFFF:C000000000000000 is
//             -1.5, 0000:0000000000000001 the smallest denormal
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/extended.h"

// The lowest `digits` hex digits of v, zero-padded.
inline std::string hex(std::uint64_t v, int digits) {
    std::string out(static_cast<std::size_t>(digits), '0');
    for (auto i = out.size(); i-- > 0; v >>= 4) out[i] = "0123456789ABCDEF"[v & 0xF];
    return out;
}

// The number that text writes in 1 to 16 hex digits, and nothing else.
inline std::optional<std::uint64_t> parseHex(std::string_view text) {
    if (text.empty() || text.size() > 16) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0) return std::nullopt;
        v = v << 4 | static_cast<unsigned>(d);
    }
    return v;
}

inline std::string hex(const std::uint8_t* bytes, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += hex(bytes[i], 2);
    return out;
}

template <std::size_t N> std::string hex(const std::array<std::uint8_t, N>& bytes) {
    return hex(bytes.data(), N);
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> parseHexBytes(std::string_view text) {
    if (text.size() != 2 * N) return std::nullopt;
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i) {
        const auto v = parseHex(text.substr(2 * i, 2));
        if (!v) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(*v);
    }
    return bytes;
}

inline std::string hex(const platform::ExtendedBits& b) {
    return hex(b.signExponent(), 4) + ':' + hex(b.significand, 16);
}

inline std::optional<platform::ExtendedBits> parseExtendedHex(std::string_view text) {
    if (text.size() != 21 || text[4] != ':') return std::nullopt;
    const auto signExponent = parseHex(text.substr(0, 4)), significand = parseHex(text.substr(5));
    if (!signExponent || !significand) return std::nullopt;
    return platform::ExtendedBits::ofSignExponent(static_cast<std::uint16_t>(*signExponent),
                                                  *significand);
}
