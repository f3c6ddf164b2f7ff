// The paths of the core that compute in Extended: narrowing, the pay of the
// sample workers and the pay text. Built once with the hardware long double
// and once with the software type (extended_bench.cmake).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "core/payroll.h"
#include "core/staff.h"
#include "platform/floattext.h"

namespace {

// Extended values of pay magnitudes with all 64 significand bits in use.
std::vector<Extended> payMagnitudes() {
    std::mt19937_64 rng(7);
    std::vector<Extended> values;
    for (int i = 0; i < 1024; ++i) {
        platform::ExtendedBits b;
        b.exponent = static_cast<std::uint16_t>(platform::ExtendedBits::kBias + rng() % 12);
        b.significand = rng() | platform::ExtendedBits::kIntegerBit;
        values.push_back(b.value());
    }
    return values;
}

void Narrow(benchmark::State& state) {
    const auto values = payMagnitudes();
    for (auto _ : state) {
        unsigned checksum = 0;  // a byte of each result, so that every narrow is needed
        for (Extended x : values) checksum += narrow(x).bytes()[3];
        benchmark::DoNotOptimize(checksum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(values.size()));
}
BENCHMARK(Narrow);

void Gehalt(benchmark::State& state) {
    const auto staff = sampleWorkers();
    for (auto _ : state) {
        for (const auto& worker : staff) benchmark::DoNotOptimize(worker->Gehalt());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(staff.size()));
}
BENCHMARK(Gehalt);

void PayText(benchmark::State& state) {
    std::vector<Extended> pays;
    for (const auto& worker : sampleWorkers()) pays.push_back(widen(worker->Gehalt()));
    for (auto _ : state) {
        for (Extended pay : pays) benchmark::DoNotOptimize(platform::floatToText(pay, ","));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pays.size()));
}
BENCHMARK(PayText);

}  // namespace

BENCHMARK_MAIN();
