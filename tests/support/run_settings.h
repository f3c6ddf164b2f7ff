// Settings of the long randomised tests, taken from the environment so that a
// failing run can be replayed or shortened without a rebuild.
#pragma once

#include <cstdint>
#include <cstdlib>

// The number of cases per kind: the variable's value, or fallback.
inline long caseCountFrom(const char* variable, long fallback) {
    const char* env = std::getenv(variable);
    return env ? std::atol(env) : fallback;
}

// The seed of the random generator: the variable's value (decimal or 0x hex),
// or fallback. Tests print it.
inline std::uint64_t seedFrom(const char* variable, std::uint64_t fallback) {
    const char* env = std::getenv(variable);
    return env ? std::strtoull(env, nullptr, 0) : fallback;
}
