// Widening of any six bytes read as a Real48 (non-canonical zeros included),
// narrowing back, and comparing two of them, against the exact reference.
#include <cstdint>

#include "core/payroll.h"
#include "fuzz_check.h"
#include "support/reference_extended.h"

namespace {

// The caller must have checked that six bytes are readable at data.
Real48::Bytes bytesAt(const std::uint8_t* data) {
    Real48::Bytes b;
    for (std::size_t i = 0; i < 6; ++i) b[i] = data[i];
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const Real48::Bytes b = bytesAt(data);
    const Real48 r = Real48::fromBytes(b);

    const reference::Encoding widened = reference::decode(widen(r)), expected = reference::widen(b);
    if (!(widened == expected))
        mismatch("widen " + hex(b), reference::describe(widened), reference::describe(expected));

    // Widening loses nothing, so the way back must reproduce the bytes. The exception is a zero
    // exponent byte: whatever the other five hold, the value is zero and comes back as six zero
    // bytes.
    const Real48::Bytes back = narrow(widen(r)).bytes(),
                        canonical = b[0] == 0 ? Real48::Bytes{} : b;
    if (back != canonical) mismatch("narrow(widen(" + hex(b) + "))", hex(back), hex(canonical));

    // The second operand is bytes 6 to 11; shorter inputs have already had their widen and narrow
    // checks.
    if (size >= 12) {
        const Real48::Bytes other = bytesAt(data + 6);
        const int order =
            reference::compare(reference::real48Value(b), reference::real48Value(other));
        const auto actual = r <=> Real48::fromBytes(other);
        // An ordering object can only be compared with literal zero, so it is turned into -1, 0 or
        // 1 to match the reference's int.
        const int actualOrder = actual < 0 ? -1 : actual > 0 ? 1 : 0;
        if (actualOrder != order) {
            mismatch("compare " + hex(b) + " with " + hex(other), std::to_string(actualOrder),
                     std::to_string(order));
        }
    }
    return 0;
}
