// Removing from and adding at the front of a keyed collection, n items at a time, against the
// floor of the work every keyed removal must do: erasing its key from a hash map (and the item
// from a double-ended queue). Each run checks the positions and keys it leaves behind.
#include <benchmark/benchmark.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "lumapp/base/Collection.h"

namespace {

std::vector<std::string> Keys(int n) {
  std::vector<std::string> keys;
  keys.reserve(size_t(n));
  for (int i = 0; i < n; ++i) keys.push_back("Campo" + std::to_string(i));
  return keys;
}

void BM_CollectionRemoveFront(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = Keys(n);
  for (auto _ : state) {
    state.PauseTiming();
    lum::Collection<int> c;
    for (int i = 0; i < n; ++i) c.Add(i, keys[size_t(i)]);
    state.ResumeTiming();
    for (int i = 0; i < n / 2; ++i) c.Remove(1);
    // Half-way: the rest moved up, their keys with them.
    const int half = n / 2;
    if (c.Item(1) != half || c.PositionOf(keys[size_t(n - 1)]) != n - half ||
        c.Exists(keys[0]))
      state.SkipWithError("wrong positions after front removals");
    for (int i = half; i < n; ++i) c.Remove(1);
    if (c.Count() != 0) state.SkipWithError("items left");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CollectionRemoveFront)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CollectionAddFront(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = Keys(n);
  for (auto _ : state) {
    lum::Collection<int> c;
    c.Add(-1, "last");
    for (int i = 0; i < n; ++i) c.Add(i, keys[size_t(i)], 1);
    if (c.Count() != n + 1 || c.Item(1) != n - 1 || c.PositionOf("LAST") != n + 1 ||
        c.PositionOf(keys[0]) != n)
      state.SkipWithError("wrong positions after adding at the front");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CollectionAddFront)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor: the key of every removed item leaves a hash map, the item a double-ended queue.
void BM_HashMapEraseFloor(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::vector<std::string> keys = Keys(n);
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<std::string, size_t> index;
    std::deque<int> items;
    for (int i = 0; i < n; ++i) {
      index.emplace(keys[size_t(i)], size_t(i));
      items.push_back(i);
    }
    state.ResumeTiming();
    for (int i = 0; i < n; ++i) {
      index.erase(keys[size_t(i)]);
      items.pop_front();
    }
    if (!index.empty() || !items.empty()) state.SkipWithError("items left");
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_HashMapEraseFloor)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
