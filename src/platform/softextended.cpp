// Each operation reads top to bottom: sort the operands into their classes
// (kindOf), settle the special ones (Invalid encodings, NaNs, infinities,
// zeros), then the normal path on unpacked values, which ends in roundAndPack,
// the one place that rounds and packs.
#include "platform/softextended.h"

#include <bit>
#include <cmath>

namespace platform {
namespace {

using X = SoftExtended;
using Kind = ExtendedClass;  // the classes of encodings, platform/extendedbits.h
using B = ExtendedBits;

constexpr std::uint64_t kHalf = 1ULL << 63;  // of the unit in the last place, in a rest word

Kind kindOf(X x) { return classify(x.bits()); }

// A finite nonzero value as significand * 2^(exponent - kBias - 63) with the
// significand's top bit set. Denormals and pseudo-denormals (exponent field 0,
// which counts as 1) get an exponent of 1 or less.
struct Unpacked {
    bool negative;
    int exponent;
    std::uint64_t significand;
};

Unpacked unpack(X x) {
    if (x.exponent() != 0) return {x.negative(), x.exponent(), x.significand()};
    const int shift = std::countl_zero(x.significand());
    return {x.negative(), 1 - shift, x.significand() << shift};
}

X zero(bool negative) { return X::fromBits(negative, 0, 0); }
X infinity(bool negative) { return X::fromBits(negative, B::kMaxExponent, B::kIntegerBit); }
X defaultNaN() { return X::fromBits(true, B::kMaxExponent, B::kIntegerBit | B::kQuietBit); }
X quiet(X nan) {
    return X::fromBits(nan.negative(), nan.exponent(), nan.significand() | B::kQuietBit);
}

// The result of an operation with a NaN operand (and no invalid encoding):
// the NaN with the larger significand (a quiet one has the quiet bit, so it
// comes before a signalling one), on equal significands the positive one.
X propagateNaN(X a, Kind ka, X b, Kind kb) {
    if (kb != Kind::NaN) return quiet(a);
    if (ka != Kind::NaN) return quiet(b);
    if (a.significand() != b.significand()) return quiet(a.significand() > b.significand() ? a : b);
    return quiet(a.negative() ? b : a);
}

// The 128-bit value hi:lo shifted right by n; any 1 bits shifted out are
// kept as the lowest bit ("jammed"), which is all that rounding needs of them.
void shiftRightJam(std::uint64_t& hi, std::uint64_t& lo, int n) {
    if (n <= 0) return;
    if (n < 64) {
        lo = (hi << (64 - n)) | (lo >> n) | ((lo << (64 - n)) != 0);
        hi >>= n;
    } else if (n == 64) {
        lo = hi | (lo != 0);
        hi = 0;
    } else if (n < 128) {
        lo = (hi >> (n - 64)) | (((hi << (128 - n)) | lo) != 0);
        hi = 0;
    } else {
        lo = (hi | lo) != 0;
        hi = 0;
    }
}

// The one place that rounds and packs. The value is
// (significand + rest / 2^64) * 2^(exponent - kBias - 63) with the top bit of
// significand set; rest holds the bits below the last place. Rounds to
// nearest, ties to even, denormalizes below the normal range and gives an
// infinity above it.
X roundAndPack(bool negative, int exponent, std::uint64_t significand, std::uint64_t rest) {
    if (exponent < 1) {
        shiftRightJam(significand, rest, 1 - exponent);
        exponent = 0;
    }
    if (rest > kHalf || (rest == kHalf && (significand & 1))) {
        if (++significand == 0) {  // carry out of 64 bits
            significand = B::kIntegerBit;
            ++exponent;
        } else if (exponent == 0 && significand == B::kIntegerBit) {
            exponent = 1;  // a denormal rounded up to the smallest normal
        }
    }
    if (exponent >= B::kMaxExponent) return infinity(negative);
    return X::fromBits(negative, static_cast<std::uint16_t>(exponent), significand);
}

// |a| + |b| with the sign given; a has the larger or equal exponent.
X addMagnitudes(bool negative, Unpacked a, Unpacked b) {
    std::uint64_t hi = b.significand, rest = 0;
    shiftRightJam(hi, rest, a.exponent - b.exponent);
    std::uint64_t sum = a.significand + hi;
    int exponent = a.exponent;
    if (sum < hi) {  // carry: one place to the right
        rest = (rest >> 1) | (rest & 1) | (sum << 63);
        sum = (sum >> 1) | B::kIntegerBit;
        ++exponent;
    }
    return roundAndPack(negative, exponent, sum, rest);
}

// |a| - |b| with the sign given; |a| > |b|.
X subtractMagnitudes(bool negative, Unpacked a, Unpacked b) {
    std::uint64_t hi = b.significand, lo = 0;
    shiftRightJam(hi, lo, a.exponent - b.exponent);
    const std::uint64_t rest = 0 - lo;
    std::uint64_t difference = a.significand - hi - (lo != 0);
    int exponent = a.exponent;
    // Normalize. A shift of more than one place happens only when the
    // exponents differ by one at most, and then the difference is exact.
    if (difference == 0) {
        difference = rest;
        exponent -= 64;
        const int shift = std::countl_zero(difference);
        return roundAndPack(negative, exponent - shift, difference << shift, 0);
    }
    const int shift = std::countl_zero(difference);
    if (shift == 0) return roundAndPack(negative, exponent, difference, rest);
    return roundAndPack(negative, exponent - shift, (difference << shift) | (rest >> (64 - shift)),
                        rest << shift);
}

bool magnitudeLess(Unpacked a, Unpacked b) {
    return a.exponent != b.exponent ? a.exponent < b.exponent : a.significand < b.significand;
}

// a + b for finite or infinite operands, no NaN or invalid encoding.
X addOrdinary(X a, Kind ka, X b, Kind kb) {
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == kb && a.negative() != b.negative()) return defaultNaN();  // inf - inf
        return ka == Kind::Infinity ? a : b;
    }
    if (kb == Kind::Zero) {
        if (ka == Kind::Zero) return zero(a.negative() && b.negative());
        const Unpacked ua = unpack(a);  // repacked: a pseudo-denormal becomes normal
        return roundAndPack(ua.negative, ua.exponent, ua.significand, 0);
    }
    if (ka == Kind::Zero) return addOrdinary(b, kb, a, ka);

    Unpacked ua = unpack(a), ub = unpack(b);
    if (magnitudeLess(ua, ub)) std::swap(ua, ub);
    if (ua.negative == ub.negative) return addMagnitudes(ua.negative, ua, ub);
    if (ua.exponent == ub.exponent && ua.significand == ub.significand) return zero(false);
    return subtractMagnitudes(ua.negative, ua, ub);
}

struct Product {
    std::uint64_t hi, lo;
};

Product multiply64(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ using U128 = unsigned __int128;
    const U128 p = static_cast<U128>(a) * b;
    return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
    const std::uint64_t aLo = a & 0xFFFFFFFF, aHi = a >> 32, bLo = b & 0xFFFFFFFF, bHi = b >> 32;
    const std::uint64_t ll = aLo * bLo, lh = aLo * bHi, hl = aHi * bLo, hh = aHi * bHi;
    const std::uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFF) + (hl & 0xFFFFFFFF);
    return {hh + (lh >> 32) + (hl >> 32) + (middle >> 32), (middle << 32) | (ll & 0xFFFFFFFF)};
#endif
}

}  // namespace

X operator+(X a, X b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Invalid || kb == Kind::Invalid) return defaultNaN();
    if (ka == Kind::NaN || kb == Kind::NaN) return propagateNaN(a, ka, b, kb);
    return addOrdinary(a, ka, b, kb);
}

X operator-(X a, X b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Invalid || kb == Kind::Invalid) return defaultNaN();
    // NaNs before the sign flip: a NaN subtrahend keeps its sign
    if (ka == Kind::NaN || kb == Kind::NaN) return propagateNaN(a, ka, b, kb);
    return addOrdinary(a, ka, -b, kb);
}

X operator*(X a, X b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Invalid || kb == Kind::Invalid) return defaultNaN();
    if (ka == Kind::NaN || kb == Kind::NaN) return propagateNaN(a, ka, b, kb);
    const bool negative = a.negative() != b.negative();
    if (ka == Kind::Infinity || kb == Kind::Infinity) {
        if (ka == Kind::Zero || kb == Kind::Zero) return defaultNaN();  // 0 * inf
        return infinity(negative);
    }
    if (ka == Kind::Zero || kb == Kind::Zero) return zero(negative);

    const Unpacked ua = unpack(a), ub = unpack(b);
    const Product p = multiply64(ua.significand, ub.significand);  // in [2^126, 2^128)
    const int exponent = ua.exponent + ub.exponent - B::kBias;
    if (p.hi & B::kIntegerBit) return roundAndPack(negative, exponent + 1, p.hi, p.lo);
    return roundAndPack(negative, exponent, (p.hi << 1) | (p.lo >> 63), p.lo << 1);
}

std::partial_ordering operator<=>(X a, X b) {
    const Kind ka = kindOf(a), kb = kindOf(b);
    if (ka == Kind::Invalid || kb == Kind::Invalid || ka == Kind::NaN || kb == Kind::NaN) {
        return std::partial_ordering::unordered;
    }
    using std::partial_ordering;
    if (ka == Kind::Zero && kb == Kind::Zero) return partial_ordering::equivalent;  // +0 == -0
    if (ka == Kind::Zero) return b.negative() ? partial_ordering::greater : partial_ordering::less;
    if (kb == Kind::Zero) return a.negative() ? partial_ordering::less : partial_ordering::greater;
    const Unpacked ua = unpack(a), ub = unpack(b);  // an infinity has the top exponent
    if (ua.negative != ub.negative) {
        return ua.negative ? partial_ordering::less : partial_ordering::greater;
    }
    if (ua.exponent == ub.exponent && ua.significand == ub.significand) {
        return partial_ordering::equivalent;
    }
    const bool less = magnitudeLess(ua, ub) != ua.negative;
    return less ? partial_ordering::less : partial_ordering::greater;
}

std::int64_t roundToInteger(X x) {
    constexpr std::int64_t kIndefinite = std::numeric_limits<std::int64_t>::min();
    const Kind k = kindOf(x);
    if (k == Kind::Zero) return 0;
    if (k != Kind::Finite) return kIndefinite;
    const Unpacked u = unpack(x);
    const int dropped = B::kBias + 63 - u.exponent;  // bits below the units place
    if (dropped <= 0) return kIndefinite;            // |x| >= 2^63
    std::uint64_t magnitude = u.significand, rest = 0;
    shiftRightJam(magnitude, rest, dropped);
    if (rest > kHalf || (rest == kHalf && (magnitude & 1))) ++magnitude;
    if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return kIndefinite;  // rounded to 2^63 (which is INT64_MIN when negative, too)
    }
    const auto m = static_cast<std::int64_t>(magnitude);
    return u.negative ? -m : m;
}

// ---------------------------------------------------------------------------
// long double

X::SoftExtended(long double x) {
    if constexpr (VELTRANO_LONG_DOUBLE_IS_EXTENDED) {  // the same ten bytes
        *this = fromBits(B::ofLongDouble(x));
    } else if (std::isnan(x)) {
        *this = quiet(fromBits(std::signbit(x), B::kMaxExponent, B::kIntegerBit));
    } else if (std::isinf(x)) {
        *this = infinity(std::signbit(x));
    } else if (x == 0) {
        *this = zero(std::signbit(x));
    } else {
        // |x| = m * 2^e with m in [0.5, 1): the top 64 bits of m, then the next
        // 64 as the rest (a quad has 49 more), jammed if anything lies beyond.
        int e;
        const long double scaled = std::ldexp(std::frexp(std::fabs(x), &e), 64);
        const auto significand = static_cast<std::uint64_t>(scaled);
        const long double below = std::ldexp(scaled - static_cast<long double>(significand), 64);
        auto rest = static_cast<std::uint64_t>(below);
        if (below != static_cast<long double>(rest)) rest |= 1;
        *this = roundAndPack(std::signbit(x), e - 1 + B::kBias, significand, rest);
    }
}

X::operator long double() const {
    if constexpr (VELTRANO_LONG_DOUBLE_IS_EXTENDED) {
        return bits().toLongDouble();
    } else {
        const long double sign = negative() ? -1.0L : 1.0L;
        switch (kindOf(*this)) {
            case Kind::Zero: return sign * 0.0L;
            case Kind::Infinity: return sign * std::numeric_limits<long double>::infinity();
            case Kind::Finite: {
                const Unpacked u = unpack(*this);
                const int scale = u.exponent - B::kBias - 63;
                return sign * std::ldexp(static_cast<long double>(u.significand), scale);
            }
            default: return sign * std::numeric_limits<long double>::quiet_NaN();
        }
    }
}

}  // namespace platform
