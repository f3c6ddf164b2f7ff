// The core's results as values: a result or the overflow failure, shown as
// hex bytes (support/hex.h) or quoted text, for comparing with the references.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/exceptions.h"
#include "support/hex.h"

// f(), or nullopt when it raised EOverflow.
template <typename F> auto orOverflow(F f) -> std::optional<decltype(f())> {
    try {
        return f();
    } catch (const platform::EOverflow&) {
        return std::nullopt;
    }
}

inline std::string show(const std::optional<std::array<std::uint8_t, 6>>& b) {
    return b ? hex(*b) : "EOverflow";
}
inline std::string show(const std::optional<std::string>& s) {
    return s ? '"' + *s + '"' : "EOverflow";
}
