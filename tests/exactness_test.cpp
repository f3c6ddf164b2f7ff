// The core against exact GMP references on random values. The number of cases
// per kind comes from VELTRANO_EXACT_CASES (default 100000); the seed is
// printed so that a failure can be replayed with VELTRANO_EXACT_SEED.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "payroll.h"
#include "platform/exceptions.h"
#include "platform/floattext.h"
#include "support/exact_reference.h"
#include "support/printers.h"

namespace {

// Draws random six-byte and extended values and compares narrowing, widening, text output and the
// pay of the worker classes with independently computed results. The fixture is rebuilt for each
// test, so its generator restarts from the same seed and one test can be replayed without the
// others. The helpers consume that generator in a fixed order, so adding, removing or moving a
// draw changes the later cases for a given seed. Six-byte results are compared as hex strings,
// which demands equality bit for bit and shows the differing byte on failure.
long caseCount() {
    const char* env = std::getenv("VELTRANO_EXACT_CASES");
    return env ? std::atol(env) : 100'000;
}

// Base 0 lets the variable hold decimal or 0x-prefixed hex. Without it the seed is fixed, so plain
// runs repeat the same cases.
std::uint64_t seed() {
    const char* env = std::getenv("VELTRANO_EXACT_SEED");
    return env ? std::strtoull(env, nullptr, 0) : 20261222;
}

std::string hex(const Real48::Bytes& b) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return buf;
}

class Exactness : public ::testing::Test {
  protected:
    void SetUp() override { std::cout << "seed " << seed() << ", " << caseCount() << " cases\n"; }
    std::mt19937_64 rng{seed()};
};

// Extended values around and beyond the six-byte range, with the significands
// where rounding is decided: exact halves, halves plus the lowest bit, all
// ones, just below half, and random.
Extended randomExtended(std::mt19937_64& rng) {
    platform::ExtendedBits b;
    b.negative = rng() & 1;
    // Gives 16246 to 16516: 8 below the base value 16254 and 7 past 16254 + 255, so both ends of
    // the range are crossed.
    b.exponent = static_cast<std::uint16_t>(16254 - 8 + static_cast<int>(rng() % (255 + 16)));
    const std::uint64_t top = rng() | platform::ExtendedBits::kIntegerBit;
    // The low 24 bits are what narrowing drops, leaving 40. Half a unit of the last kept bit is
    // therefore 1 << 23, on which the cases below are built.
    const std::uint64_t kept = top & ~((1ULL << 24) - 1);
    switch (rng() % 6) {
        case 0: b.significand = kept | (1ULL << 23); break;                      // exact half
        case 1: b.significand = kept | (1ULL << 23) | 1; break;                  // half + lowest bit
        // Rounding this up carries through all 40 kept bits into the exponent, which can overflow
        // at the top of the range.
        case 2: b.significand = ~0ULL; break;                                    // all ones
        case 3: b.significand = kept | ((1ULL << 23) - 1); break;                // just below half
        // Every kept bit below the integer bit is zero, so only the dropped bits vary.
        case 4: b.significand = platform::ExtendedBits::kIntegerBit | (rng() & ((1ULL << 24) - 1)); break;
        default: b.significand = top; break;
    }
    return b.value();
}

TEST_F(Exactness, NarrowMatchesExactRounding) {
    for (long i = 0; i < caseCount(); ++i) {
        const Extended x = randomExtended(rng);
        const auto expected = reference::narrow(x);
        std::optional<Real48::Bytes> actual;
        try {
            // Only EOverflow counts as an expected outcome and leaves actual empty; another
            // exception fails the test.
            actual = narrow(x).bytes();
        } catch (const platform::EOverflow&) {
        }
        // Must come before the byte comparison: once both sides agree on having a value, expected
        // can be dereferenced whenever actual is set.
        ASSERT_EQ(actual.has_value(), expected.has_value())
            << describeExtended(x) << (expected ? " should not overflow" : " should overflow");
        if (actual) {
            ASSERT_EQ(hex(*actual), hex(*expected)) << "narrow " << describeExtended(x);
        }
    }
}

Real48 randomReal48(std::mt19937_64& rng) {
    Real48::Bytes b;
    const std::uint64_t r = rng();
    for (int i = 0; i < 6; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
    // A zero first byte means the value zero whatever the other bytes hold, so it is moved to 1 to
    // keep zeros out of the random draw.
    if (b[0] == 0) b[0] = 1;
    return Real48::fromBytes(b);
}

TEST_F(Exactness, WidenNarrowRoundTrips) {
    for (long i = 0; i < caseCount(); ++i) {
        Real48 r = randomReal48(rng);
        auto b = r.bytes();
        if (i % 16 == 0) b[0] = 0;  // non-canonical zeros too
        r = Real48::fromBytes(b);
        // A zero with leftover fraction or sign bits must come back as six zero bytes, not as the
        // bytes put in.
        const Real48::Bytes expected = b[0] == 0 ? Real48::Bytes{} : b;
        ASSERT_EQ(hex(narrow(widen(r)).bytes()), hex(expected));
        // Checks the widened value itself, since two matching errors in widen and narrow could
        // cancel in the round trip. The implied leading bit is 2^39, so exponent 129 with fraction
        // 0 gives 2^39 * 2^-39 = 1.
        ASSERT_EQ(reference::exactValue(widen(r)), b[0] == 0 ? mpq_class(0) : [&] {
            mpq_class m = mpq_class(static_cast<unsigned long>(r.fraction()) + (1UL << 39)) *
                          reference::powerOfTwo(r.exponent() - 129 - 39);
            return r.negative() ? mpq_class(-m) : m;
        }()) << describe(r);
    }
}

TEST_F(Exactness, PayTextMatchesDefinition) {
    for (long i = 0; i < caseCount(); ++i) {
        Real48 r = randomReal48(rng);
        auto b = r.bytes();
        // Half of the cases near the fixed/scientific boundaries and ordinary pay magnitudes.
        if (i % 2) b[0] = static_cast<std::uint8_t>(129 - 20 + static_cast<int>(rng() % 80));
        r = Real48::fromBytes(b);
        const Extended x = widen(r);
        // Every third case uses the comma; as the exponent choice alternates by twos, both
        // separators meet both kinds of value.
        const std::string sep = i % 3 ? "." : ",";
        ASSERT_EQ(platform::floatToText(x, sep), reference::payText(x, sep)) << describe(r);
    }
}

TEST_F(Exactness, PayOfRandomWorkers) {
    // Each class's rule, evaluated exactly with GMP and rounded by the
    // reference narrowing, against Gehalt.
    const auto small = [&] {  // a value of a few significant bits or a random fraction
        // First bytes 129 to 140 give values from 1 to just under 4096. Clearing the top bit of
        // b[5] below keeps them positive.
        Real48::Bytes b{static_cast<std::uint8_t>(129 + rng() % 12), 0, 0, 0, 0, 0};
        const std::uint64_t f = rng();
        for (int k = 1; k < 6; ++k) b[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(f >> (8 * k));
        b[5] &= 0x7F;
        // Leaves 24 significant bits in about half the values. A product of two full 40-bit values
        // can need 80 bits and so be rounded, while one with a shortened factor fits in 64.
        if (rng() & 1) b[1] = b[2] = 0;
        return Real48::fromBytes(b);
    };
    const auto ex = [](Real48 r) { return reference::exactValue(widen(r)); };
    // Extended arithmetic rounds each step to 64 bits; the reference does the same.
    const auto rnd = [](const mpq_class& v) {
        if (v == 0) return v;
        return v < 0 ? mpq_class(-reference::roundTo64Bits(-v)) : reference::roundTo64Bits(v);
    };
    // Scales the magnitude so that its leading bit lands on bit 63: for 3, e is 1 and m is 3 *
    // 2^62. The floor loses nothing only if the value has already been through rnd.
    const auto toExtended = [](const mpq_class& v) {  // exact: 64 bits at most
        if (v == 0) return Extended(0);
        const mpq_class a = v < 0 ? mpq_class(-v) : v;
        const long e = reference::floorLog2(a);
        const mpz_class m = reference::floorOf(a / reference::powerOfTwo(e - 63));
        platform::ExtendedBits b;
        b.negative = v < 0;
        b.exponent = static_cast<std::uint16_t>(e + platform::ExtendedBits::kBias);
        mpz_export(&b.significand, nullptr, -1, sizeof b.significand, 0, 0, m.get_mpz_t());
        return b.value();
    };
    // Dereferences without an overflow check, which holds because inputs below 4096 keep every
    // result here under 2^26.
    const auto refNarrow = [&](const mpq_class& v) {
        return hex(*reference::narrow(toExtended(v)));
    };
    for (long i = 0; i < caseCount(); ++i) {
        const Real48 soll = small(), stunden = small(), lohn = small(), fest = small(), ueber = small();
        const mpq_class h = ex(stunden) < ex(soll) ? ex(stunden) : ex(soll);
        const std::string zeit = refNarrow(rnd(h * ex(lohn)));
        // The product stays at 64 bits while fest is added and is narrowed once at the end;
        // starting from the narrowed zeit could give a different last bit.
        const std::string zeitFest = refNarrow(rnd(rnd(h * ex(lohn)) + ex(fest)));
        // With stunden equal to or below soll the parent's pay stands unchanged. Otherwise
        // difference, product and sum are each rounded: soll 40, stunden 45, ueber 30 and g 1000
        // give 5 * 30 + 1000 = 1150. Here g is already narrowed to six bytes, unlike the product
        // inside zeitFest.
        const auto overtime = [&](const std::string& parent, Real48 g) {
            if (!(ex(soll) < ex(stunden))) return parent;
            return refNarrow(rnd(rnd(rnd(ex(stunden) - ex(soll)) * ex(ueber)) + ex(g)));
        };
        const TZeitarbeiter z("z", soll, lohn, stunden);
        const TFestarbeiter f("f", soll, fest, stunden);
        const TZeitFestarbeiter zf("zf", soll, lohn, fest, stunden);
        const TZeitarbeiterUeberstunden zu("zu", soll, lohn, ueber, stunden);
        const TFestarbeiterUeberstunden fu("fu", soll, fest, ueber, stunden);
        const TZeitFestarbeiterUeberstunden zfu("zfu", soll, lohn, fest, ueber, stunden);
        const std::string ctx = describe(soll) + " " + describe(stunden) + " " + describe(lohn) + " " +
                                describe(fest) + " " + describe(ueber);
        ASSERT_EQ(hex(TArbeiter("a", soll, stunden).Gehalt().bytes()), hex(Real48().bytes()));
        ASSERT_EQ(hex(z.Gehalt().bytes()), zeit) << ctx;
        // The fixed pay must come back with its bytes untouched, whatever the hours.
        ASSERT_EQ(hex(f.Gehalt().bytes()), hex(fest.bytes())) << ctx;
        ASSERT_EQ(hex(zf.Gehalt().bytes()), zeitFest) << ctx;
        // The parent pay fed in comes from the tested classes, so the z and zf checks above must
        // run first; they establish that it matches the reference.
        ASSERT_EQ(hex(zu.Gehalt().bytes()), overtime(zeit, z.Gehalt())) << ctx;
        ASSERT_EQ(hex(fu.Gehalt().bytes()), overtime(hex(fest.bytes()), fest)) << ctx;
        ASSERT_EQ(hex(zfu.Gehalt().bytes()), overtime(zeitFest, zf.Gehalt())) << ctx;
    }
}

}  // namespace
