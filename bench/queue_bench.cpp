// The queue: append 10^6 fresh elements, then remove them all from the front,
// beside std::queue<std::unique_ptr<TElement>> doing the same work. Both sides
// allocate and destroy the same elements, so the difference is the container.
#include <benchmark/benchmark.h>

#include <memory>
#include <queue>

#include "core/queue.h"

namespace {

constexpr int kElements = 1'000'000;

void BM_TQueue(benchmark::State& state) {
    for (auto _ : state) {
        TQueue q;
        for (int i = 0; i < kElements; ++i) q.Append(std::make_unique<TElement>());
        while (!q.IsEmpty()) q.RemoveFirst();
        benchmark::DoNotOptimize(q.Head());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_TQueue)->Unit(benchmark::kMillisecond);

void BM_StdQueue(benchmark::State& state) {
    for (auto _ : state) {
        std::queue<std::unique_ptr<TElement>> q;
        for (int i = 0; i < kElements; ++i) q.push(std::make_unique<TElement>());
        while (!q.empty()) q.pop();
        benchmark::DoNotOptimize(q.size());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_StdQueue)->Unit(benchmark::kMillisecond);

}  // namespace
