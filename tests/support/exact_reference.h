// Exact references for the numeric core, computed with GMP integers straight
// from the definitions. Nothing here includes or calls the core: inputs are
// read from their raw bytes (the ten bytes of an extended value, the six of a
// Real48), every value is held exactly as m * 2^e, and each rounding is one
// function that says its rule.
#pragma once

#include <gmpxx.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>

namespace reference {

// ---------------------------------------------------------------------------
// The 80-bit extended encoding. Ten bytes, little-endian: bytes 0-7 the 64-bit
// significand (bit 63 the explicit integer bit), bytes 8-9 the 15-bit
// exponent biased by 16383 with the sign in the top bit.

struct Encoding {
    bool negative = false;
    unsigned exponent = 0;
    std::uint64_t significand = 0;
    bool operator==(const Encoding&) const = default;
};

inline Encoding decode(const unsigned char* tenBytes) {
    Encoding x;
    for (int i = 7; i >= 0; --i) x.significand = (x.significand << 8) | tenBytes[i];
    const unsigned signAndExponent = tenBytes[8] | (unsigned{tenBytes[9]} << 8);
    x.negative = (signAndExponent >> 15) != 0;
    x.exponent = signAndExponent & 0x7FFF;
    return x;
}

inline std::array<unsigned char, 10> encode(const Encoding& x) {
    std::array<unsigned char, 10> raw{};
    for (std::size_t i = 0; i < 8; ++i)
        raw[i] = static_cast<unsigned char>(x.significand >> (8 * i));
    raw[8] = static_cast<unsigned char>(x.exponent);
    raw[9] = static_cast<unsigned char>((x.exponent >> 8) | (x.negative ? 0x80 : 0));
    return raw;
}

// Every kind of encoding. With exponent 0 the integer bit should be clear
// (denormal); with it set the encoding is a pseudo-denormal, worth the same
// as with exponent 1. With another exponent below 0x7FFF it should be set;
// clear, the encoding is an unnormal (with significand 0 a pseudo-zero),
// which the x87 refuses as an operand, as it does pseudo-infinities and
// pseudo-NaNs (exponent 0x7FFF, integer bit clear).
enum class Class {
    Zero,
    Normal,
    Denormal,
    PseudoDenormal,
    Infinity,
    QuietNaN,
    SignallingNaN,
    PseudoInfinity,
    PseudoNaN,
    Unnormal,
};

inline Class classify(const Encoding& x) {
    constexpr std::uint64_t integerBit = 1ULL << 63, quietBit = 1ULL << 62;
    const bool integer = (x.significand & integerBit) != 0;
    const std::uint64_t fraction = x.significand & ~integerBit;
    if (x.exponent == 0) {
        if (x.significand == 0) return Class::Zero;
        return integer ? Class::PseudoDenormal : Class::Denormal;
    }
    if (x.exponent == 0x7FFF) {
        if (!integer) return fraction == 0 ? Class::PseudoInfinity : Class::PseudoNaN;
        if (fraction == 0) return Class::Infinity;
        return (fraction & quietBit) ? Class::QuietNaN : Class::SignallingNaN;
    }
    return integer ? Class::Normal : Class::Unnormal;
}

inline const char* name(Class c) {
    switch (c) {
        case Class::Zero: return "zero";
        case Class::Normal: return "normal";
        case Class::Denormal: return "denormal";
        case Class::PseudoDenormal: return "pseudo-denormal";
        case Class::Infinity: return "infinity";
        case Class::QuietNaN: return "quiet NaN";
        case Class::SignallingNaN: return "signalling NaN";
        case Class::PseudoInfinity: return "pseudo-infinity";
        case Class::PseudoNaN: return "pseudo-NaN";
        case Class::Unnormal: return "unnormal";
    }
    return "?";
}

// Narrowing and the pay text raise the overflow failure for these: they are
// no numbers, or the x87 refuses them. Every other class counts by its value.
inline bool raisesOverflow(Class c) {
    return c != Class::Zero && c != Class::Normal && c != Class::Denormal &&
           c != Class::PseudoDenormal;
}

// ---------------------------------------------------------------------------
// Exact binary values: m * 2^e, m signed.

struct Dyadic {
    mpz_class m;
    long e = 0;
};

// 2^k and 10^k for k >= 0.
inline mpz_class pow2(long k) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 2, static_cast<unsigned long>(k));
    return p;
}

inline mpz_class pow10(long k) {
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(k));
    return p;
}

inline long bitLength(const mpz_class& m) {
    return m == 0 ? 0 : static_cast<long>(mpz_sizeinbase(m.get_mpz_t(), 2));
}

inline int sign(const Dyadic& v) { return sgn(v.m); }
inline Dyadic negate(Dyadic v) {
    v.m = -v.m;
    return v;
}
inline Dyadic magnitude(Dyadic v) {
    v.m = abs(v.m);
    return v;
}

// Both significands over the smaller exponent.
inline void align(const Dyadic& a, const Dyadic& b, mpz_class& ma, mpz_class& mb, long& e) {
    e = a.e < b.e ? a.e : b.e;
    ma = a.m << static_cast<mp_bitcnt_t>(a.e - e);
    mb = b.m << static_cast<mp_bitcnt_t>(b.e - e);
}

inline int compare(const Dyadic& a, const Dyadic& b) {
    mpz_class ma, mb;
    long e;
    align(a, b, ma, mb, e);
    return cmp(ma, mb) < 0 ? -1 : cmp(ma, mb) > 0 ? 1 : 0;
}

inline Dyadic add(const Dyadic& a, const Dyadic& b) {
    Dyadic r;
    mpz_class ma, mb;
    align(a, b, ma, mb, r.e);
    r.m = ma + mb;
    return r;
}

inline Dyadic subtract(const Dyadic& a, const Dyadic& b) { return add(a, negate(b)); }
inline Dyadic multiply(const Dyadic& a, const Dyadic& b) { return Dyadic{a.m * b.m, a.e + b.e}; }

// floor(log2 |v|) for v != 0.
inline long floorLog2(const Dyadic& v) { return bitLength(v.m) - 1 + v.e; }

// |v| * 10^k as a fraction of integers {numerator, denominator}.
inline std::array<mpz_class, 2> scaledByPowerOfTen(const Dyadic& v, long k) {
    mpz_class num = abs(v.m), den = 1;
    if (v.e >= 0)
        num <<= static_cast<mp_bitcnt_t>(v.e);
    else
        den <<= static_cast<mp_bitcnt_t>(-v.e);
    if (k >= 0) {
        num *= pow10(k);
    } else {
        den *= pow10(-k);
    }
    return {num, den};
}

// |v| compared with 10^k.
inline int compareWithPowerOfTen(const Dyadic& v, long k) {
    const auto [left, right] = scaledByPowerOfTen(v, -k);
    return cmp(left, right) < 0 ? -1 : cmp(left, right) > 0 ? 1 : 0;
}

// floor(log10 |v|) for v != 0.
inline long floorLog10(const Dyadic& v) {
    long k = static_cast<long>(static_cast<double>(floorLog2(v)) * 0.30102999566398120);
    while (compareWithPowerOfTen(v, k) < 0) --k;
    while (compareWithPowerOfTen(v, k + 1) >= 0) ++k;
    return k;
}

// Whole multiples of the unit 2^unitExponent, to nearest; what a remainder
// of exactly half a unit does is the tie rule.
enum class Tie { ToEven, AwayFromZero };

inline Dyadic roundToUnit(const Dyadic& v, long unitExponent, Tie tie) {
    if (v.e >= unitExponent) return v;  // a whole multiple already
    const auto shift = static_cast<mp_bitcnt_t>(unitExponent - v.e);
    const mpz_class a = abs(v.m);
    mpz_class q = a >> shift;
    const mpz_class rest = a - (q << shift);
    const mpz_class half = mpz_class(1) << (shift - 1);
    const int c = cmp(rest, half);
    if (c > 0 || (c == 0 && (tie == Tie::AwayFromZero || mpz_odd_p(q.get_mpz_t())))) ++q;
    return Dyadic{v.m < 0 ? mpz_class(-q) : q, unitExponent};
}

// v to the nearest number of `bits` significant bits.
inline Dyadic roundToBits(const Dyadic& v, long bits, Tie tie) {
    if (v.m == 0) return v;
    return roundToUnit(v, floorLog2(v) - (bits - 1), tie);
}

// One operation of the extended format: the exact result rounded to a 64-bit
// significand, ties to even (all operands here stay far inside its exponent
// range, so the range never cuts in).
inline Dyadic extended(const Dyadic& v) { return roundToBits(v, 64, Tie::ToEven); }

// The value of an encoding of a class that counts by its value.
inline Dyadic value(const Encoding& x) {
    const long exponent =
        x.exponent == 0 ? 1 : static_cast<long>(x.exponent);  // denormals: as exponent 1
    mpz_class m;
    mpz_import(m.get_mpz_t(), 1, -1, sizeof x.significand, 0, 0, &x.significand);
    return Dyadic{x.negative ? mpz_class(-m) : m, exponent - 16383 - 63};
}

// The canonical (normal) encoding of v, which must fit in 64 significant bits
// and the normal exponent range; zero is +0.
inline Encoding encodingOf(const Dyadic& v) {
    Encoding x;
    if (v.m == 0) return x;
    const long top = floorLog2(v);
    mpz_class m = abs(v.m);
    const long shift = 64 - bitLength(m);
    if (shift >= 0)
        m <<= static_cast<mp_bitcnt_t>(shift);
    else
        m >>= static_cast<mp_bitcnt_t>(-shift);
    x.negative = v.m < 0;
    x.exponent = static_cast<unsigned>(top + 16383);
    mpz_export(&x.significand, nullptr, -1, sizeof x.significand, 0, 0, m.get_mpz_t());
    return x;
}

// ---------------------------------------------------------------------------
// Real48. Six bytes: byte 0 the exponent biased by 129 (0 means zero), bytes
// 1-4 fraction bits 0-31, byte 5 fraction bits 32-38 and the sign in bit 7;
// value (-1)^sign * (1 + fraction / 2^39) * 2^(e - 129).

using Bytes = std::array<std::uint8_t, 6>;

inline Dyadic real48Value(const Bytes& b) {
    if (b[0] == 0) return Dyadic{0, 0};
    std::uint64_t fraction = b[5] & 0x7F;
    for (int i = 4; i >= 1; --i) fraction = (fraction << 8) | b[static_cast<std::size_t>(i)];
    mpz_class m = pow2(39) + mpz_class(static_cast<unsigned long>(fraction));
    if (b[5] & 0x80) m = -m;
    return Dyadic{m, long{b[0]} - 129 - 39};
}

// Widening: the extended encoding of the Real48's value.
inline Encoding widen(const Bytes& b) { return encodingOf(real48Value(b)); }

// Narrowing by value: below 2^-128 zero (all bytes 0, the sign dropped); else
// the nearest 40-bit significand, half a unit rounding away from zero (the
// rule of adding the first dropped bit); above (2 - 2^-39) * 2^126 after
// rounding, nullopt for the overflow failure.
inline std::optional<Bytes> narrow(const Dyadic& v) {
    Bytes bytes{};
    if (v.m == 0 || floorLog2(v) < -128) return bytes;
    const Dyadic r = roundToBits(v, 40, Tie::AwayFromZero);
    const long top = floorLog2(r);
    if (top > 126) return std::nullopt;
    // 40-bit significand m * 2^(top - 39); the fraction drops its leading 1.
    mpz_class m = abs(r.m);
    const long shift = r.e - (top - 39);
    if (shift > 0)
        m <<= static_cast<mp_bitcnt_t>(shift);
    else
        m >>= static_cast<mp_bitcnt_t>(-shift);
    const std::uint64_t fraction = mpz_class(m - pow2(39)).get_ui();
    bytes[0] = static_cast<std::uint8_t>(top + 129);
    for (std::size_t i = 1; i <= 5; ++i)
        bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    if (r.m < 0) bytes[5] |= 0x80;
    return bytes;
}

inline std::optional<Bytes> narrow(const Encoding& x) {
    if (raisesOverflow(classify(x))) return std::nullopt;
    return narrow(value(x));
}

// From decimal text: [+-] digits [. digits] [(e|E) [+-] digits], with at least
// one digit before the exponent part and one in it; the Real48 nearest to the
// exact value, ties to even; zero when that lies below 2^-128, overflow when
// above the range.
struct FromDecimal {
    enum { Value, Overflow, NotANumber } outcome = NotANumber;
    Bytes bytes{};
};

inline FromDecimal fromDecimal(const std::string& text) {
    FromDecimal result;
    std::size_t i = 0;
    const auto isDigit = [&](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    std::string digits;
    long fractionDigits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (isDigit(i)) {
            digits += text[i];
            fractionDigits += point;
        } else if (text[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return result;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negativeExponent = text[i++] == '-';
        if (!isDigit(i)) return result;
        // Beyond a million the value is far outside the range whatever the digits.
        for (; isDigit(i); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1'000'000L);
        if (negativeExponent) exponent = -exponent;
    }
    if (i != text.size()) return result;

    result.outcome = FromDecimal::Value;
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    if (firstNonZero == std::string::npos) return result;  // zero
    const mpz_class mantissa(digits.substr(firstNonZero));
    const long p = exponent - fractionDigits;  // value = mantissa * 10^p
    const long magnitude10 =
        static_cast<long>(mantissa.get_str().size()) + p;  // 10^(m-1) <= value < 10^m
    if (magnitude10 > 40) {
        result.outcome = FromDecimal::Overflow;
        return result;
    }
    if (magnitude10 < -40) return result;
    mpz_class num = mantissa, den = 1;
    if (p >= 0)
        num *= pow10(p);
    else
        den = pow10(-p);
    // j = floor(log2(num / den)), then the 40-bit quotient at unit 2^(j - 39).
    long j = bitLength(num) - bitLength(den);
    const auto atLeastPow2 = [&](long k) {  // num / den >= 2^k
        return k >= 0 ? num >= den * pow2(k) : num * pow2(-k) >= den;
    };
    while (!atLeastPow2(j)) --j;
    while (atLeastPow2(j + 1)) ++j;
    const long shift = 39 - j;  // quotient = num * 2^shift / den
    mpz_class scaledNum = num, scaledDen = den;
    if (shift >= 0)
        scaledNum <<= static_cast<mp_bitcnt_t>(shift);
    else
        scaledDen <<= static_cast<mp_bitcnt_t>(-shift);
    mpz_class q, rest;
    mpz_fdiv_qr(q.get_mpz_t(), rest.get_mpz_t(), scaledNum.get_mpz_t(), scaledDen.get_mpz_t());
    const int c = cmp(mpz_class(rest * 2), scaledDen);
    if (c > 0 || (c == 0 && mpz_odd_p(q.get_mpz_t()))) ++q;
    if (q == pow2(40)) {
        q >>= 1;
        ++j;
    }
    if (j > 126) {
        result.outcome = FromDecimal::Overflow;
        return result;
    }
    if (j < -128) return result;
    const std::uint64_t fraction = mpz_class(q - pow2(39)).get_ui();
    result.bytes[0] = static_cast<std::uint8_t>(j + 129);
    for (std::size_t k = 1; k <= 5; ++k)
        result.bytes[k] = static_cast<std::uint8_t>(fraction >> (8 * (k - 1)));
    if (negative) result.bytes[5] |= 0x80;
    return result;
}

// ---------------------------------------------------------------------------
// The pay text (general format, 15 significant digits):
//   |x| * P rounded to the extended format, then to an integer N of 18 digits
//   (both ties to even), where P is the extended value nearest to 10^(17-E10)
//   and E10 = floor(log10 |x|), one more when N reached 10^18; N cut to 15
//   digits half up, trailing zeros dropped; fixed form for -3 <= E <= 15
//   (E the digits before the point), else d[.ddd]E[-]x; "-" for negatives;
//   zero "0".

// The extended value nearest to 10^p (ties to even), for |p| in the format's range.
inline const Dyadic& extendedPowerOfTen(long p) {
    static std::map<long, Dyadic> cache;
    auto it = cache.find(p);
    if (it != cache.end()) return it->second;
    Dyadic r;
    if (p >= 0) {
        r = extended(Dyadic{pow10(p), 0});
    } else {
        // 2^s / 10^-p with s chosen so that the quotient has 65 or more bits;
        // 10^-p has the factor 5, so the quotient is never exactly a tie and
        // its remainder only decides between below and above half.
        const mpz_class d = pow10(-p);
        const long s = bitLength(d) + 66;
        mpz_class q, rest;
        mpz_fdiv_qr(q.get_mpz_t(), rest.get_mpz_t(), pow2(s).get_mpz_t(), d.get_mpz_t());
        // q + rest/d with rest > 0: as a dyadic, q * 2 + 1 over one more bit
        // stands for "strictly between q and q + 1", which rounds the same.
        r = extended(Dyadic{q * 2 + 1, -s - 1});
    }
    return cache.emplace(p, r).first->second;
}

// How a pay text came about, for tests that show which paths they reached.
struct PayTextSteps {
    mpz_class n;                 // the 18-digit integer
    bool nReachedTen18 = false;  // the first scaling rounded up to 10^18
    bool carried = false;        // the 15-digit cut carried into the next power of ten
    bool scientific = false;
};

// Text from the 18-digit integer n (10^17 <= n < 10^18) and E10.
inline std::string formatDigits(const mpz_class& n, long e10, bool negative,
                                const std::string& separator, PayTextSteps* steps = nullptr) {
    mpz_class d = n / 1000;
    if (n % 1000 >= 500) ++d;  // half up on the 16th digit
    long point = e10 + 1;      // digits before the point
    if (d == pow10(15)) {      // 999...95 carried into the next power of ten
        d = pow10(14);
        ++point;
        if (steps) steps->carried = true;
    }
    if (steps) steps->scientific = point < -3 || point > 15;
    std::string digits = d.get_str();
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string text = negative ? "-" : "";
    if (point >= -3 && point <= 15) {
        if (point <= 0) {
            text += "0" + separator + std::string(static_cast<std::size_t>(-point), '0') + digits;
        } else if (digits.size() <= static_cast<std::size_t>(point)) {
            text += digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
        } else {
            text += digits.substr(0, static_cast<std::size_t>(point)) + separator +
                    digits.substr(static_cast<std::size_t>(point));
        }
    } else {
        text += digits.substr(0, 1);
        if (digits.size() > 1) text += separator + digits.substr(1);
        text += 'E';
        text += std::to_string(point - 1);
    }
    return text;
}

// |v| * 10^p rounded as the conversion rounds: P nearest to 10^p, the
// product to 64 bits, then to an integer.
inline mpz_class scaledInteger(const Dyadic& a, long p) {
    const Dyadic n = roundToUnit(extended(multiply(a, extendedPowerOfTen(p))), 0, Tie::ToEven);
    return n.m << static_cast<mp_bitcnt_t>(n.e);
}

// The magnitudes for which the conversion is defined by one multiplication
// with a tabled power of ten: 10^-47 <= |x| < 10^81.
inline bool payTextIsExact(const Encoding& x) {
    const Class c = classify(x);
    if (raisesOverflow(c) || c == Class::Zero) return true;
    const long e10 = floorLog10(value(x));
    return e10 >= -47 && e10 <= 80;
}

// The pay text by the definition above; nullopt for the overflow failure.
// Meaningful where payTextIsExact.
inline std::optional<std::string> payText(const Encoding& x, const std::string& separator,
                                          PayTextSteps* steps = nullptr) {
    const Class c = classify(x);
    if (raisesOverflow(c)) return std::nullopt;
    if (c == Class::Zero) return "0";
    const Dyadic a = magnitude(value(x));
    long e10 = floorLog10(a);
    mpz_class n = scaledInteger(a, 17 - e10);
    if (n >= pow10(18)) {
        n = scaledInteger(a, 17 - ++e10);
        if (steps) steps->nReachedTen18 = true;
    }
    if (n < pow10(17) || n >= pow10(18)) return "reference: no 18-digit scaling";
    if (steps) steps->n = n;
    return formatDigits(n, e10, x.negative, separator, steps);
}

// Outside payTextIsExact the conversion scales in several steps and its N may
// be off from the exactly rounded |x| * 10^(17-E10) by a few units: each step
// of 10^+-64 and each rounding is off by at most 2^-65 relative, about 160 of
// them at the ends of the format (under 5 units of N; kMultiStepSlack leaves
// room). The two texts that N +- slack give bound what it may show (they are
// equal, or one 15-digit step apart).
inline constexpr long kMultiStepSlack = 8;

inline std::array<std::string, 2> payTextBounds(const Encoding& x, const std::string& separator,
                                                long slack) {
    const Dyadic a = magnitude(value(x));
    const long e10 = floorLog10(a);
    const long p = 17 - e10;
    const auto [num, den] = scaledByPowerOfTen(a, p);
    mpz_class n;
    mpz_fdiv_q(n.get_mpz_t(), num.get_mpz_t(), den.get_mpz_t());  // 10^17 <= n < 10^18
    std::array<std::string, 2> bounds;
    for (int i = 0; i < 2; ++i) {
        mpz_class m = n + (i == 0 ? -slack : slack + 1);
        long e = e10;
        if (m < pow10(17)) {  // below 18 digits: the next lower power scales it
            m *= 10;
            --e;
        }
        if (m >= pow10(18)) {
            m /= 10;
            ++e;
        }
        bounds[static_cast<std::size_t>(i)] = formatDigits(m, e, x.negative, separator);
    }
    return bounds;
}

}  // namespace reference
