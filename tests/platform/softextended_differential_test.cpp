// The software extended type against the x87 hardware on random operands
// (support/extended_random.h), bit for bit. VELTRANO_SOFT_CASES sets the number
// of cases per operation (default 10^7), VELTRANO_SOFT_SEED the seed; a
// failure prints the operands in the hex of support/hex.h.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/softextended.h"
#include "support/extended_random.h"
#include "support/hex.h"
#include "support/run_settings.h"

using platform::SoftExtended;

namespace {

// Read anew by SetUp and by every pass of a case loop, so the setting has to stay the same while a
// test runs.
long caseCount() { return caseCountFrom("VELTRANO_SOFT_CASES", 10'000'000); }
std::uint64_t seed() { return seedFrom("VELTRANO_SOFT_SEED", 20261223); }

// GoogleTest builds a new fixture for each TEST_F, so every operation starts its draws from the
// same seed and a case number means the same operands whichever other tests run.
class Differential : public ::testing::Test {
  protected:
    void SetUp() override { std::cout << "seed " << seed() << ", " << caseCount() << " cases\n"; }

    // a op b on both, for pairs drawn by next(source).
    template <typename Pairs, typename Op>
    void checkOperation(const char* name, Pairs next, Op op) {
        // op is a generic lambda: one call instantiates it for the software type and one for long
        // double, so both sides evaluate the same expression on the same raw operands.
        for (long i = 0; i < caseCount(); ++i) {
            const auto [a, b] = next(source);
            const platform::ExtendedBits soft =
                rawOf(op(fromRaw<SoftExtended>(a), fromRaw<SoftExtended>(b)));
            const platform::ExtendedBits hard =
                rawOf(op(fromRaw<long double>(a), fromRaw<long double>(b)));
            // Raw fields are compared, not values: by value a NaN would differ from itself and the
            // two zeros would pass as equal. FAIL returns from this function, so the first
            // mismatch ends the test.
            if (soft != hard) {
                FAIL() << hex(a) << ' ' << name << ' ' << hex(b) << ": " << hex(soft)
                       << ", hardware " << hex(hard) << " (case " << i << ")";
            }
        }
    }

    ExtendedSource source{seed()};
};

// Add and Subtract share this generator.
const auto sumPairs = [](ExtendedSource& s) { return s.sumOperands(); };
const auto productPairs = [](ExtendedSource& s) { return s.productOperands(); };

TEST_F(Differential, Add) {
    checkOperation("+", sumPairs, [](auto a, auto b) { return a + b; });
}

TEST_F(Differential, Subtract) {
    checkOperation("-", sumPairs, [](auto a, auto b) { return a - b; });
}

TEST_F(Differential, Multiply) {
    checkOperation("*", productPairs, [](auto a, auto b) { return a * b; });
}

TEST_F(Differential, Compare) {
    for (long i = 0; i < caseCount(); ++i) {
        const auto [a, b] = source.comparisonOperands();
        const SoftExtended sa = fromRaw<SoftExtended>(a), sb = fromRaw<SoftExtended>(b);
        const long double ha = fromRaw<long double>(a), hb = fromRaw<long double>(b);
        // the six relations as six bits
        const auto relations = [](auto x, auto y) {
            // Equal operands give 1 + 8 + 32 = 41, less 2 + 4 + 8 = 14, greater 2 + 16 + 32 = 50,
            // and unordered ones only the != bit, 2.
            return (x == y) | (x != y) << 1 | (x < y) << 2 | (x <= y) << 3 | (x > y) << 4 |
                   (x >= y) << 5;
        };
        const int soft = relations(sa, sb), hard = relations(ha, hb);
        if (soft != hard) {
            FAIL() << hex(a) << " vs " << hex(b) << ": relations " << soft << ", hardware " << hard
                   << " (case " << i << ")";
        }
    }
}

TEST_F(Differential, IntegerConversions) {
    for (long i = 0; i < caseCount(); ++i) {
        const std::int64_t n = source.integer();
        // The random shift varies the bit length of u. The left operand of a shift is evaluated
        // first, so the order of the two draws is fixed.
        const auto u = static_cast<std::uint64_t>(source.next() >> source.below(64));
        if (rawOf(SoftExtended(n)) != rawOf(static_cast<long double>(n)) ||
            rawOf(SoftExtended(u)) != rawOf(static_cast<long double>(u))) {
            FAIL() << "from " << n << " or " << u << " (case " << i << ")";
        }
        const platform::ExtendedBits x = source.nearInteger();
        const std::int64_t soft = platform::roundToInteger(fromRaw<SoftExtended>(x));
        // llrint follows the current rounding mode, by default to nearest with ties to even.
        const std::int64_t hard = std::llrint(fromRaw<long double>(x));
        if (soft != hard) {
            FAIL() << "round " << hex(x) << ": " << soft << ", hardware " << hard << " (case " << i
                   << ")";
        }
    }
}

}  // namespace
