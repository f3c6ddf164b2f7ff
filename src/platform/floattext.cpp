#include "platform/floattext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/exceptions.h"

namespace platform {
namespace {

constexpr int kTablePow = 64;
#if VELTRANO_SOFT_EXTENDED
constexpr ExtendedBits kPow10Bits[2 * kTablePow + 1] = {
#include "platform/pow10_bits.inc"
};
constexpr auto kPow10 = [] {
    std::array<Extended, 2 * kTablePow + 1> table;
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = kPow10Bits[i].value();
    return table;
}();
#else
constexpr Extended kPow10[2 * kTablePow + 1] = {
#include "platform/pow10_table.inc"
};
#endif

constexpr std::int64_t kTen15 = 1'000'000'000'000'000;
constexpr std::int64_t kTen17 = 100'000'000'000'000'000;
constexpr std::int64_t kTen18 = 1'000'000'000'000'000'000;

// |x| * 10^p rounded to an integer. One multiplication while p is in the
// table; beyond it, steps of 10^+-64 first.
std::int64_t scaleToInteger(Extended x, int p) {
    while (p > kTablePow) {
        x *= kPow10[2 * kTablePow];
        p -= kTablePow;
    }
    while (p < -kTablePow) {
        x *= kPow10[0];
        p += kTablePow;
    }
    return roundToInteger(x * kPow10[p + kTablePow]);  // ties to even
}

// floor(e2 * log10 2) in fixed point: 2^32 * log10 2 = 1292913986.1. Integer
// arithmetic spares the x87 control-word switches that floor needs.
constexpr int floorLog10Pow2(int e2) {
    return static_cast<int>((e2 * std::int64_t{1292913986}) >> 32);  // >> rounds down
}

// It agrees with the floor of the extended product for every binary exponent
// of the format, denormals included.
constexpr bool floorLog10Pow2IsExact() {
    for (int e2 = 1 - ExtendedBits::kBias - 63; e2 <= ExtendedBits::kBias; ++e2) {
        const long double product = e2 * 0.30102999566398119521L;
        int down = static_cast<int>(product);  // truncates toward zero
        if (down > product) --down;
        if (down != floorLog10Pow2(e2)) return false;
    }
    return true;
}
static_assert(floorLog10Pow2IsExact());

// A first guess of floor(log10 |x|): the true value or one less.
int decimalExponentGuess(const ExtendedBits& b) {
    int e2;
    if (b.exponent != 0) {
        e2 = b.exponent - ExtendedBits::kBias;
    } else {  // denormal or pseudo-denormal: exponent 1 - bias, leading zeros
        e2 = 1 - ExtendedBits::kBias - std::countl_zero(b.significand);
    }
    return floorLog10Pow2(e2);
}

// "00" "01" ... "99"
constexpr auto kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the lowest count decimal digits of v so that they end just before end.
void putDigits(std::uint32_t v, char* end, int count) {
    for (; count >= 2; count -= 2, v /= 100) {
        end -= 2;
        std::memcpy(end, &kDigitPairs[2 * (v % 100)], 2);
    }
    if (count > 0) *--end = static_cast<char>('0' + v % 10);
}

// The digits of a nonzero value: up to 15 significant digits, trailing zeros
// dropped, and where the decimal point goes.
struct Digits {
    char text[15];
    int count;     // 1 to 15
    int pointPos;  // E: digits before the decimal point
};

// Steps 2 and 3 of the header: scale to 18 digits, cut to 15 half up.
Digits makeDigits(Extended magnitude, const ExtendedBits& bits) {
    // 18-digit integer N = |x| * 10^(17 - e10), e10 corrected until N has 18 digits.
    int e10 = decimalExponentGuess(bits);
    std::int64_t n = scaleToInteger(magnitude, 17 - e10);
    for (int tries = 0; tries < 4 && (n >= kTen18 || n < kTen17); ++tries) {
        e10 += n >= kTen18 ? 1 : -1;
        n = scaleToInteger(magnitude, 17 - e10);
    }

    // Cut to 15 digits, half up; a carry makes 10^15 and moves the point.
    Digits d;
    std::int64_t digits15 = n / 1000 + (n % 1000 >= 500 ? 1 : 0);
    d.pointPos = e10 + 1;
    if (digits15 == kTen15) {
        digits15 /= 10;
        ++d.pointPos;
    }

    // As 7 and 8 digits, two at a time: fewer and 32-bit divisions.
    const auto all = static_cast<std::uint64_t>(digits15);
    putDigits(static_cast<std::uint32_t>(all % 100'000'000), d.text + 15, 8);
    putDigits(static_cast<std::uint32_t>(all / 100'000'000), d.text + 7, 7);
    d.count = 15;
    while (d.count > 1 && d.text[d.count - 1] == '0') --d.count;
    return d;
}

// Steps 4 and 5: the digits in fixed or scientific notation, the sign, the
// separator.
std::string layOut(bool negative, const Digits& d, std::string_view separator) {
    // The text without the separator, in a local buffer; point marks where the
    // separator goes, if anywhere. The string is then made in one go, on the
    // heap only when it is longer than the short-string buffer.
    char text[32];  // at most "-d.ddddddddddddddE-dddd"
    char* p = text;
    char* point = nullptr;
    if (negative) *p++ = '-';

    if (d.pointPos >= -3 && d.pointPos <= 15) {  // fixed
        if (d.pointPos <= 0) {
            *p++ = '0';
            point = p;
            p = std::fill_n(p, -d.pointPos, '0');
            p = std::copy_n(d.text, d.count, p);
        } else {
            const int whole = std::min(d.pointPos, d.count);
            p = std::copy_n(d.text, whole, p);
            p = std::fill_n(p, d.pointPos - whole, '0');
            if (d.count > d.pointPos) {
                point = p;
                p = std::copy_n(d.text + d.pointPos, d.count - d.pointPos, p);
            }
        }
    } else {  // scientific: d[.ddd]E[-]x
        *p++ = d.text[0];
        if (d.count > 1) {
            point = p;
            p = std::copy_n(d.text + 1, d.count - 1, p);
        }
        *p++ = 'E';
        p = std::to_chars(p, std::end(text), d.pointPos - 1).ptr;  // "-" only when negative
    }

    if (point == nullptr) return std::string(text, p);
    std::string out;
    out.reserve(static_cast<std::size_t>(p - text) + separator.size());
    out.append(text, point).append(separator).append(point, p);
    return out;
}

}  // namespace

std::string floatToText(Extended value, std::string_view decimalSeparator) {
    const ExtendedBits bits = ExtendedBits::of(value);
    const ExtendedClass c = classify(bits);
    if (!countsByValue(c)) throw EOverflow();  // an infinity, a NaN or an Invalid encoding
    if (c == ExtendedClass::Zero) return "0";
    return layOut(bits.negative, makeDigits(abs(value), bits), decimalSeparator);
}

}  // namespace platform
