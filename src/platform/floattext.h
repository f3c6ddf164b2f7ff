// General float-to-text conversion with 15 significant digits: the pay text.
//
//   1. Zero gives "0" (never "-0").
//   2. The magnitude is scaled by a power of ten to an integer N of 18 decimal
//      digits: one extended multiplication by the extended value nearest to
//      10^p, then rounding to an integer, both to nearest with ties to even.
//   3. N is cut to 15 digits, rounding half up on the 16th digit, and trailing
//      zeros are dropped. The digits come from this double rounding, not from
//      an exact decimal rounding of the value.
//   4. With E the number of digits before the decimal point, fixed notation
//      when -3 <= E <= 15, otherwise scientific: d[.ddd]E[-]x.
//   5. A negative value gets a leading "-"; there is no thousands separator.
//
// Worked examples (separator "."):
//   660.625                          -> "660.625"
//   1000                             -> "1000"              (no separator)
//   659.950000000186264514923095703125 -> "659.950000000186"
//   2831.05134440958499908447265625  -> "2831.05134440959"  (N ends in ...8500:
//                                       the 16th digit 5 rounds up, although
//                                       the exact value would round down)
//   0.000123                         -> "0.000123"          (E = -3)
//   0.0000123                        -> "1.23E-5"
//   999999999999999.5                -> "1E15"              (carry into 10^15)
//   -1.5                             -> "-1.5"
//
// By the classes of encodings of platform/extendedbits.h: denormals and
// pseudo-denormals are converted by their value; infinities, NaNs and Invalid
// encodings raise EOverflow.
//
// The conversion makes the digits (steps 2 and 3) and then lays them out
// (steps 4 and 5).
// Outside magnitudes 10^-47 .. 10^81, far beyond the six-byte range, scaling
// takes more than one multiplication (up to 78 steps of 10^+-64 at the ends of
// the format), and N may then be off by a few units from a single rounding.
#pragma once

#include <string>
#include <string_view>

#include "platform/extended.h"

namespace platform {

// UTF-8 in and out. Throws EOverflow for the encodings named above.
std::string floatToText(Extended value, std::string_view decimalSeparator);

}  // namespace platform
