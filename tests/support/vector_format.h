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
// Extended values as in support/extended_hex.h; Real48 values as twelve hex
// digits, byte 0 first.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "payroll.h"
#include "platform/exceptions.h"
#include "platform/floattext.h"

inline std::string r48Hex(Real48 r) {
    const auto b = r.bytes();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X%02X%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return buf;
}

inline std::optional<Real48> parseR48Hex(std::string_view text) {
    if (text.size() != 12) return std::nullopt;
    Real48::Bytes b{};
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned v = 0;
        for (char c : text.substr(2 * i, 2)) {
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v << 4 | static_cast<unsigned>(d);
        }
        b[i] = static_cast<std::uint8_t>(v);
    }
    return Real48::fromBytes(b);
}

// A worker's pay as written in a "pay" line.
inline std::string payField(const TArbeiter& w) {
    try {
        return r48Hex(w.Gehalt());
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
