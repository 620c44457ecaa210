#include "app/TickStats.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>

#include "shell/SceneManager.h"

namespace ringfall::app {

namespace {
using Clock = std::chrono::steady_clock;
// As near the start of the process as the program can see it: its static set-up,
// after the dynamic loader has done its work.
const Clock::time_point g_programStart = Clock::now();

// The processor time `clock` has counted, in ms; nothing where there is no such clock.
std::optional<double> ProcessorMs(clockid_t clock) {
  timespec ts{};
  if (clock_gettime(clock, &ts) != 0) return std::nullopt;
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The processor time the process had used by then: starting it and loading the
// program and its libraries, work the clock above cannot see.
const double g_loadingMs = ProcessorMs(CLOCK_PROCESS_CPUTIME_ID).value_or(0.0);

double RealMs() { return std::chrono::duration<double, std::milli>(Clock::now() - g_programStart).count(); }

// The processor time this thread has used, in ms (real time where there is no such clock).
double ThreadMs() {
  if (auto ms = ProcessorMs(CLOCK_THREAD_CPUTIME_ID)) return *ms;
  return RealMs();
}

bool HomeOnScreen() {
  SceneManager* screens = SceneManager::Instance();
  SceneBase* home = screens ? screens->GetLoadedScene(SceneID::Home) : nullptr;
  return home && home->gameObject()->activeInHierarchy();
}
}  // namespace

TickStats::Sources TickStats::System() { return {&RealMs, &ThreadMs, &HomeOnScreen}; }

void TickStats::Begin() { tickStart_ = sources_.realMs(); }

double TickStats::ProcessorSinceLastRead() {
  const double now = sources_.processorMs();
  const double since = now - processorRead_;
  processorRead_ = now;
  ticksAtRead_ = ticks_;
  sinceRead_ = 0;
  return since;
}

void TickStats::End(int frame) {
  const double end = sources_.realMs();
  if (homeFrame_ < 0) {
    // The ticks up to the home screen are the start-up, timed as a whole.
    if (!sources_.homeShown()) return;
    homeFrame_ = frame;
    homeMs_ = g_loadingMs + end;
    processorAtHome_ = processorRead_ = sources_.processorMs();
    return;
  }
  ++ticks_;
  ++sinceRead_;
  double ms = end - tickStart_;
  // Only a tick longer than the longest so far or than a frame can change the
  // figures: the processor time since the last read bounds what it cost.
  if (ms > std::min(longestMs_, kFrameBudgetMs)) {
    ms = std::min(ms, ProcessorSinceLastRead());
  } else if (sinceRead_ >= kProcessorEvery) {
    ProcessorSinceLastRead();
  }
  if (ms > kFrameBudgetMs) ++overBudget_;
  if (ms > longestMs_) {
    longestMs_ = ms;
    longestFrame_ = frame;
  }
}

double TickStats::MeanMs() const {
  return ticksAtRead_ > 0 ? (processorRead_ - processorAtHome_) / static_cast<double>(ticksAtRead_) : 0.0;
}

void TickStats::Print() const {
  if (homeFrame_ < 0) {
    std::printf("ringfall: the home screen never showed\n");
    return;
  }
  std::printf(
      "ringfall: home shown at frame %d, %.1f ms after the process started (%.1f ms of it loading the program); "
      "then %lld ticks of processor time mean %.3f ms, longest %.2f ms (frame %d), %d over %.1f ms\n",
      homeFrame_, homeMs_, g_loadingMs, ticks_, MeanMs(), longestMs_, longestFrame_, overBudget_, kFrameBudgetMs);
}

}  // namespace ringfall::app
