/*
 * Converts between the six-byte real and the extended format, and computes pay on top of those
 * conversions. The hourly rules widen the stored fields, calculate in extended precision and round
 * once through narrow, which raises EOverflow when a pay is too large. Overtime pay builds on the
 * parent class's already narrowed result, so it can be rounded a second time. The workers' fields
 * are const, so repeated calls give the same pay.
 */
#include "core/payroll.h"

#include "core/decimal.h"
#include "platform/exceptions.h"

using platform::ExtendedBits;

namespace {

// Extended bias minus Real48 bias: a Real48 exponent e is extended exponent e + 16254.
constexpr int kExponentOffset = ExtendedBits::kBias - Real48::kBias;
// The 40 kept significand bits (with the hidden bit) sit in bits 63..24 of the
// extended significand.
constexpr int kDroppedBits = 64 - (Real48::kFractionBits + 1);
constexpr std::uint64_t kFractionMask = (1ULL << Real48::kFractionBits) - 1;
constexpr int kMaxExponent = SixByteFields::kMaxExponent;  // 255

// e must already lie in 0..255: fromFields keeps only its low eight bits, so 256 would be stored
// as 0 and read back as zero.
Real48 pack(bool negative, int e, std::uint64_t fraction) {
    return Real48::fromFields({negative, e, fraction});
}

// Counts only the bytes that start a UTF-8 character and cuts just before the first one over the
// limit, so no character is split. With a limit of 2, the bytes 61 C3 A9 62 are cut at index 3,
// leaving 61 C3 A9.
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
    // Exponent 0 means zero whatever the sign and fraction hold; without this test it would widen
    // to a nonzero value near 2^-129.
    if (r.isZero()) return Extended(0);
    ExtendedBits x;
    x.negative = r.negative();
    x.exponent = static_cast<std::uint16_t>(r.exponent() + kExponentOffset);
    // The stored fraction lacks the leading 1, which the extended format keeps explicitly in bit
    // 63; the shift by 24 puts the fraction in bits 62..24.
    x.significand = ExtendedBits::kIntegerBit | (r.fraction() << kDroppedBits);
    return x.value();
}

Real48 narrow(Extended value) {
    const ExtendedBits x = ExtendedBits::of(value);
    // Infinities, NaNs and Invalid encodings, whatever their exponent.
    if (!platform::countsByValue(platform::classify(x))) throw platform::EOverflow();
    // For 1.0 this is 16383 - 16254 = 129. It is signed because small extended exponents make it
    // negative. The class test has to come first, or an unnormal with a small exponent would
    // return as zero.
    int k = x.exponent - kExponentOffset;
    if (k <= 0) return Real48();  // below 2^-128: zero, denormals, pseudo-denormals
    if (k > kMaxExponent) throw platform::EOverflow();
    std::uint64_t kept = x.significand >> kDroppedBits;
    kept += (x.significand >> (kDroppedBits - 1)) & 1;  // add bit 23: halves go up
    if (kept >> (Real48::kFractionBits + 1)) {          // carry out of 40 bits
        // The carry leaves exactly 2^40, so halving loses nothing. A significand of all ones at k
        // = 129, just under 2, becomes 2^39 at k = 130 with fraction 0, which is 2. At k = 255 the
        // same carry overflows.
        kept >>= 1;
        if (++k > kMaxExponent) throw platform::EOverflow();
    }
    return pack(x.negative, k, kept & kFractionMask);
}

// ---------------------------------------------------------------------------
// Workers

TArbeiter::TArbeiter(std::string name, Real48 sollstunden, Real48 stunden)
    : Name(cutToCharacters(std::move(name), kMaxNameLength)), Sollstunden(sollstunden),
      Stunden(stunden) {}

// The base class has no pay rule, so its pay is zero.
Real48 TArbeiter::Gehalt() const { return Real48(); }

TZeitarbeiter::TZeitarbeiter(std::string name, Real48 sollstunden, Real48 stundenlohn,
                             Real48 stunden)
    : TArbeiter(std::move(name), sollstunden, stunden), Stundenlohn(stundenlohn) {}

Real48 TZeitarbeiter::Gehalt() const {
    // Hours beyond Sollstunden earn nothing here: 40 worked of 38 regular at 10 gives 380.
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
    // Product and sum stay in extended precision until the single narrow; narrowing the product
    // first could change the last bit.
    return narrow(lesser(Stunden, Sollstunden) * widen(Stundenlohn) + widen(Festgehalt));
}

namespace {
// The overtime rule shared by the three overtime classes: the parent's
// narrowed pay g plus every hour beyond the regular hours at the overtime rate.
Real48 withOvertime(const TArbeiter& w, Real48 g, Real48 ueberstundenlohn) {
    // Strictly more hours are needed; at equal or fewer hours g is returned without another
    // rounding. With g = 380, 38 regular hours, 40 worked and an overtime rate of 15, the pay is 2
    // * 15 + 380 = 410.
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
    // The qualified name bypasses virtual dispatch; a plain Gehalt() would call this override
    // again without end.
    return withOvertime(*this, TZeitarbeiter::Gehalt(), Ueberstundenlohn);
}

TFestarbeiterUeberstunden::TFestarbeiterUeberstunden(std::string name, Real48 sollstunden,
                                                     Real48 festgehalt, Real48 ueberstundenlohn,
                                                     Real48 stunden)
    : TFestarbeiter(std::move(name), sollstunden, festgehalt, stunden),
      Ueberstundenlohn(ueberstundenlohn) {}

Real48 TFestarbeiterUeberstunden::Gehalt() const {
    // Festgehalt is not reduced when fewer than the regular hours are worked.
    return withOvertime(*this, TFestarbeiter::Gehalt(), Ueberstundenlohn);
}

// The numbers all share one type, so the compiler accepts them in any order; hours worked come
// last.
TZeitFestarbeiterUeberstunden::TZeitFestarbeiterUeberstunden(std::string name, Real48 sollstunden,
                                                             Real48 stundenlohn, Real48 festgehalt,
                                                             Real48 ueberstundenlohn,
                                                             Real48 stunden)
    : TZeitFestarbeiter(std::move(name), sollstunden, stundenlohn, festgehalt, stunden),
      Ueberstundenlohn(ueberstundenlohn) {}

Real48 TZeitFestarbeiterUeberstunden::Gehalt() const {
    return withOvertime(*this, TZeitFestarbeiter::Gehalt(), Ueberstundenlohn);
}
