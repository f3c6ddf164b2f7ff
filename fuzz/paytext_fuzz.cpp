// The pay text from raw bytes. Byte 0 picks the separator; the next six are a
// Real48, widened and converted as the window converts a pay; the first ten
// after byte 0 are also taken as an extended value of any class. Both against
// the exact reference (within a few units of N beyond the tabled powers).
#include <cstdint>

#include "core/payroll.h"
#include "fuzz_check.h"
#include "platform/floattext.h"
#include "support/reference_extended.h"

namespace {

void checkExtended(const reference::Encoding& x, const std::string& separator,
                   const std::string& input) {
    const auto actual =
        orOverflow([&] { return platform::floatToText(reference::toExtended(x), separator); });
    const std::string what = "pay text of " + input + " = " + reference::describe(x) + " (" +
                             reference::name(reference::classify(x)) + "), separator \"" +
                             separator + "\"";
    if (reference::payTextIsExact(x)) {
        const auto expected = reference::payText(x, separator);
        if (actual != expected) mismatch(what, show(actual), show(expected));
    } else {
        const auto bounds = reference::payTextBounds(x, separator, reference::kMultiStepSlack);
        if (!actual || (*actual != bounds[0] && *actual != bounds[1])) {
            mismatch(what, show(actual), bounds[0] + " or " + bounds[1]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 7) return 0;
    static const std::string separators[] = {".", ",", "\xD9\xAB", ""};
    const std::string& separator = separators[data[0] & 3];
    const std::uint8_t* value = data + 1;

    Real48::Bytes b;
    for (std::size_t i = 0; i < 6; ++i) b[i] = value[i];
    const auto actual =
        orOverflow([&] { return platform::floatToText(widen(Real48::fromBytes(b)), separator); });
    const auto expected = reference::payText(reference::widen(b), separator);
    if (actual != expected)
        mismatch("pay text of Real48 " + hex(b) + ", separator \"" + separator + "\"", show(actual),
                 show(expected));

    if (size >= 11) checkExtended(reference::decode(value), separator, hex(value, 10));
    return 0;
}
