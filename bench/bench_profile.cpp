// Cost of the profile's save file beyond the cipher itself: reading the record's
// JSON, the whole load path, and a frame that saves (seal + atomic replace with
// fsync) on a headless engine.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "content/SkinCatalogue.h"
#include "platform/core/Engine.h"
#include "player/Profile.h"

namespace {

using ringfall::Profile;
using ringfall::UserData;

UserData PlayedRecord() {
  UserData d;
  d.nCoins = 50;
  d.ballSkin = "ball_lava";
  d.ballSkins = {"ball_classic", "ball_ruby", "ball_marble", "ball_watermelon", "ball_disco"};
  d.theme = "night";
  d.themes = {"night", "sunset"};
  d.level = 27;
  d.score = 1345;
  return d;
}

void BM_RecordJsonRoundTrip(benchmark::State& state) {
  const UserData record = PlayedRecord();
  for (auto _ : state) {
    std::string json = record.ToJson();
    benchmark::DoNotOptimize(UserData::FromJson(json));
  }
}
BENCHMARK(BM_RecordJsonRoundTrip)->Unit(benchmark::kMicrosecond);

// Envelope -> JSON -> repaired record, as at start-up.
void BM_LoadSaveText(benchmark::State& state) {
  const std::string sealed = Profile::SealSaveText(PlayedRecord(), Profile::PASSPHASE);
  ringfall::BallSkin first;
  first.id = "ball_classic";
  for (auto _ : state) {
    std::optional<UserData> record = Profile::OpenSaveText(sealed, Profile::PASSPHASE);
    Profile::RepairRecord(record, &first);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(BM_LoadSaveText)->Unit(benchmark::kMicrosecond);

// One frame in which the coins change: the whole save on the main thread.
void BM_FrameThatSaves(benchmark::State& state) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("ringfall-bench-" + std::to_string(rd()));
  {
    ringfall::platform::Engine engine(ringfall::platform::EngineOptions{.seed = 1, .dataDir = dir});
    ringfall::content::RegisterSkins(engine.resources());
    Profile* profile = Profile::Instance();
    engine.RunFrames(1);
    int coins = 0;
    for (auto _ : state) {
      profile->SetCoinAmount(++coins);
      engine.RunFrames(1);
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameThatSaves)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A frame with nothing to save costs the profile nothing measurable.
void BM_FrameWithoutChanges(benchmark::State& state) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / ("ringfall-bench-" + std::to_string(rd()));
  {
    ringfall::platform::Engine engine(ringfall::platform::EngineOptions{.seed = 1, .dataDir = dir});
    ringfall::content::RegisterSkins(engine.resources());
    Profile::Instance();
    engine.RunFrames(1);
    for (auto _ : state) engine.RunFrames(1);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameWithoutChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
