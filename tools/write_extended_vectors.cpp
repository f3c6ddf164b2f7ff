// Writes the vectors of data/extended_vectors.txt (format in
// support/vector_format.h) from the hardware type to standard output.
#include <array>
#include <cstdio>
#include <iostream>
#include <string>

#include "core/payroll.h"
#include "core/staff.h"
#include "platform/exceptions.h"
#include "platform/floattext.h"
#include "support/extended_random.h"
#include "support/hex.h"
#include "support/vector_format.h"

// Draws operands from one seeded random source, computes each result with the compiler's own long
// double arithmetic and the program's pay and text functions, and prints one line per case: a
// keyword, the inputs, then the expected result. Every section takes its draws from the same
// source in turn, so changing a loop count or adding a draw alters the random cases that follow
// it. The build stops where Extended is another type, since the results would then not come from
// long double.
static_assert(std::is_same_v<Extended, long double>, "the vectors come from the hardware type");

namespace {

std::string hexOf(Extended x) { return hex(rawOf(x)); }

// A Real48 for a worker: mostly hours and rates of a few significant digits,
// sometimes huge enough to overflow the pay.
Real48 workerValue(ExtendedSource& s) {
    const int r = s.below(10);
    if (r < 3) {
        const int cents = s.below(600000);
        // The two cent digits are written separately to keep a leading zero: 123405 gives "1234" +
        // "." + "0" + "5", thus 1234.05.
        return Real48::fromDecimal(std::to_string(cents / 100) + "." +
                                   std::to_string(cents % 100 / 10) + std::to_string(cents % 10));
    }
    Real48::Bytes b{};
    const std::uint64_t f = s.next();
    for (std::size_t k = 1; k < 6; ++k) b[k] = static_cast<std::uint8_t>(f >> (8 * k));
    // The top bit of the last byte is the sign; clearing it keeps hours and rates from being
    // negative.
    b[5] &= 0x7F;
    // Half of the time the low mantissa bytes are cleared, which leaves a value with fewer
    // significant bits.
    if (s.below(2)) b[1] = b[2] = 0;
    // Byte 0 is the exponent, biased by 129: 127 to 140 gives values from 0.25 to just under 4096,
    // while 200 to 255 starts at 2^71.
    b[0] = static_cast<std::uint8_t>(r < 9 ? 127 + s.below(14) : 200 + s.below(56));
    return Real48::fromBytes(b);
}

}  // namespace

int main() {
    ExtendedSource s(20261224);
    std::cout << "# The 80-bit type computed by the x87 unit, written by\n"
                 "# tools/write_extended_vectors; format in tests/support/vector_format.h.\n";
    for (int i = 0; i < 200; ++i) {
        const auto [a, b] = s.sumOperands();
        std::cout << "add " << hex(a) << ' ' << hex(b) << ' '
                  << hexOf(fromRaw<Extended>(a) + fromRaw<Extended>(b)) << '\n';
    }
    for (int i = 0; i < 200; ++i) {
        const auto [a, b] = s.sumOperands();
        std::cout << "sub " << hex(a) << ' ' << hex(b) << ' '
                  << hexOf(fromRaw<Extended>(a) - fromRaw<Extended>(b)) << '\n';
    }
    for (int i = 0; i < 200; ++i) {
        const auto [a, b] = s.productOperands();
        std::cout << "mul " << hex(a) << ' ' << hex(b) << ' '
                  << hexOf(fromRaw<Extended>(a) * fromRaw<Extended>(b)) << '\n';
    }
    for (int i = 0; i < 150; ++i) {
        const auto [a, b] = s.comparisonOperands();
        const Extended x = fromRaw<Extended>(a), y = fromRaw<Extended>(b);
        // A NaN operand makes all three comparisons false, so the chain ends at "un", unordered.
        std::cout << "cmp " << hex(a) << ' ' << hex(b) << ' '
                  << (x < y    ? "lt"
                      : x == y ? "eq"
                      : x > y  ? "gt"
                               : "un")
                  << '\n';
    }
    for (int i = 0; i < 50; ++i) {
        const std::int64_t n = s.integer();
        std::cout << "int " << n << ' ' << hexOf(static_cast<Extended>(n)) << '\n';
    }
    for (int i = 0; i < 150; ++i) {
        const platform::ExtendedBits x = s.nearInteger();
        std::cout << "round " << hex(x) << ' ' << platform::roundToInteger(fromRaw<Extended>(x))
                  << '\n';
    }

    // The values of the six sample workers first, then random ones.
    const std::vector<StaffRow>& samples = sampleStaffRows();
    for (std::size_t i = 0; i < 150; ++i) {
        std::array<Real48, 5> v;
        if (i < samples.size()) {
            const StaffRow& w = samples[i];
            // The order here must match the structured binding below, which names the five values
            // by position.
            v = {w.sollstunden, w.stundenlohn, w.festgehalt, w.ueberstundenlohn, w.stunden};
        } else {
            for (Real48& x : v) x = workerValue(s);
        }
        const auto& [soll, lohn, fest, ueber, stunden] = v;
        // Five inputs come first, then five pays, one for each worker class; a class takes just
        // the inputs its constructor needs.
        std::cout << "pay";
        for (const Real48& x : v) std::cout << ' ' << hex(x.bytes());
        std::cout << ' ' << payField(TZeitarbeiter("", soll, lohn, stunden)) << ' '
                  << payField(TZeitFestarbeiter("", soll, lohn, fest, stunden)) << ' '
                  << payField(TZeitarbeiterUeberstunden("", soll, lohn, ueber, stunden)) << ' '
                  << payField(TFestarbeiterUeberstunden("", soll, fest, ueber, stunden)) << ' '
                  << payField(TZeitFestarbeiterUeberstunden("", soll, lohn, fest, ueber, stunden))
                  << '\n';
    }

    for (int i = 0; i < 200; ++i) {
        Extended x;
        // Of every five cases two are worker values, two are Real48 values of either sign, and one
        // is drawn directly as an extended value.
        if (i % 5 < 2) {
            x = widen(workerValue(s));
        } else if (i % 5 < 4) {
            Real48::Bytes b{};
            const std::uint64_t f = s.next();
            for (std::size_t k = 0; k < 6; ++k) b[k] = static_cast<std::uint8_t>(f >> (8 * k));
            // Exponent byte 0 means zero in a Real48 whatever the mantissa holds, so it is raised
            // to 1 to keep the drawn mantissa in play.
            if (b[0] == 0) b[0] = 1;
            x = widen(Real48::fromBytes(b));
        } else {
            x = fromRaw<Extended>(s.any());
        }
        std::cout << "text " << hexOf(x) << ' ' << textField(x) << '\n';
    }
}
