// The core against the exact references of support/exact_reference.h, on
// random values and on values built to land where rounding is decided. Each
// test is one kind of comparison; the number of cases per kind comes from
// VELTRANO_EXACT_CASES (default 100000; the `long` ctest entries ask for a
// million, ten million for narrowing and widening), the seed from
// VELTRANO_EXACT_SEED, and both are printed so that a failure can be replayed. A mismatch shows the
// input bytes, the core's result and the reference's.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/payroll.h"
#include "platform/exceptions.h"
#include "platform/floattext.h"
#include "support/outcome.h"
#include "support/printers.h"
#include "support/reference_extended.h"
#include "support/run_settings.h"

namespace {

using reference::Dyadic;
using reference::Encoding;

long caseCount() { return caseCountFrom("VELTRANO_EXACT_CASES", 100'000); }
std::uint64_t seed() { return seedFrom("VELTRANO_EXACT_SEED", 20261222); }

std::string showInput(const Encoding& x) {
    return reference::describe(x) + " (" + reference::name(reference::classify(x)) + ")";
}

class Random {
  public:
    explicit Random(std::uint64_t seed) : g_(seed) {}
    std::uint64_t bits() { return g_(); }
    std::uint64_t below(std::uint64_t n) { return g_() % n; }
    long between(long lo, long hi) {
        return lo + static_cast<long>(below(static_cast<std::uint64_t>(hi - lo + 1)));
    }
    bool oneIn(unsigned n) { return below(n) == 0; }

    // A branch chosen by weight: pick({30, 20, ...}) returns its index.
    std::size_t pick(std::initializer_list<unsigned> weights) {
        unsigned total = 0;
        for (unsigned w : weights) total += w;
        auto r = below(total);
        std::size_t i = 0;
        for (unsigned w : weights) {
            if (r < w) return i;
            r -= w;
            ++i;
        }
        return 0;
    }

  private:
    std::mt19937_64 g_;
};

// How often a run reached each case that decides a result. Printed at the
// end and required to be nonzero, so that a generator that stops reaching
// halves or carries fails instead of passing on easy values.
class Reached {
  public:
    explicit Reached(std::initializer_list<const char*> names) {
        for (const char* n : names) counts_.emplace_back(n, 0);
    }
    void operator()(std::size_t which, bool hit) { counts_[which].second += hit; }
    ~Reached() {
        for (const auto& [name, count] : counts_) {
            std::cout << "  reached " << name << ": " << count << "\n";
            if (!::testing::Test::HasFailure()) {
                EXPECT_GT(count, 0) << name << " never reached";
            }
        }
    }

  private:
    std::vector<std::pair<std::string, long>> counts_;
};

class Exactness : public ::testing::Test {
  protected:
    void SetUp() override { std::cout << "seed " << seed() << ", " << cases << " cases\n"; }
    const long cases = caseCount();
    Random rng{seed()};
};

Real48::Bytes pack(bool negative, int exponent, std::uint64_t fraction) {
    Real48::Bytes b{};
    b[0] = static_cast<std::uint8_t>(exponent);
    for (std::size_t i = 1; i <= 5; ++i)
        b[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    b[5] = static_cast<std::uint8_t>((b[5] & 0x7F) | (negative ? 0x80 : 0));
    return b;
}

Real48::Bytes randomBytes(Random& rng) {
    Real48::Bytes b;
    const std::uint64_t r = rng.bits();
    for (std::size_t i = 0; i < 6; ++i) b[i] = static_cast<std::uint8_t>(r >> (8 * i));
    return b;
}

// The Real48 m * 2^e2, for 0 < m < 2^40.
Real48::Bytes fromSignificand(bool negative, std::uint64_t m, long e2) {
    const int top = 63 - std::countl_zero(m);
    return pack(negative, static_cast<int>(e2 + top + 129), (m << (39 - top)) & ((1ULL << 39) - 1));
}

// ---------------------------------------------------------------------------
// Narrowing: extended values with exponents over the six-byte range and a
// margin beyond, and significands where rounding is decided.

Encoding narrowInput(Random& rng) {
    constexpr std::uint64_t integerBit = 1ULL << 63, half = 1ULL << 23, dropped = (1ULL << 24) - 1;
    Encoding x;
    x.negative = rng.bits() & 1;
    switch (rng.pick({92, 4, 4})) {
        case 0: {  // k = exponent - 16254 from -8 to 263: zero, the range, overflow
            x.exponent = static_cast<unsigned>(16254 + rng.between(-8, 263));
            const std::uint64_t kept = (rng.bits() | integerBit) & ~dropped;
            const std::uint64_t allKept = ~dropped;
            switch (rng.below(9)) {
                case 0: x.significand = kept | half; break;        // exact half: away from zero
                case 1: x.significand = kept | half | 1; break;    // half and the lowest bit
                case 2: x.significand = kept | (half - 1); break;  // just below half
                case 3: x.significand = ~0ULL; break;              // all ones: carries
                case 4:
                    x.significand = allKept | half;
                    break;  // all kept ones, exact half: carries
                case 5: x.significand = allKept | (half - 1); break;  // all kept ones, below half
                case 6:
                    x.significand = integerBit | (rng.bits() & dropped);
                    break;                            // only low bits
                case 7: x.significand = kept; break;  // exact in 40 bits
                default: x.significand = rng.bits() | integerBit; break;
            }
            break;
        }
        case 1:  // any exponent of the format
            x.exponent = static_cast<unsigned>(rng.between(1, 0x7FFE));
            x.significand = rng.bits() | integerBit;
            break;
        default:  // no ordinary number: exponent 0 or 0x7FFF, or the integer bit clear
            x.significand = rng.bits();
            switch (rng.below(3)) {
                case 0: x.exponent = 0; break;
                case 1: x.exponent = 0x7FFF; break;
                default:
                    x.exponent = static_cast<unsigned>(rng.between(1, 0x7FFE));
                    x.significand &= ~integerBit;
                    break;
            }
            break;
    }
    return x;
}

TEST_F(Exactness, NarrowMatchesExactRounding) {
    Reached reached{"an exact half",
                    "a half and the lowest bit",
                    "a carry into the next power of two",
                    "an overflow by rounding",
                    "zero below the range",
                    "an overflow above the range",
                    "a denormal or pseudo-denormal",
                    "an encoding that is no ordinary number"};
    for (long i = 0; i < cases; ++i) {
        const Encoding x = narrowInput(rng);
        const auto expected = reference::narrow(x);
        const auto c = reference::classify(x);
        const long k = static_cast<long>(x.exponent) - 16254;
        const std::uint64_t low = x.significand & ((1ULL << 24) - 1);
        const bool inRange = c == reference::Class::Normal && k >= 1 && k <= 255;
        reached(0, inRange && low == 1ULL << 23);
        reached(1, inRange && low == (1ULL << 23 | 1));
        reached(2, inRange && (x.significand >> 23) == (1ULL << 41) - 1 && k < 255);
        reached(3, inRange && (x.significand >> 23) == (1ULL << 41) - 1 && k == 255);
        reached(4, c == reference::Class::Normal && k <= 0);
        reached(5, c == reference::Class::Normal && k > 255);
        reached(6, c == reference::Class::Denormal || c == reference::Class::PseudoDenormal);
        reached(7, reference::raisesOverflow(c));
        const auto actual = orOverflow([&] { return narrow(reference::toExtended(x)).bytes(); });
        ASSERT_TRUE(actual == expected) << "narrow " << showInput(x) << "\n  result   "
                                        << show(actual) << "\n  expected " << show(expected);
    }
}

// ---------------------------------------------------------------------------
// Widening: random six-byte patterns, exponents at the edges more often, and
// non-canonical zeros; then narrowing back, and comparing two values.

Real48::Bytes widenInput(Random& rng) {
    Real48::Bytes b = randomBytes(rng);
    switch (rng.pick({70, 12, 6, 6, 6})) {
        case 0:
            if (b[0] == 0) b[0] = 1;
            break;
        case 1: {
            constexpr std::uint8_t edges[] = {1, 2, 128, 129, 130, 254, 255};
            b[0] = edges[rng.below(std::size(edges))];
            break;
        }
        case 2: b = pack(b[5] & 0x80, b[0] | 1, 0); break;                 // fraction zero
        case 3: b = pack(b[5] & 0x80, b[0] | 1, (1ULL << 39) - 1); break;  // fraction all ones
        default: b[0] = 0; break;                                          // zero with junk bytes
    }
    return b;
}

TEST_F(Exactness, WidenIsExactAndNarrowsBack) {
    Reached reached{"a non-canonical zero", "the smallest exponent", "the largest exponent",
                    "two equal values"};
    for (long i = 0; i < cases; ++i) {
        const Real48::Bytes b = widenInput(rng), other = widenInput(rng);
        reached(0, b[0] == 0 && b != Real48::Bytes{});
        reached(1, b[0] == 1);
        reached(2, b[0] == 255);
        const Real48 r = Real48::fromBytes(b), s = Real48::fromBytes(other);
        const Encoding widened = reference::decode(widen(r)), expected = reference::widen(b);
        ASSERT_TRUE(widened == expected)
            << "widen " << hex(b) << "\n  result   " << reference::describe(widened)
            << "\n  expected " << reference::describe(expected);
        const Real48::Bytes back = narrow(widen(r)).bytes(),
                            canonical = b[0] == 0 ? Real48::Bytes{} : b;
        ASSERT_TRUE(back == canonical)
            << "narrow(widen) " << hex(b) << "\n  result   " << hex(back);
        const int order =
            reference::compare(reference::real48Value(b), reference::real48Value(other));
        reached(3, order == 0);
        const auto actualOrder = r <=> s;
        ASSERT_TRUE(order < 0   ? actualOrder < 0
                    : order > 0 ? actualOrder > 0
                                : actualOrder == 0)
            << "compare " << hex(b) << " with " << hex(other) << ": the values compare " << order;
    }
}

// ---------------------------------------------------------------------------
// The pay text of six-byte values.

const std::string kSeparators[] = {".", ",", "\xD9\xAB"};

mpz_class pow5(long k) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 5, static_cast<unsigned long>(k));
    return p;
}

// A Real48 whose exact value has 16 significant digits ending in 5: M * 2^-s
// with M odd has the decimal digits of M * 5^s, so N ends in 500 exactly.
Real48::Bytes exactSixteenthDigitHalf(Random& rng) {
    for (;;) {
        const long s = rng.between(5, 22);
        const mpz_class five = pow5(s);
        mpz_class lo = (reference::pow10(15) + five - 1) / five,
                  hi = (reference::pow10(16) - 1) / five;
        if (hi >= reference::pow2(40)) hi = reference::pow2(40) - 1;
        if (lo > hi) continue;
        mpz_class span = hi - lo + 1;
        const std::uint64_t m =
            (mpz_class(lo + mpz_class(rng.bits() % span.get_ui())).get_ui()) | 1;
        if (m > hi.get_ui()) continue;
        return fromSignificand(rng.oneIn(4), m, -s);
    }
}

// A Real48 whose scaled 18-digit N lies near ...500, where the 16th digit
// decides. Within one binade N is linear in the significand m, so a walk over
// m with the fractional step finds one in a few hundred cheap steps.
Real48::Bytes nearSixteenthDigitHalf(Random& rng) {
    const int e = static_cast<int>(rng.between(1, 255));
    const std::uint64_t start =
        (1ULL << 39) | (rng.bits() & ((1ULL << 39) - 1)) % ((1ULL << 39) - 5000);
    const long double x0 = static_cast<long double>(
        widen(Real48::fromBytes(pack(false, e, start & ((1ULL << 39) - 1)))));
    const int e10 = static_cast<int>(std::floor(std::log10(x0)));
    const long double scale =
        std::pow(10.0L, 17 - e10);  // choosing inputs only: approximate is fine
    const long double n0 = x0 * scale, step = std::ldexp(scale, e - 129 - 39);
    long double t = std::fmod(n0, 1000.0L);
    const long double dt = std::fmod(step, 1000.0L);
    for (std::uint64_t j = 0; j < 5000; ++j, t = std::fmod(t + dt, 1000.0L)) {
        if (t >= 499.0L && t < 501.5L)
            return pack(rng.oneIn(4), e, (start + j) & ((1ULL << 39) - 1));
    }
    return pack(false, e, start & ((1ULL << 39) - 1));
}

// The Real48 values nearest to 10^-38 .. 10^38.
const std::vector<Real48::Bytes>& nearestPowersOfTen() {
    static const std::vector<Real48::Bytes> table = [] {
        std::vector<Real48::Bytes> t;
        for (long k = -38; k <= 38; ++k) {
            const Dyadic p =
                k >= 0 ? Dyadic{reference::pow10(k), 0} : reference::extendedPowerOfTen(k);
            t.push_back(*reference::narrow(p));
        }
        return t;
    }();
    return table;
}

Real48::Bytes payTextInput(Random& rng) {
    switch (rng.pick({30, 20, 15, 15, 10, 10})) {
        case 0: {  // anywhere in the range
            Real48::Bytes b = randomBytes(rng);
            if (b[0] == 0) b[0] = 1;
            return b;
        }
        case 1: {  // magnitudes from about 10^-6 to 10^17: both sides of both form boundaries
            Real48::Bytes b = randomBytes(rng);
            b[0] = static_cast<std::uint8_t>(rng.between(129 - 20, 129 + 57));
            return b;
        }
        case 2: return exactSixteenthDigitHalf(rng);
        case 3: return nearSixteenthDigitHalf(rng);
        case 4: {  // a power of ten, exact or nearest, and a few steps either side
            const auto& table = nearestPowersOfTen();
            const Real48::Bytes p = table[rng.below(table.size())];
            const Dyadic v = reference::real48Value(p);
            const long steps = rng.between(-3, 3);
            const Dyadic moved = reference::add(v, Dyadic{steps, reference::floorLog2(v) - 39});
            Real48::Bytes b = *reference::narrow(moved);
            if (rng.oneIn(4)) b[5] |= 0x80;
            return b;
        }
        default: {  // whole numbers and short binary fractions: trailing zeros, no separator
            const std::uint64_t m = (rng.bits() >> rng.between(24, 63)) | 1;
            return fromSignificand(rng.oneIn(4), m, rng.between(-4, 12));
        }
    }
}

// Reached counts for the pay text; shared by the two pay text kinds.
void tallyPayText(Reached& reached, const reference::PayTextSteps& steps) {
    if (steps.n == 0) return;
    const long last = mpz_class(steps.n % 1000).get_si();
    reached(0, last == 500);
    reached(1, last == 499);
    reached(2, !steps.scientific);
    reached(3, steps.scientific);
}

TEST_F(Exactness, PayTextOfSixByteValues) {
    Reached reached{"a 16th digit half (N ends in 500)", "N ending in 499", "the fixed form",
                    "the scientific form"};
    for (long i = 0; i < cases; ++i) {
        const Real48::Bytes b = payTextInput(rng);
        const std::string& separator = kSeparators[rng.below(3)];
        reference::PayTextSteps steps;
        const auto expected = reference::payText(reference::widen(b), separator, &steps);
        tallyPayText(reached, steps);
        const auto actual = orOverflow(
            [&] { return platform::floatToText(widen(Real48::fromBytes(b)), separator); });
        ASSERT_TRUE(actual == expected)
            << "pay text of " << hex(b) << " (" << describe(Real48::fromBytes(b)) << ")"
            << "\n  result   " << show(actual) << "\n  expected " << show(expected);
    }
}

// ---------------------------------------------------------------------------
// The pay text of extended values: the conversion takes any extended value.
// Only these reach a carry into the next power of ten (a six-byte value is
// never that close to one) and N rounding up to 10^18.

Encoding extendedOf(const Dyadic& v) { return reference::encodingOf(reference::extended(v)); }

Encoding payTextExtendedInput(Random& rng) {
    constexpr std::uint64_t integerBit = 1ULL << 63;
    const bool negative = rng.oneIn(4);
    const auto sign = [&](Dyadic v) { return negative ? reference::negate(v) : v; };
    switch (rng.pick({25, 20, 20, 15, 10, 10})) {
        case 0: {  // 10^k times (1 +- u * 2^-t): carries into 10^(k+1) in the 15-digit cut and in N
            const long k = rng.between(-47, 80), t = rng.between(10, 70);
            const Dyadic& p = reference::extendedPowerOfTen(k);
            const Dyadic delta = reference::extended(
                Dyadic{p.m * static_cast<long>(rng.bits() >> 40), p.e - t - 24});
            return extendedOf(
                sign(rng.oneIn(2) ? reference::subtract(p, delta) : reference::add(p, delta)));
        }
        case 1: {  // exact 16-digit decimals ending in 5: odd M * 2^-s, or D5 * 10^z
            if (rng.oneIn(2)) {
                const long s = rng.between(0, 27);
                const mpz_class five = pow5(s);
                const mpz_class lo = (reference::pow10(15) + five - 1) / five;
                mpz_class hi = (reference::pow10(16) - 1) / five;
                if (hi >= reference::pow2(64)) hi = reference::pow2(64) - 1;
                if (lo > hi) return extendedOf(sign(Dyadic{reference::pow10(15) + 5, 0}));
                mpz_class m =
                    lo + mpz_class(static_cast<unsigned long>(rng.bits())) % (hi - lo + 1);
                if (mpz_even_p(m.get_mpz_t())) m += m == hi ? -1 : 1;
                return extendedOf(sign(Dyadic{m, -s}));
            }
            const mpz_class d =
                reference::pow10(15) +
                mpz_class(static_cast<unsigned long>(rng.below(900'000'000'000'000ULL))) * 10 + 5;
            return extendedOf(sign(Dyadic{d * reference::pow10(rng.between(0, 3)), 0}));
        }
        case 2: {  // N chosen near ...500, ...499, ...501 or anywhere, then x = N * 10^(E10-17)
            const long e10 = rng.between(-47, 80);
            mpz_class n =
                reference::pow10(17) +
                mpz_class(static_cast<unsigned long>(rng.below(900'000'000'000'000'000ULL)));
            if (!rng.oneIn(4)) n = n - n % 1000 + 499 + static_cast<long>(rng.below(3));
            return extendedOf(
                sign(reference::multiply(Dyadic{n, 0}, reference::extendedPowerOfTen(e10 - 17))));
        }
        case 3: {  // the six-byte magnitudes with a full 64-bit significand
            Encoding x;
            x.negative = negative;
            x.exponent = static_cast<unsigned>(16254 + rng.between(1, 255));
            x.significand = rng.bits() | integerBit;
            return x;
        }
        case 4: {  // beyond the tabled powers: huge, tiny, denormal and pseudo-denormal
            Encoding x;
            x.negative = negative;
            x.exponent = rng.oneIn(4) ? 0 : static_cast<unsigned>(rng.between(1, 0x7FFE));
            x.significand = rng.bits() | (x.exponent == 0 ? 0 : integerBit);
            if (x.significand == 0) x.significand = 1;
            return x;
        }
        default: {  // no ordinary number
            Encoding x;
            x.negative = negative;
            x.significand = rng.bits();
            if (rng.oneIn(2)) {
                x.exponent = 0x7FFF;
            } else {
                x.exponent = static_cast<unsigned>(rng.between(1, 0x7FFE));
                x.significand &= ~integerBit;
            }
            return x;
        }
    }
}

TEST_F(Exactness, PayTextOfExtendedValues) {
    Reached reached{"a 16th digit half (N ends in 500)",
                    "N ending in 499",
                    "the fixed form",
                    "the scientific form",
                    "N rounding up to 10^18",
                    "a carry into the next power of ten",
                    "a magnitude beyond the tabled powers",
                    "an encoding that is no ordinary number"};
    for (long i = 0; i < cases; ++i) {
        const Encoding x = payTextExtendedInput(rng);
        const std::string& separator = kSeparators[rng.below(3)];
        const auto actual =
            orOverflow([&] { return platform::floatToText(reference::toExtended(x), separator); });
        reached(7, reference::raisesOverflow(reference::classify(x)));
        reached(6, !reference::payTextIsExact(x));
        if (reference::payTextIsExact(x)) {
            reference::PayTextSteps steps;
            const auto expected = reference::payText(x, separator, &steps);
            tallyPayText(reached, steps);
            reached(4, steps.nReachedTen18);
            reached(5, steps.carried);
            ASSERT_TRUE(actual == expected) << "pay text of " << showInput(x) << "\n  result   "
                                            << show(actual) << "\n  expected " << show(expected);
        } else {
            const auto bounds = reference::payTextBounds(x, separator, reference::kMultiStepSlack);
            ASSERT_TRUE(actual && (*actual == bounds[0] || *actual == bounds[1]))
                << "pay text of " << showInput(x) << "\n  result   " << show(actual)
                << "\n  expected " << bounds[0] << " or " << bounds[1];
        }
    }
}

// ---------------------------------------------------------------------------
// Gehalt of random workers of all seven classes: each class's rule evaluated
// exactly, rounded to 64 bits after every operation as the extended format
// does, and narrowed by the reference.

Real48::Bytes quantity(Random& rng) {
    Real48::Bytes b = randomBytes(rng);
    switch (rng.pick({55, 15, 15, 5, 10})) {
        case 0:  // pay-like magnitudes 1 .. 4096, often with short fractions
            b[0] = static_cast<std::uint8_t>(129 + rng.below(12));
            if (rng.oneIn(2)) b[1] = b[2] = 0;
            b[5] &= 0x7F;
            break;
        case 1:  // anywhere: products overflow or vanish below 2^-128
            if (b[0] == 0) b[0] = 1;
            break;
        case 2:  // quarters and eighths: 37.5, 17.75
            b = fromSignificand(false, rng.below(1 << 14) | 1, -static_cast<long>(rng.below(4)));
            break;
        case 3:  // zero, possibly with junk bytes
            b[0] = 0;
            break;
        default:  // negative pay-like values
            b[0] = static_cast<std::uint8_t>(129 + rng.below(12));
            b[5] |= 0x80;
            break;
    }
    return b;
}

TEST_F(Exactness, PayOfRandomWorkers) {
    using reference::add;
    using reference::extended;
    using reference::multiply;
    using reference::subtract;
    using Pay = std::optional<Real48::Bytes>;
    Reached reached{"an overflow", "paid overtime", "hours equal to the regular hours",
                    "a pay below the range"};
    for (long i = 0; i < cases; ++i) {
        const Real48::Bytes soll = quantity(rng), lohn = quantity(rng), fest = quantity(rng),
                            ueber = quantity(rng);
        Real48::Bytes stunden = quantity(rng);
        if (rng.oneIn(8)) stunden = soll;  // no strict excess: overtime pays the parent's pay

        const auto v = [](const Real48::Bytes& b) { return reference::real48Value(b); };
        const Dyadic S = v(stunden), R = v(soll);
        const Dyadic& h = reference::compare(S, R) < 0 ? S : R;
        const Pay zeit = reference::narrow(extended(multiply(h, v(lohn))));
        const Pay zeitFest =
            reference::narrow(extended(add(extended(multiply(h, v(lohn))), v(fest))));
        const auto overtime = [&](const Pay& parent) -> Pay {
            if (!parent || reference::compare(R, S) >= 0) return parent;
            return reference::narrow(
                extended(add(extended(multiply(extended(subtract(S, R)), v(ueber))), v(*parent))));
        };
        reached(0, !zeit || !overtime(fest));
        reached(1, reference::compare(R, S) < 0);
        reached(2, reference::compare(R, S) == 0);
        reached(3, zeit && (*zeit)[0] == 0 && reference::sign(multiply(h, v(lohn))) != 0);

        const auto r = [](const Real48::Bytes& b) { return Real48::fromBytes(b); };
        const TArbeiter a("a", r(soll), r(stunden));
        const TZeitarbeiter z("z", r(soll), r(lohn), r(stunden));
        const TFestarbeiter f("f", r(soll), r(fest), r(stunden));
        const TZeitFestarbeiter zf("zf", r(soll), r(lohn), r(fest), r(stunden));
        const TZeitarbeiterUeberstunden zu("zu", r(soll), r(lohn), r(ueber), r(stunden));
        const TFestarbeiterUeberstunden fu("fu", r(soll), r(fest), r(ueber), r(stunden));
        const TZeitFestarbeiterUeberstunden zfu("zfu", r(soll), r(lohn), r(fest), r(ueber),
                                                r(stunden));
        const std::pair<const TArbeiter*, Pay> workers[] = {
            {&a, Real48::Bytes{}},
            {&z, zeit},
            {&f, fest},
            {&zf, zeitFest},
            {&zu, overtime(zeit)},
            {&fu, overtime(fest)},
            {&zfu, overtime(zeitFest)},
        };
        for (const auto& [worker, expected] : workers) {
            const Pay actual =
                orOverflow([&] { return worker->Gehalt().bytes(); });  // dynamic call
            ASSERT_TRUE(actual == expected)
                << worker->Name << ": Sollstunden " << hex(soll) << ", Stunden " << hex(stunden)
                << ", Stundenlohn " << hex(lohn) << ", Festgehalt " << hex(fest)
                << ", Ueberstundenlohn " << hex(ueber) << "\n  result   " << show(actual)
                << "\n  expected " << show(expected);
        }
    }
}

}  // namespace
