// The core's results as values: a result or the overflow failure, shown as
// bytes or quoted text, for comparing with the references.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/exceptions.h"

// f(), or nullopt when it raised EOverflow.
template <typename F>
auto orOverflow(F f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const platform::EOverflow&) {
        return std::nullopt;
    }
}

inline std::string hex(const std::uint8_t* bytes, std::size_t n) {
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
        out += buf;
    }
    return out;
}

inline std::string hex(const std::array<std::uint8_t, 6>& b) { return hex(b.data(), b.size()); }

inline std::string show(const std::optional<std::array<std::uint8_t, 6>>& b) { return b ? hex(*b) : "EOverflow"; }
inline std::string show(const std::optional<std::string>& s) { return s ? '"' + *s + '"' : "EOverflow"; }
