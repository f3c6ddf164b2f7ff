#include "payroll.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "platform/exceptions.h"

using platform::ExtendedBits;

namespace {

// Extended bias minus Real48 bias: a Real48 exponent e is extended exponent e + 16254.
constexpr int kExponentOffset = ExtendedBits::kBias - Real48::kBias;
// The 40 kept significand bits (with the hidden bit) sit in bits 63..24 of the
// extended significand.
constexpr int kDroppedBits = 64 - (Real48::kFractionBits + 1);
constexpr std::uint64_t kFractionMask = (1ULL << Real48::kFractionBits) - 1;

Real48 pack(bool negative, int e, std::uint64_t fraction) {
    Real48::Bytes b{};
    b[0] = static_cast<std::uint8_t>(e);
    for (int i = 1; i <= 4; ++i) {
        b[i] = static_cast<std::uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
    b[5] = static_cast<std::uint8_t>((fraction & 0x7F) | (negative ? 0x80 : 0));
    return Real48::fromBytes(b);
}

// Non-negative big integer, little-endian 32-bit limbs; just what exact
// decimal-to-binary rounding needs.
class BigUnsigned {
  public:
    explicit BigUnsigned(std::uint32_t v = 0) { if (v) limbs_.push_back(v); }

    void mulAdd(std::uint32_t m, std::uint32_t a) {
        std::uint64_t carry = a;
        for (auto& limb : limbs_) {
            carry += static_cast<std::uint64_t>(limb) * m;
            limb = static_cast<std::uint32_t>(carry);
            carry >>= 32;
        }
        if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }
    void shiftLeft(int bits) {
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
    bool isZero() const { return limbs_.empty(); }
    int bitLength() const {
        if (limbs_.empty()) return 0;
        return static_cast<int>(32 * limbs_.size()) - __builtin_clz(limbs_.back());
    }
    friend int compare(const BigUnsigned& a, const BigUnsigned& b) {
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;) {
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        }
        return 0;
    }
    void subtract(const BigUnsigned& b) {  // requires *this >= b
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

void multiplyByPowerOfTen(BigUnsigned& x, long n) {
    for (; n > 0; n -= 9) {
        std::uint32_t m = 1;
        for (long j = 0; j < std::min(n, 9L); ++j) m *= 10;
        x.mulAdd(m, 0);
    }
}

// floor(num / den) for a quotient below 2^bits; num keeps the remainder.
std::uint64_t divideSmallQuotient(BigUnsigned& num, const BigUnsigned& den, int bits) {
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

std::string cutToCharacters(std::string name, std::size_t maxCharacters) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80;
        if (!continuation && ++characters > maxCharacters) {
            name.resize(i);
            break;
        }
    }
    return name;
}

Extended lesser(Real48 a, Real48 b) { return widen(a) < widen(b) ? widen(a) : widen(b); }

}  // namespace

// ---------------------------------------------------------------------------
// Real48 conversions

Extended widen(Real48 r) {
    if (r.isZero()) return Extended(0);
    ExtendedBits x;
    x.negative = r.negative();
    x.exponent = static_cast<std::uint16_t>(r.exponent() + kExponentOffset);
    x.significand = ExtendedBits::kIntegerBit | (r.fraction() << kDroppedBits);
    return x.value();
}

Real48 narrow(Extended value) {
    const ExtendedBits x = ExtendedBits::of(value);
    // Infinities and NaNs, and whatever the FPU refuses (integer bit clear with
    // a nonzero exponent), whatever their exponent.
    if (x.exponent == ExtendedBits::kMaxExponent ||
        (x.exponent != 0 && (x.significand & ExtendedBits::kIntegerBit) == 0)) {
        throw platform::EOverflow();
    }
    int k = x.exponent - kExponentOffset;
    if (k <= 0) return Real48();  // below 2^-128: zero, denormals, pseudo-denormals
    if (k > 255) throw platform::EOverflow();
    std::uint64_t kept = x.significand >> kDroppedBits;
    kept += (x.significand >> (kDroppedBits - 1)) & 1;  // add bit 23: halves go up
    if (kept >> (Real48::kFractionBits + 1)) {           // carry out of 40 bits
        kept >>= 1;
        if (++k > 255) throw platform::EOverflow();
    }
    return pack(x.negative, k, kept & kFractionMask);
}

Real48 Real48::fromDecimal(std::string_view text) {
    const auto fail = [&] {
        throw std::invalid_argument("not a decimal number: \"" + std::string(text) + "\"");
    };
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

    std::string digits;  // significant digits, leading zeros dropped
    int pointShift = 0;  // value = digits * 10^(exponent10 - pointShift)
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
    if (digits.empty()) return Real48();

    const long p = exponent10 - pointShift;
    const long magnitude10 = static_cast<long>(digits.size()) + p;  // value < 10^magnitude10
    if (magnitude10 > 39) throw platform::EOverflow();               // >= 10^39
    if (magnitude10 < -39) return Real48();                          // < 10^-40

    BigUnsigned num;
    for (char c : digits) num.mulAdd(10, static_cast<std::uint32_t>(c - '0'));
    BigUnsigned den(1);
    multiplyByPowerOfTen(p >= 0 ? num : den, p >= 0 ? p : -p);

    // Scale by 2^-q so that the quotient num / den has 40 or 41 bits.
    constexpr int kBits = Real48::kFractionBits + 1;
    int q = num.bitLength() - den.bitLength() - kBits;
    if (q < 0) num.shiftLeft(-q); else den.shiftLeft(q);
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
    const int e = q + Real48::kFractionBits + kBias;
    if (e > 255) throw platform::EOverflow();
    if (e <= 0) return Real48();
    return pack(negative, e, m & kFractionMask);
}

// ---------------------------------------------------------------------------
// Workers

TArbeiter::TArbeiter(std::string name, Real48 sollstunden, Real48 stunden)
    : Name(cutToCharacters(std::move(name), kMaxNameLength)), Sollstunden(sollstunden),
      Stunden(stunden) {}

Real48 TArbeiter::Gehalt() const { return Real48(); }

TZeitarbeiter::TZeitarbeiter(std::string name, Real48 sollstunden, Real48 stundenlohn,
                             Real48 stunden)
    : TArbeiter(std::move(name), sollstunden, stunden), Stundenlohn(stundenlohn) {}

Real48 TZeitarbeiter::Gehalt() const {
    return narrow(lesser(Stunden, Sollstunden) * widen(Stundenlohn));
}

TFestarbeiter::TFestarbeiter(std::string name, Real48 sollstunden, Real48 festgehalt,
                             Real48 stunden)
    : TArbeiter(std::move(name), sollstunden, stunden), Festgehalt(festgehalt) {}

Real48 TFestarbeiter::Gehalt() const { return Festgehalt; }

TZeitFestarbeiter::TZeitFestarbeiter(std::string name, Real48 sollstunden, Real48 stundenlohn,
                                     Real48 festgehalt, Real48 stunden)
    : TArbeiter(std::move(name), sollstunden, stunden), Stundenlohn(stundenlohn),
      Festgehalt(festgehalt) {}

Real48 TZeitFestarbeiter::Gehalt() const {
    return narrow(lesser(Stunden, Sollstunden) * widen(Stundenlohn) + widen(Festgehalt));
}

namespace {
// The overtime rule shared by the three overtime classes: the parent's
// narrowed pay g plus every hour beyond the regular hours at the overtime rate.
Real48 withOvertime(const TArbeiter& w, Real48 g, Real48 ueberstundenlohn) {
    if (widen(w.Sollstunden) < widen(w.Stunden)) {
        return narrow((widen(w.Stunden) - widen(w.Sollstunden)) * widen(ueberstundenlohn) +
                      widen(g));
    }
    return g;
}
}  // namespace

TZeitarbeiterUeberstunden::TZeitarbeiterUeberstunden(std::string name, Real48 sollstunden,
                                                     Real48 stundenlohn, Real48 ueberstundenlohn,
                                                     Real48 stunden)
    : TZeitarbeiter(std::move(name), sollstunden, stundenlohn, stunden),
      Ueberstundenlohn(ueberstundenlohn) {}

Real48 TZeitarbeiterUeberstunden::Gehalt() const {
    return withOvertime(*this, TZeitarbeiter::Gehalt(), Ueberstundenlohn);
}

TFestarbeiterUeberstunden::TFestarbeiterUeberstunden(std::string name, Real48 sollstunden,
                                                     Real48 festgehalt, Real48 ueberstundenlohn,
                                                     Real48 stunden)
    : TFestarbeiter(std::move(name), sollstunden, festgehalt, stunden),
      Ueberstundenlohn(ueberstundenlohn) {}

Real48 TFestarbeiterUeberstunden::Gehalt() const {
    return withOvertime(*this, TFestarbeiter::Gehalt(), Ueberstundenlohn);
}

TZeitFestarbeiterUeberstunden::TZeitFestarbeiterUeberstunden(std::string name, Real48 sollstunden,
                                                             Real48 stundenlohn, Real48 festgehalt,
                                                             Real48 ueberstundenlohn,
                                                             Real48 stunden)
    : TZeitFestarbeiter(std::move(name), sollstunden, stundenlohn, festgehalt, stunden),
      Ueberstundenlohn(ueberstundenlohn) {}

Real48 TZeitFestarbeiterUeberstunden::Gehalt() const {
    return withOvertime(*this, TZeitFestarbeiter::Gehalt(), Ueberstundenlohn);
}
