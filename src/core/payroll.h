// The payroll model: the six-byte real that holds every quantity, and the
// seven worker classes with their pay rules.
//
// Real48 layout, byte 0 first:
//   byte 0     exponent e, biased by 129; e = 0 means zero
//   bytes 1-4  fraction bits 0-31 (least significant first)
//   byte 5     bits 0-6: fraction bits 32-38; bit 7: sign
//   value = (-1)^sign * (1 + fraction / 2^39) * 2^(e - 129)
// No infinities, NaNs or denormals. Magnitudes from 2^-128 to (2 - 2^-39) * 2^126.
//
// Conversions:
//   widen   Real48 -> Extended, exact.
//   narrow  Extended -> Real48: keeps the top 40 significand bits and adds bit
//           23, so an exact half rounds away from zero and bits 22..0 are not
//           looked at. Below 2^-128 the result is +0 (sign dropped); above
//           (2 - 2^-39) * 2^126 after rounding, EOverflow.
//           By the classes of encodings of platform/extendedbits.h: denormals
//           and pseudo-denormals lie below 2^-128 and give +0; infinities,
//           NaNs and Invalid encodings raise EOverflow, whatever their exponent.
//   Examples: 1470.00000000043655745685100555419921875 -> 1470 (bit 23 clear);
//             1640.2899999999790452420711517333984375 -> 1640.289999999105930328369140625;
//             all 40 kept bits set and bit 23 set -> the next power of two.
//
// Arithmetic widens its operands and runs in extended precision; a pay is
// narrowed once, when Gehalt returns it.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/decimal.h"
#include "platform/extended.h"

using platform::Extended;

class Real48 {
  public:
    using Bytes = std::array<std::uint8_t, 6>;

    // The fields' constants, shared with the decimal conversion.
    static constexpr int kBias = SixByteFields::kBias;                  // 129
    static constexpr int kFractionBits = SixByteFields::kFractionBits;  // 39

    constexpr Real48() = default;  // zero

    static constexpr Real48 fromBytes(const Bytes& b) { return Real48(b); }
    constexpr Bytes bytes() const { return b_; }

    // The Real48 nearest to the exact decimal value of text (ties to even),
    // e.g. "56.43", "-1e-3", "1553". Throws std::invalid_argument for text that
    // is not a decimal number and EOverflow above the range; below 2^-128 the
    // result is zero. The conversion is sixByteFromDecimal, a
    // constant expression for constant text.
    static constexpr Real48 fromDecimal(std::string_view text) {
        return fromFields(sixByteFromDecimal(text));
    }

    // The bytes of the fields (the exponent biased, the fraction's 39 bits).
    static constexpr Real48 fromFields(const SixByteFields& f) {
        Bytes b{};
        b[0] = static_cast<std::uint8_t>(f.exponent);
        std::uint64_t fraction = f.fraction;
        for (int i = 1; i <= 4; ++i) {
            b[i] = static_cast<std::uint8_t>(fraction & 0xFF);
            fraction >>= 8;
        }
        b[5] = static_cast<std::uint8_t>((fraction & 0x7F) | (f.negative ? 0x80 : 0));
        return Real48(b);
    }

    // Raw fields.
    constexpr int exponent() const { return b_[0]; }
    constexpr bool negative() const { return (b_[5] & 0x80) != 0; }
    constexpr std::uint64_t fraction() const {
        std::uint64_t f = b_[5] & 0x7F;
        for (int i = 4; i >= 1; --i) f = (f << 8) | b_[i];
        return f;
    }
    constexpr bool isZero() const { return b_[0] == 0; }

  private:
    constexpr explicit Real48(const Bytes& b) : b_(b) {}
    Bytes b_{};
};

Extended widen(Real48 r);
Real48 narrow(Extended x);

// Compared by value, after widening (so every zero equals every other).
inline bool operator==(Real48 a, Real48 b) { return widen(a) == widen(b); }
inline std::partial_ordering operator<=>(Real48 a, Real48 b) { return widen(a) <=> widen(b); }

// Decimal constants: 56.43_r48 is Real48::fromDecimal("56.43"), computed by
// the compiler where the result is a constant (constexpr).
constexpr Real48 operator""_r48(const char* text) { return Real48::fromDecimal(text); }

// ---------------------------------------------------------------------------
// Workers. Every field is set once, by the constructor. Gehalt is the one
// virtual operation; the overtime classes call their parent's Gehalt
// statically and add to its (already narrowed) result.

class TArbeiter {
  public:
    static constexpr std::size_t kMaxNameLength = 255;  // characters (code points)

    TArbeiter(std::string name, Real48 sollstunden, Real48 stunden);
    virtual ~TArbeiter() = default;
    TArbeiter(const TArbeiter&) = delete;
    TArbeiter& operator=(const TArbeiter&) = delete;

    virtual Real48 Gehalt() const;

    const std::string Name;  // UTF-8, at most 255 characters
    const Real48 Sollstunden;
    const Real48 Stunden;
};

class TZeitarbeiter : public TArbeiter {
  public:
    TZeitarbeiter(std::string name, Real48 sollstunden, Real48 stundenlohn, Real48 stunden);
    Real48 Gehalt() const override;

    const Real48 Stundenlohn;
};

class TFestarbeiter : public TArbeiter {
  public:
    TFestarbeiter(std::string name, Real48 sollstunden, Real48 festgehalt, Real48 stunden);
    Real48 Gehalt() const override;

    const Real48 Festgehalt;
};

class TZeitFestarbeiter : public TArbeiter {
  public:
    TZeitFestarbeiter(std::string name, Real48 sollstunden, Real48 stundenlohn, Real48 festgehalt,
                      Real48 stunden);
    Real48 Gehalt() const override;

    const Real48 Stundenlohn;
    const Real48 Festgehalt;
};

class TZeitarbeiterUeberstunden : public TZeitarbeiter {
  public:
    TZeitarbeiterUeberstunden(std::string name, Real48 sollstunden, Real48 stundenlohn,
                              Real48 ueberstundenlohn, Real48 stunden);
    Real48 Gehalt() const override;

    const Real48 Ueberstundenlohn;
};

class TFestarbeiterUeberstunden : public TFestarbeiter {
  public:
    TFestarbeiterUeberstunden(std::string name, Real48 sollstunden, Real48 festgehalt,
                              Real48 ueberstundenlohn, Real48 stunden);
    Real48 Gehalt() const override;

    const Real48 Ueberstundenlohn;
};

class TZeitFestarbeiterUeberstunden : public TZeitFestarbeiter {
  public:
    TZeitFestarbeiterUeberstunden(std::string name, Real48 sollstunden, Real48 stundenlohn,
                                  Real48 festgehalt, Real48 ueberstundenlohn, Real48 stunden);
    Real48 Gehalt() const override;

    const Real48 Ueberstundenlohn;
};
