// The cost of running steps through a trap: the field builders run every member assignment as
// one trapped step, so a catalogue of thousands of fields runs tens of thousands of them.
#include <benchmark/benchmark.h>

#include <string>

#include "lumapp/base/Failure.h"
#include "lumapp/routines/Trap.h"

namespace {

// Thirty assignments, as one field definition makes them.
void PlainAssignments(benchmark::State& state) {
  for (auto _ : state) {
    int values[30];
    for (int i = 0; i < 30; ++i) {
      values[i] = i;
      benchmark::DoNotOptimize(values[i]);
    }
  }
}
BENCHMARK(PlainAssignments);

void TrappedAssignments(benchmark::State& state) {
  for (auto _ : state) {
    lum::Trap trap = lum::Trap::ThreeWay(true, "Error inesperado", "Ocurrio el error ");
    int values[30];
    for (int i = 0; i < 30; ++i) {
      trap.Step([&] { values[i] = i; });
      benchmark::DoNotOptimize(values[i]);
    }
  }
}
BENCHMARK(TrappedAssignments);

// A silent trap skipping a failing step: the price of a thrown and caught failure.
void SilentlySkippedFailure(benchmark::State& state) {
  lum::Trap trap = lum::Trap::Silent(true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(trap.Step([] { lum::Raise(lum::err::TypeMismatch); }));
  }
}
BENCHMARK(SilentlySkippedFailure);

}  // namespace

BENCHMARK_MAIN();
