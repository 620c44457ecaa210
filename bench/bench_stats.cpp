// What --stats adds to every tick of a run (a headless tick of play costs some
// 6 us): the steady clock around each tick, the processor clock now and then. The
// processor clock alone is there to compare: read twice a tick, it was the old cost.
#include <benchmark/benchmark.h>

#include <time.h>

#include "app/TickStats.h"

using ringfall::app::TickStats;

namespace {

void BM_TickStatsPerTick(benchmark::State& state) {
  TickStats::Sources sources = TickStats::System();
  sources.homeShown = [] { return true; };
  TickStats stats(sources);
  int frame = 0;
  stats.Begin();
  stats.End(++frame);  // the home screen
  for (auto _ : state) {
    stats.Begin();
    benchmark::ClobberMemory();
    stats.End(++frame);
  }
  benchmark::DoNotOptimize(stats.LongestMs());
}
BENCHMARK(BM_TickStatsPerTick);

void BM_ProcessorClockRead(benchmark::State& state) {
  for (auto _ : state) {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    benchmark::DoNotOptimize(ts);
  }
}
BENCHMARK(BM_ProcessorClockRead);

}  // namespace
