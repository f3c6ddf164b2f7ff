// Decimal constants: the six-byte real nearest to the exact value of a decimal
// number, as raw fields. Real48::fromDecimal (payroll.h) packs them into its
// six bytes; the conversion lives here, apart from the worker classes, as it
// needs nothing of them.
//
//   Text     [+-] digits [. digits] [(e|E) [+-] digits]: at least one digit
//            before the exponent part and one in it, nothing around.
//   Rounding to the nearest value of 40 significant bits, ties to even,
//            computed exactly with big integers (no floating point).
//   Range    zero when the rounded magnitude lies below 2^-128 (the sign is
//            dropped); EOverflow when it lies above (2 - 2^-39) * 2^126.
//
// Examples (exponent, fraction in hex):
//   "56.43"   -> 86, 61B851EB85: 56.4299999999930150806903839111328125
//   "0.05"    -> 7C, 4CCCCCCCCD: 0.05000000000001136868377216160297393798828125
//   1 + 2^-40       a tie between 1 and 1 + 2^-39: to even, 1
//   1 + 3 * 2^-40   a tie too: to even, 1 + 2^-38
//   1.5 + 2^-40     a tie: to even, 1.5
//   (2 - 2^-40) * 2^126  rounds up to 2^127: EOverflow
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/exceptions.h"

// value = (-1)^negative * (1 + fraction / 2^39) * 2^(exponent - 129); an
// exponent of 0 is zero.
struct SixByteFields {
    static constexpr int kBias = 129;
    static constexpr int kFractionBits = 39;  // excludes the hidden bit
    static constexpr int kMaxExponent = 255;

    bool negative = false;
    int exponent = 0;  // biased
    std::uint64_t fraction = 0;
};

// Throws std::invalid_argument for text that is not a decimal number and
// EOverflow above the range. Zero is all fields 0. A constant expression for
// constant text (the decimal literals of core/payroll.h), where those errors
// stop the compilation.
constexpr SixByteFields sixByteFromDecimal(std::string_view text);

// Reads the text into its significant digits and a power of ten, then divides
// exactly: num / den scaled by a power of two so that the quotient has 40 or
// 41 bits, the remainder deciding the rounding.
namespace decimal_detail {

// Non-negative big integer, little-endian 32-bit limbs; just what exact
// decimal-to-binary rounding needs.
class BigUnsigned {
  public:
    explicit constexpr BigUnsigned(std::uint32_t v = 0) {
        if (v) limbs_.push_back(v);
    }

    constexpr void mulAdd(std::uint32_t m, std::uint32_t a) {
        std::uint64_t carry = a;
        for (auto& limb : limbs_) {
            carry += static_cast<std::uint64_t>(limb) * m;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    constexpr void shiftLeft(int bits) {
        if (limbs_.empty() || bits == 0) return;
        limbs_.insert(limbs_.begin(), static_cast<std::size_t>(bits / 32), 0);
        if (const int r = bits % 32) {
            std::uint32_t carry = 0;
            for (auto& limb : limbs_) {
                const std::uint32_t next = limb >> (32 - r);
                limb = (limb << r) | carry;
                carry = next;
            }
            if (carry) limbs_.push_back(carry);
        }
    }
    constexpr bool isZero() const { return limbs_.empty(); }
    constexpr int bitLength() const {
        if (limbs_.empty()) return 0;
        return static_cast<int>(32 * limbs_.size()) - std::countl_zero(limbs_.back());
    }
    constexpr friend int compare(const BigUnsigned& a, const BigUnsigned& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }
    constexpr void subtract(const BigUnsigned& b) {  // requires *this >= b
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::int64_t d = static_cast<std::int64_t>(limbs_[i]) - borrow -
                             (i < b.limbs_.size() ? b.limbs_[i] : 0);
            borrow = d < 0;
            limbs_[i] = static_cast<std::uint32_t>(d + (borrow << 32));
        }
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

  private:
    std::vector<std::uint32_t> limbs_;
};

constexpr void multiplyByPowerOfTen(BigUnsigned& x, long n) {
    for (; n > 0; n -= 9) {
        std::uint32_t m = 1;
        for (long j = 0; j < std::min(n, 9L); ++j) m *= 10;
        x.mulAdd(m, 0);
    }
}

// floor(num / den) for a quotient below 2^bits; num keeps the remainder.
constexpr std::uint64_t divideSmallQuotient(BigUnsigned& num, const BigUnsigned& den, int bits) {
    std::uint64_t q = 0;
    for (int bit = bits - 1; bit >= 0; --bit) {
        BigUnsigned shifted = den;
        shifted.shiftLeft(bit);
        if (compare(num, shifted) >= 0) {
            num.subtract(shifted);
            q |= 1ULL << bit;
        }
    }
    return q;
}

}  // namespace decimal_detail

constexpr SixByteFields sixByteFromDecimal(std::string_view text) {
    using namespace decimal_detail;
    using F = SixByteFields;
    const auto fail = [&] {
        throw std::invalid_argument("not a decimal number: \"" + std::string(text) + "\"");
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::vector<char> digits;  // significant digits, leading zeros dropped
    int pointShift = 0;        // value = digits * 10^(exponent10 - pointShift)
    bool anyDigit = false, seenPoint = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!(digits.empty() && c == '0')) digits.push_back(c);
            if (seenPoint) ++pointShift;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit) fail();
    long exponent10 = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) expNegative = text[i++] == '-';
        if (i == text.size()) fail();
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            exponent10 = std::min(exponent10 * 10 + (text[i] - '0'), 100'000'000L);
        }
        if (expNegative) exponent10 = -exponent10;
    }
    if (i != text.size()) fail();
    if (digits.empty()) return {};

    const long p = exponent10 - pointShift;
    const long magnitude10 = static_cast<long>(digits.size()) + p;  // value < 10^magnitude10
    if (magnitude10 > 39) throw platform::EOverflow();              // >= 10^39
    if (magnitude10 < -39) return {};                               // < 10^-40

    BigUnsigned num;
    for (char c : digits) num.mulAdd(10, static_cast<std::uint32_t>(c - '0'));
    BigUnsigned den(1);
    multiplyByPowerOfTen(p >= 0 ? num : den, p >= 0 ? p : -p);

    // Scale by 2^-q so that the quotient num / den has 40 or 41 bits.
    constexpr int kBits = F::kFractionBits + 1;
    int q = num.bitLength() - den.bitLength() - kBits;
    if (q < 0) {
        num.shiftLeft(-q);
    } else {
        den.shiftLeft(q);
    }
    std::uint64_t m = divideSmallQuotient(num, den, kBits + 1);  // num keeps the rest
    bool roundUp;
    if (m >> kBits) {  // 41 bits: the lowest is the first dropped one
        const bool half = m & 1, beyondHalf = !num.isZero();
        m >>= 1;
        ++q;
        roundUp = half && (beyondHalf || (m & 1));
    } else {
        BigUnsigned twiceRest = num;
        twiceRest.shiftLeft(1);
        const int c = compare(twiceRest, den);
        roundUp = c > 0 || (c == 0 && (m & 1));
    }
    if (roundUp && (++m >> kBits)) {  // to nearest, ties to even; may carry
        m >>= 1;
        ++q;
    }
    const int e = q + F::kFractionBits + F::kBias;
    if (e > F::kMaxExponent) throw platform::EOverflow();
    if (e <= 0) return {};
    return {negative, e, m & ((1ULL << F::kFractionBits) - 1)};
}
