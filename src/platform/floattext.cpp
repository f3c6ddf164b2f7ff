#include "platform/floattext.h"

#include <array>
#include <cmath>
#include <cstdint>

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

// A first guess of floor(log10 |x|): the true value or one less.
int decimalExponentGuess(const ExtendedBits& b) {
    int e2;
    if (b.exponent != 0) {
        e2 = b.exponent - ExtendedBits::kBias;
    } else {  // denormal or pseudo-denormal: exponent 1 - bias, leading zeros
        e2 = 1 - ExtendedBits::kBias - __builtin_clzll(b.significand);
    }
    return static_cast<int>(std::floor(e2 * 0.30102999566398119521L));
}

}  // namespace

std::string floatToText(Extended value, std::string_view decimalSeparator) {
    const ExtendedBits bits = ExtendedBits::of(value);
    if (bits.exponent == ExtendedBits::kMaxExponent ||
        (bits.exponent != 0 && (bits.significand & ExtendedBits::kIntegerBit) == 0)) {
        throw EOverflow();  // infinity, NaN or an encoding the FPU refuses
    }
    if (bits.significand == 0) return "0";

    const Extended magnitude = abs(value);

    // 18-digit integer N = |x| * 10^(17 - e10), e10 corrected until N has 18 digits.
    int e10 = decimalExponentGuess(bits);
    std::int64_t n = scaleToInteger(magnitude, 17 - e10);
    for (int tries = 0; tries < 4 && (n >= kTen18 || n < kTen17); ++tries) {
        e10 += n >= kTen18 ? 1 : -1;
        n = scaleToInteger(magnitude, 17 - e10);
    }

    // Cut to 15 digits, half up; a carry makes 10^15 and moves the point.
    std::int64_t digits15 = n / 1000 + (n % 1000 >= 500 ? 1 : 0);
    int pointPos = e10 + 1;  // E: digits before the decimal point
    if (digits15 == kTen15) {
        digits15 /= 10;
        ++pointPos;
    }

    char digits[15];
    for (int i = 14; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + digits15 % 10);
        digits15 /= 10;
    }
    int count = 15;
    while (count > 1 && digits[count - 1] == '0') --count;

    std::string out;
    out.reserve(24 + decimalSeparator.size());
    if (bits.negative) out.push_back('-');

    if (pointPos >= -3 && pointPos <= 15) {
        if (pointPos <= 0) {
            out.push_back('0');
            out.append(decimalSeparator);
            out.append(static_cast<std::size_t>(-pointPos), '0');
            out.append(digits, static_cast<std::size_t>(count));
        } else {
            const int whole = pointPos;
            for (int i = 0; i < whole; ++i) out.push_back(i < count ? digits[i] : '0');
            if (count > whole) {
                out.append(decimalSeparator);
                out.append(digits + whole, static_cast<std::size_t>(count - whole));
            }
        }
    } else {
        out.push_back(digits[0]);
        if (count > 1) {
            out.append(decimalSeparator);
            out.append(digits + 1, static_cast<std::size_t>(count - 1));
        }
        out.push_back('E');
        const int exponent = pointPos - 1;
        out.append(std::to_string(exponent));  // "-" only when negative
    }
    return out;
}

}  // namespace platform
