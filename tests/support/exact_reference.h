// Exact references for the numeric core, computed with GMP's integers and
// rationals straight from the definitions, sharing no code with the core.
#pragma once

#include <gmpxx.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/extended.h"

namespace reference {

// The exact value of an ordinary extended number (normal or denormal).
inline mpq_class exactValue(platform::Extended x) {
    const auto b = platform::ExtendedBits::of(x);
    mpz_class s;
    mpz_import(s.get_mpz_t(), 1, 1, sizeof b.significand, 0, 0, &b.significand);
    const long scale = (b.exponent == 0 ? 1 : b.exponent) - 16383L - 63;
    mpq_class v(s);
    if (scale >= 0) {
        mpz_class p;
        mpz_mul_2exp(p.get_mpz_t(), mpz_class(1).get_mpz_t(), static_cast<unsigned long>(scale));
        v *= p;
    } else {
        mpz_class p;
        mpz_mul_2exp(p.get_mpz_t(), mpz_class(1).get_mpz_t(), static_cast<unsigned long>(-scale));
        v /= p;
    }
    v.canonicalize();
    return b.negative ? mpq_class(-v) : v;
}

inline mpq_class powerOfTwo(long k) {
    mpz_class p;
    mpz_mul_2exp(p.get_mpz_t(), mpz_class(1).get_mpz_t(), static_cast<unsigned long>(k < 0 ? -k : k));
    return k < 0 ? mpq_class(mpz_class(1), p) : mpq_class(p);
}

// floor(log2 v) for v > 0.
inline long floorLog2(const mpq_class& v) {
    long j = static_cast<long>(mpz_sizeinbase(v.get_num_mpz_t(), 2)) -
             static_cast<long>(mpz_sizeinbase(v.get_den_mpz_t(), 2));
    while (v < powerOfTwo(j)) --j;
    while (v >= powerOfTwo(j + 1)) ++j;
    return j;
}

inline mpz_class floorOf(const mpq_class& v) {
    mpz_class q;
    mpz_fdiv_q(q.get_mpz_t(), v.get_num_mpz_t(), v.get_den_mpz_t());
    return q;
}

// The six-byte real nearest to x by the narrowing rule: 40 significant bits,
// a remainder of half a unit or more rounds away from zero, below 2^-128
// zero. nullopt means overflow.
inline std::optional<std::array<std::uint8_t, 6>> narrow(platform::Extended x) {
    const mpq_class v = exactValue(x);
    const bool negative = v < 0;
    const mpq_class a = negative ? mpq_class(-v) : v;
    std::array<std::uint8_t, 6> bytes{};
    if (a == 0) return bytes;
    long j = floorLog2(a);
    if (j < -128) return bytes;
    const mpq_class unit = powerOfTwo(j - 39);
    mpz_class m = floorOf(a / unit);
    if ((a - m * unit) * 2 >= unit) ++m;
    if (m == mpz_class(1) << 40) {
        m >>= 1;
        ++j;
    }
    if (j > 126) return std::nullopt;
    const mpz_class fraction = m - (mpz_class(1) << 39);
    const std::uint64_t f = fraction.get_ui();  // below 2^39: fits
    bytes[0] = static_cast<std::uint8_t>(j + 129);
    for (int i = 0; i < 5; ++i) bytes[static_cast<std::size_t>(i) + 1] = static_cast<std::uint8_t>(f >> (8 * i));
    bytes[5] = static_cast<std::uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return bytes;
}

// v (> 0) rounded to a 64-bit significand, to nearest with ties to even.
inline mpq_class roundTo64Bits(const mpq_class& v) {
    const mpq_class unit = powerOfTwo(floorLog2(v) - 63);
    const mpq_class scaled = v / unit;
    mpz_class m = floorOf(scaled);
    const mpq_class rest = scaled - m;
    if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && mpz_odd_p(m.get_mpz_t()))) ++m;
    return m * unit;
}

// v rounded to an integer, ties to even.
inline mpz_class roundToInteger(const mpq_class& v) {
    mpz_class m = floorOf(v);
    const mpq_class rest = v - m;
    if (rest > mpq_class(1, 2) || (rest == mpq_class(1, 2) && mpz_odd_p(m.get_mpz_t()))) ++m;
    return m;
}

inline mpq_class powerOfTen(long p) {
    mpz_class t;
    mpz_ui_pow_ui(t.get_mpz_t(), 10, static_cast<unsigned long>(p < 0 ? -p : p));
    return p < 0 ? mpq_class(mpz_class(1), t) : mpq_class(t);
}

// The pay text by its definition: |x| times the extended value nearest to
// 10^p, rounded to 64 bits, then to an integer of 18 digits; cut to 15 digits
// half up; fixed form for -3 <= E <= 15, else scientific. Valid where one
// multiplication scales (magnitudes 10^-47 .. 10^82).
inline std::string payText(platform::Extended x, const std::string& separator) {
    const mpq_class v = exactValue(x);
    if (v == 0) return "0";
    const mpq_class a = v < 0 ? mpq_class(-v) : v;

    long e10 = 0;  // floor(log10 a)
    while (a >= powerOfTen(e10 + 1)) ++e10;
    while (a < powerOfTen(e10)) --e10;
    const mpz_class low = floorOf(powerOfTen(17)), high = floorOf(powerOfTen(18));
    mpz_class n = roundToInteger(roundTo64Bits(a * roundTo64Bits(powerOfTen(17 - e10))));
    if (n >= high) {  // rounded up to 10^18: one power less
        ++e10;
        n = roundToInteger(roundTo64Bits(a * roundTo64Bits(powerOfTen(17 - e10))));
    }
    if (n < low) return "reference: no 18-digit scaling";

    mpz_class d = n / 1000;
    if (n % 1000 >= 500) ++d;
    long pointPos = e10 + 1;
    if (d == floorOf(powerOfTen(15))) {
        d /= 10;
        ++pointPos;
    }
    std::string digits = d.get_str();
    digits.erase(digits.find_last_not_of('0') + 1);

    std::string body;
    if (pointPos >= -3 && pointPos <= 15) {
        if (pointPos <= 0) {
            body = "0" + separator + std::string(static_cast<std::size_t>(-pointPos), '0') + digits;
        } else {
            const auto whole = static_cast<std::size_t>(pointPos);
            if (digits.size() <= whole) {
                body = digits + std::string(whole - digits.size(), '0');
            } else {
                body = digits.substr(0, whole) + separator + digits.substr(whole);
            }
        }
    } else {
        body = digits.substr(0, 1) + (digits.size() > 1 ? separator + digits.substr(1) : "") + "E" +
               std::to_string(pointPos - 1);
    }
    return (v < 0 ? "-" : "") + body;
}

}  // namespace reference
