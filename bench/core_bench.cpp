// The numeric core: widen, narrow, the pay of the three overtime classes, and
// the pay text beside snprintf("%.15Lg") and std::to_chars(double, general, 15)
// on the same values. Inputs rotate through small tables so that nothing is
// constant-folded; the tables are built once, outside the timed loops.
#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/payroll.h"
#include "core/staff.h"
#include "platform/floattext.h"

namespace {

constexpr std::size_t kTableSize = 64;  // a power of two: the index is masked
constexpr std::size_t kMask = kTableSize - 1;

// Any six-byte value except zero: random fraction, sign and exponent.
std::vector<Real48> randomReal48s() {
    std::mt19937_64 rng(48);
    std::uniform_int_distribution<int> byte(0, 255), exponent(1, 255);
    std::vector<Real48> out;
    for (std::size_t i = 0; i < kTableSize; ++i) {
        Real48::Bytes b;
        b[0] = static_cast<std::uint8_t>(exponent(rng));
        for (std::size_t k = 1; k < b.size(); ++k) b[k] = static_cast<std::uint8_t>(byte(rng));
        out.push_back(Real48::fromBytes(b));
    }
    return out;
}

// Pays as the program makes them: the sample staff's six, then hours in
// quarter steps times rates in cents plus a fixed part, narrowed once.
std::vector<Real48> realisticPays() {
    std::vector<Real48> out;
    for (const auto& worker : sampleWorkers()) out.push_back(worker->Gehalt());
    std::mt19937_64 rng(1553);
    std::uniform_int_distribution<int> quarters(4, 240), cents(800, 6000), fixed(0, 2000);
    while (out.size() < kTableSize) {
        const Extended hours = quarters(rng) / 4.0L;
        const Real48 rate = Real48::fromDecimal(std::to_string(cents(rng) / 100) + "." +
                                                std::to_string(cents(rng) % 100));
        out.push_back(narrow(hours * widen(rate) + fixed(rng)));
    }
    return out;
}

std::vector<Extended> widened(const std::vector<Real48>& values) {
    std::vector<Extended> out;
    for (Real48 r : values) out.push_back(widen(r));
    return out;
}

// Extended values that need rounding when narrowed: products of two six-byte
// values in the middle of the range.
std::vector<Extended> extendedsToNarrow() {
    std::vector<Extended> out;
    const auto factors = widened(randomReal48s());
    for (std::size_t i = 0; i < kTableSize; ++i) {
        Extended x = factors[i] * factors[(i * 7 + 3) & kMask];
        while (std::fabs(x) > 1e30L) x *= 1e-30L;
        while (std::fabs(x) < 1e-30L) x *= 1e30L;
        out.push_back(x);
    }
    return out;
}

const std::vector<Real48>& inputs(int set) {
    static const std::vector<Real48> pays = realisticPays();
    static const std::vector<Real48> random = randomReal48s();
    return set == 0 ? pays : random;
}

void setLabel(benchmark::State& state) { state.SetLabel(state.range(0) == 0 ? "pays" : "random"); }

// ---------------------------------------------------------------------------
// Six-byte conversions

void BM_Widen(benchmark::State& state) {
    const auto values = randomReal48s();
    std::size_t i = 0;
    for (auto _ : state) {
        Extended x = widen(values[i++ & kMask]);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_Widen);

void BM_Narrow(benchmark::State& state) {
    const auto values = extendedsToNarrow();
    std::size_t i = 0;
    for (auto _ : state) {
        Real48 r = narrow(values[i++ & kMask]);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Narrow);

// ---------------------------------------------------------------------------
// Pay of the overtime classes, called through the base class as the window
// does, on the sample staff's workers of each class.

void runGehalt(benchmark::State& state, StaffRow::Kind kind) {
    std::vector<std::unique_ptr<TArbeiter>> workers;
    for (const StaffRow& row : sampleStaffRows()) {
        if (row.kind == kind) workers.push_back(makeWorker(row));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const TArbeiter* w = workers[i++ % workers.size()].get();
        benchmark::DoNotOptimize(w);
        Real48 pay = w->Gehalt();
        benchmark::DoNotOptimize(pay);
    }
}

void BM_Gehalt_ZeitarbeiterUeberstunden(benchmark::State& state) {  // Pelvo, Nodka
    runGehalt(state, StaffRow::Kind::ZeitarbeiterUeberstunden);
}
BENCHMARK(BM_Gehalt_ZeitarbeiterUeberstunden);

void BM_Gehalt_FestarbeiterUeberstunden(benchmark::State& state) {  // Sorvi
    runGehalt(state, StaffRow::Kind::FestarbeiterUeberstunden);
}
BENCHMARK(BM_Gehalt_FestarbeiterUeberstunden);

void BM_Gehalt_ZeitFestarbeiterUeberstunden(benchmark::State& state) {  // Tivok, Gumel
    runGehalt(state, StaffRow::Kind::ZeitFestarbeiterUeberstunden);
}
BENCHMARK(BM_Gehalt_ZeitFestarbeiterUeberstunden);

// ---------------------------------------------------------------------------
// Pay text and the two library conversions, on the same values. Argument 0:
// realistic pays; 1: random six-byte values over the whole range.

void BM_PayText(benchmark::State& state) {
    const auto values = widened(inputs(static_cast<int>(state.range(0))));
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = platform::floatToText(values[i++ & kMask], ".");
        benchmark::DoNotOptimize(text.data());
    }
    setLabel(state);
}
BENCHMARK(BM_PayText)->Arg(0)->Arg(1);

void BM_Snprintf(benchmark::State& state) {
    const auto values = widened(inputs(static_cast<int>(state.range(0))));
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        int n = std::snprintf(buf, sizeof buf, "%.15Lg", values[i++ & kMask]);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buf);
    }
    setLabel(state);
}
BENCHMARK(BM_Snprintf)->Arg(0)->Arg(1);

void BM_ToChars(benchmark::State& state) {
    std::vector<double> values;
    for (Extended x : widened(inputs(static_cast<int>(state.range(0)))))
        values.push_back(static_cast<double>(x));
    std::size_t i = 0;
    char buf[64];
    for (auto _ : state) {
        auto r = std::to_chars(buf, buf + sizeof buf, values[i++ & kMask],
                               std::chars_format::general, 15);
        benchmark::DoNotOptimize(r.ptr);
        benchmark::DoNotOptimize(buf);
    }
    setLabel(state);
}
BENCHMARK(BM_ToChars)->Arg(0)->Arg(1);

}  // namespace
