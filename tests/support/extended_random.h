// Random operands for the extended format that reach the cases where an
// operation decides something: ties and near-ties at the last place, sums that
// cancel, products that carry, results at both ends of the exponent range, and
// every special encoding. Deterministic for a seed on every platform (only the
// raw output of mt19937_64 is used).
#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <utility>

#include "support/raw_extended.h"

class ExtendedSource {
    using Raw = platform::ExtendedBits;
    static constexpr int kBias = Raw::kBias;
    static constexpr int kMaxFinite = Raw::kMaxExponent - 1;  // of a finite value
    static constexpr std::uint64_t kTop = Raw::kIntegerBit;

  public:
    explicit ExtendedSource(std::uint64_t seed) : rng_(seed) {}

    // Any encoding: mostly normal values around 1, some at the ends of the
    // range, some denormals and a few specials.
    Raw any() {
        const int r = below(100);
        if (r < 3) return special();
        if (r < 7) return make(sign(), 0, significand() >> (1 + below(63)));
        if (r < 11) return make(sign(), 1 + below(80), significand());
        if (r < 15) return make(sign(), kMaxFinite - below(80), significand());
        return make(sign(), centred(), significand());
    }

    // a and b for a sum or a difference: half of the pairs are close in
    // exponent, with significands that cancel or whose shifted-out bits are
    // exactly half of the last place.
    std::pair<Raw, Raw> sumOperands() {
        const Raw a = any();
        if (below(100) == 0) return nanPair();
        if (below(2) || !isNormal(a)) return {a, any()};
        static constexpr int kDeltas[] = {0, 0, 1, -1, 2, -2, 63, 64, 65, -63, -64, -65};
        const int delta = below(3) ? kDeltas[below(std::size(kDeltas))] : below(141) - 70;
        const int exponent = a.exponent + delta;
        if (exponent < 1 || exponent > kMaxFinite) return {a, any()};
        std::uint64_t s;
        const int r = below(10);
        const int d = delta < 0 ? -delta : delta;
        if (r < 3) {  // cancels against a
            s = a.significand ^ bits(1 + below(64));
            s |= kTop;
        } else if (r < 6 && d >= 1 && d <= 63) {  // the bits shifted out are exactly half
            s = ((significand() >> d) << d) | (1ULL << (d - 1));
        } else {
            s = significand();
        }
        return {a, make(sign(), exponent, s)};
    }

    // a and b for a product: a third are built to tie (odd significands of k
    // and 65 - k or 66 - k bits), some have exponents whose sum lands at either
    // end of the range.
    std::pair<Raw, Raw> productOperands() {
        const int r = below(100);
        if (r < 35) {
            const int k = 1 + below(64);
            const int m = std::min(64, std::max(1, 65 - k + below(2)));
            return {make(sign(), centred(), oddOfBits(k)), make(sign(), centred(), oddOfBits(m))};
        }
        if (r < 50) {
            // the exponent of the product: around the denormals or around overflow
            const int target = below(2) ? below(76) - 70 : kMaxFinite - 3 + below(7);
            const int ea = 1 + below(kMaxFinite);
            const int eb = target + kBias - ea;
            if (eb >= 1 && eb <= kMaxFinite) {
                const std::uint64_t sa = below(3) ? oddOfBits(1 + below(64)) : sparse();
                return {make(sign(), ea, sa),
                        make(sign(), eb, below(2) ? sparse() : significand())};
            }
        }
        if (r < 52) return nanPair();
        return {any(), any()};
    }

    // a and b for a comparison: many equal or one step apart.
    std::pair<Raw, Raw> comparisonOperands() {
        const Raw a = any();
        const int r = below(100);
        if (r < 25) return {a, a};
        if (r < 40) {
            Raw b = a;
            b.significand += below(2) ? 1 : -1;
            return {a, b};
        }
        if (r < 50) return {a, Raw{!a.negative, a.exponent, a.significand}};
        if (r < 55) return {make(sign(), 0, 0), make(sign(), 0, 0)};
        if (r < 60) {  // a pseudo-denormal and the normal of the same value
            const std::uint64_t s = kTop | bits(63);
            const bool negative = sign();
            return {make(negative, 0, s), make(negative, 1, s)};
        }
        return sumOperands();
    }

    // A value to round to an integer: magnitudes from 1/4 to beyond 2^64, a
    // third of them exactly half-way between two integers.
    Raw nearInteger() {
        if (below(100) < 5) return any();
        const int e = below(68) - 2;  // 2^e <= |x| < 2^(e + 1)
        std::uint64_t s = significand();
        const int fractionBits = 63 - e;
        if (below(3) == 0 && fractionBits >= 1 && fractionBits <= 63) {
            s = ((s >> fractionBits) << fractionBits) | (1ULL << (fractionBits - 1));
        }
        return make(sign(), kBias + e, s);
    }

    // An integer of a random number of bits, either sign.
    std::int64_t integer() {
        const int r = below(100);
        if (r < 2) return std::numeric_limits<std::int64_t>::min();
        if (r < 4) return std::numeric_limits<std::int64_t>::max();
        const auto magnitude = static_cast<std::int64_t>(bits(below(64)));
        return sign() ? -magnitude : magnitude;
    }

    std::uint64_t next() { return rng_(); }
    int below(std::size_t n) { return static_cast<int>(rng_() % n); }

  private:
    static Raw make(bool negative, int exponent, std::uint64_t significand) {
        return {negative, static_cast<std::uint16_t>(exponent), significand};
    }
    static bool isNormal(Raw x) {
        return x.exponent != 0 && x.exponent != Raw::kMaxExponent && (x.significand & kTop);
    }

    bool sign() { return rng_() & 1; }
    std::uint64_t bits(int n) { return n == 0 ? 0 : n >= 64 ? rng_() : rng_() & ((1ULL << n) - 1); }
    int centred() { return kBias - 64 + below(129); }

    // An odd number of exactly k bits, shifted to the top of the significand.
    std::uint64_t oddOfBits(int k) {
        const std::uint64_t odd = bits(k) | 1 | (1ULL << (k - 1));
        return odd << (64 - k);
    }

    // A normalized significand in one of the patterns where rounding is decided.
    std::uint64_t significand() {
        const int r = below(100);
        if (r < 35) return kTop | rng_();
        if (r < 50) return kTop | (rng_() & ~(~0ULL >> below(21)));  // few leading bits
        if (r < 60) return ~bits(below(8));                          // (nearly) all ones
        if (r < 70) return kTop | bits(below(64));                   // a few low bits
        if (r < 80) {                                                // low bits 100..0
            const int d = 1 + below(63);
            return kTop | ((rng_() >> d) << d) | (1ULL << (d - 1));
        }
        if (r < 90) return kTop;
        return kTop | rng_() | bits(below(64));  // runs of ones at the bottom
    }

    // The top bit and one or two more: products of these have few bits set,
    // which puts ties and sticky bits where a denormal result shifts them.
    std::uint64_t sparse() { return kTop | 1ULL << below(64) | (below(2) ? 1ULL << below(64) : 0); }

    // Two NaNs whose significands tie or differ in the quiet bit only.
    std::pair<Raw, Raw> nanPair() {
        const std::uint64_t s = kTop | bits(62) | 1;
        const std::uint64_t quiet = Raw::kQuietBit;
        const Raw a = make(sign(), Raw::kMaxExponent, s | (below(2) ? quiet : 0));
        return {a, make(sign(), Raw::kMaxExponent, below(2) ? a.significand : s | quiet)};
    }

    // Zeros, infinities, NaNs, and the encodings the x87 unit refuses.
    Raw special() {
        switch (below(9)) {
            case 0: return make(sign(), 0, 0);
            case 1: return make(sign(), Raw::kMaxExponent, kTop);
            case 2:
                return make(sign(), Raw::kMaxExponent,
                            kTop | Raw::kQuietBit | bits(below(63)));             // quiet NaN
            case 3: return make(sign(), Raw::kMaxExponent, kTop | bits(62) | 1);  // signalling NaN
            case 4: return make(sign(), 1 + below(kMaxFinite), bits(63));         // unnormal
            case 5:
                return make(sign(), Raw::kMaxExponent,
                            bits(63) & (below(2) ? 0 : ~0ULL));  // pseudo-inf / -NaN
            case 6: return make(sign(), 0, kTop | bits(63));     // pseudo-denormal
            case 7: return make(sign(), 0, bits(below(64)));     // denormal
            default: return make(sign(), kMaxFinite, ~0ULL);     // largest
        }
    }

    std::mt19937_64 rng_;
};
