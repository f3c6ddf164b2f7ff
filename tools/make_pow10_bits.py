#!/usr/bin/env python3
"""Writes pow10_bits.inc: the extended values nearest to 10^-64 .. 10^64 as
raw fields, computed exactly with rationals (to nearest, ties to even)."""
from fractions import Fraction
from pathlib import Path

BIAS = 16383


def nearest_extended(v: Fraction) -> tuple[int, int]:
    """(biased exponent, 64-bit significand) of the extended value nearest to v > 0."""
    e = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** e > v:
        e -= 1
    scaled = v / Fraction(2) ** (e - 63)  # in [2^63, 2^64)
    m, rest = divmod(scaled.numerator, scaled.denominator)
    twice = 2 * rest
    if twice > scaled.denominator or (twice == scaled.denominator and m & 1):
        m += 1
    if m == 1 << 64:
        m >>= 1
        e += 1
    return e + BIAS, m


def main() -> None:
    lines = [
        "// The extended values nearest to 10^-64 .. 10^64 as {sign, biased exponent,",
        "// significand}; written by tools/make_pow10_bits.py.",
    ]
    for p in range(-64, 65):
        exponent, significand = nearest_extended(Fraction(10) ** p)
        lines.append(f"    {{false, 0x{exponent:04X}, 0x{significand:016X}ULL}},  // 1e{p}")
    (Path(__file__).resolve().parent.parent / "src" / "platform" / "pow10_bits.inc").write_text("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
