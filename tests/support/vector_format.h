// The lines of data/extended_vectors.txt, written by tools/write_extended_vectors
// from the hardware type and read by extended_vectors_test on every build:
//
//   add|sub|mul A B R      R = A op B
//   cmp A B REL            REL: lt, eq, gt or un (unordered)
//   int N R                R = N as an extended value (N decimal)
//   round A N              N = A rounded to an integer, ties to even
//   pay S L F U H  Z ZF ZU FU ZFU
//                          the pays of the five computing worker classes made
//                          from Sollstunden S, Stundenlohn L, Festgehalt F,
//                          Ueberstundenlohn U and Stunden H (as they apply);
//                          each a Real48 or "overflow"
//   text A T               T = the pay text of A with "." ("overflow" if none)
//
// Extended values and Real48 values (their six bytes) in the hex of
// support/hex.h.
#pragma once

#include <string>

#include "core/payroll.h"
#include "platform/exceptions.h"
#include "platform/floattext.h"
#include "support/hex.h"

// A worker's pay as written in a "pay" line.
inline std::string payField(const TArbeiter& w) {
    try {
        return hex(w.Gehalt().bytes());
    } catch (const platform::EOverflow&) {
        return "overflow";
    }
}

// A value's pay text as written in a "text" line.
inline std::string textField(Extended x) {
    try {
        return platform::floatToText(x, ".");
    } catch (const platform::EOverflow&) {
        return "overflow";
    }
}
