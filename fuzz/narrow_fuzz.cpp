// Narrowing of any ten bytes read as an extended value, every class of
// encoding included, against the exact reference.
#include <cstdint>

#include "core/payroll.h"
#include "fuzz_check.h"
#include "support/reference_extended.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 10 <= size; at += 10) {
        const reference::Encoding x = reference::decode(data + at);
        const auto expected = reference::narrow(x);
        const auto actual = orOverflow([&] { return narrow(reference::toExtended(x)).bytes(); });
        if (actual != expected) {
            mismatch("narrow " + reference::describe(x) + " (" +
                         reference::name(reference::classify(x)) + ")",
                     show(actual), show(expected));
        }
    }
    return 0;
}
