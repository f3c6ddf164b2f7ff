// This build's Extended (hardware or software, on whatever processor) against
// the results of the x87 unit kept in data/extended_vectors.txt: operations,
// comparisons, integer conversions, pays and pay texts, bit for bit.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "core/payroll.h"
#include "platform/exceptions.h"
#include "platform/floattext.h"
#include "support/hex.h"
#include "support/vector_format.h"

namespace {

// Throws on text that does not parse, so a damaged operand ends the test with that text in the
// message and is never computed with.
Extended ext(const std::string& text) {
    const auto raw = parseExtendedHex(text);
    if (!raw) throw std::runtime_error("not an extended value: " + text);
    return raw->value();
}

// Results are compared by their encoding, not with ==: that tells -0 from +0 and lets a NaN, which
// is unequal even to itself, match.
std::string hexOf(Extended x) { return hex(platform::ExtendedBits::of(x)); }

Real48 r48(const std::string& text) {
    const auto bytes = parseHexBytes<6>(text);
    if (!bytes) throw std::runtime_error("not a Real48: " + text);
    return Real48::fromBytes(*bytes);
}

// The result that this build computes for one line, in the line's notation.
std::string compute(std::istringstream& in, const std::string& kind, std::string& expected) {
    std::string a, b;
    if (kind == "add" || kind == "sub" || kind == "mul") {
        in >> a >> b >> expected;
        const Extended x = ext(a), y = ext(b);
        return hexOf(kind == "add" ? x + y : kind == "sub" ? x - y : x * y);
    }
    if (kind == "cmp") {
        in >> a >> b >> expected;
        const Extended x = ext(a), y = ext(b);
        // With a NaN on either side all three comparisons are false, which is how a pair falls
        // through to "un".
        return x < y ? "lt" : x == y ? "eq" : x > y ? "gt" : "un";
    }
    if (kind == "int") {
        std::int64_t n;
        in >> n >> expected;
        // The format's 64-bit significand holds each std::int64_t exactly, so nothing is rounded
        // here.
        return hexOf(Extended(n));
    }
    if (kind == "round") {
        in >> a >> expected;
        return std::to_string(platform::roundToInteger(ext(a)));
    }
    if (kind == "pay") {
        // Five six-byte inputs come first, then five results in the order of the employee classes
        // in the return below.
        std::string v[5], results[5];
        for (auto& s : v) in >> s;
        for (auto& s : results) in >> s;
        const Real48 soll = r48(v[0]), lohn = r48(v[1]), fest = r48(v[2]), ueber = r48(v[3]),
                     stunden = r48(v[4]);
        // Joined with single spaces to match the returned string, so one wrong pay fails the line
        // and the message shows all five.
        expected =
            results[0] + ' ' + results[1] + ' ' + results[2] + ' ' + results[3] + ' ' + results[4];
        return payField(TZeitarbeiter("", soll, lohn, stunden)) + ' ' +
               payField(TZeitFestarbeiter("", soll, lohn, fest, stunden)) + ' ' +
               payField(TZeitarbeiterUeberstunden("", soll, lohn, ueber, stunden)) + ' ' +
               payField(TFestarbeiterUeberstunden("", soll, fest, ueber, stunden)) + ' ' +
               payField(TZeitFestarbeiterUeberstunden("", soll, lohn, fest, ueber, stunden));
    }
    if (kind == "text") {
        in >> a >> expected;
        return textField(ext(a));
    }
    // A misspelt kind stops the test here instead of being skipped.
    throw std::runtime_error("unknown kind of line: " + kind);
}

TEST(ExtendedVectors, MatchTheHardwareResults) {
    std::ifstream file(VELTRANO_VECTORS_FILE);
    ASSERT_TRUE(file) << "cannot read " << VELTRANO_VECTORS_FILE;
    std::map<std::string, int> seen;
    std::string line;
    // Skipped lines are counted too, so the number in a message is the line's place in the file.
    for (int number = 1; std::getline(file, line); ++number) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        std::string kind, expected;
        in >> kind;
        const std::string actual = compute(in, kind, expected);
        // compute does not test its reads: a line without its last field leaves the stream failed,
        // and the test ends before comparing.
        ASSERT_FALSE(in.fail()) << "line " << number << " is malformed: " << line;
        EXPECT_EQ(actual, expected) << "line " << number << ": " << line;
        ++seen[kind];
    }
    // A file without lines would otherwise pass with nothing compared. Indexing the map gives 0
    // for a kind that never occurred.
    for (const char* kind : {"add", "sub", "mul", "cmp", "int", "round", "pay", "text"}) {
        EXPECT_GT(seen[kind], 0) << "no " << kind << " lines";
    }
}

}  // namespace
