// What the fuzz targets share: a mismatch with the reference prints the input
// bytes, the core's result and the expected one, and aborts, so that libFuzzer
// keeps the input as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/outcome.h"

[[noreturn]] inline void mismatch(const std::string& what, const std::string& result,
                                  const std::string& expected) {
    std::fprintf(stderr, "\nMISMATCH %s\n  result   %s\n  expected %s\n", what.c_str(),
                 result.c_str(), expected.c_str());
    std::abort();
}
