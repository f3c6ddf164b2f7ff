// Decimal constants from any text: the nearest Real48, the overflow failure or
// std::invalid_argument, against the exact reference.
#include <cstdint>
#include <stdexcept>

#include "core/payroll.h"
#include "fuzz_check.h"
#include "support/exact_reference.h"
#include "support/hex.h"

// The string is built from pointer and length, so embedded NULs reach the parser. Result and
// reference are both reduced to one string, hex bytes or the name of a failure, so one comparison
// covers the value and the kind of failure alike.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto expected = reference::fromDecimal(text);
    std::string actual;
    // Only these two exceptions count as outcomes; any other type leaves the target uncaught and
    // ends the run.
    try {
        actual = hex(Real48::fromDecimal(text).bytes());
    } catch (const platform::EOverflow&) {
        actual = "EOverflow";
    } catch (const std::invalid_argument&) {
        actual = "invalid_argument";
    }
    const std::string wanted = expected.outcome == reference::FromDecimal::Overflow ? "EOverflow"
                               : expected.outcome == reference::FromDecimal::NotANumber
                                   ? "invalid_argument"
                                   : hex(expected.bytes);
    if (actual != wanted)
        mismatch("fromDecimal \"" + text + "\" (bytes " + hex(data, size) + ")", actual, wanted);
    return 0;
}
