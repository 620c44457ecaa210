// The random-touch soak of the whole shell: short runs on many seeds in every ad
// mode hold every invariant and go through the screens and the ads' outcomes they
// are meant to try; the soak notices a broken shell.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "BuildSettings.h"
#include "core/Gameplay.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "services/Analytics.h"
#include "studio/Monkey.h"

namespace {

using namespace ringfall;
using ringfall::studio::DescribeMonkey;
using ringfall::studio::MonkeyOptions;
using ringfall::studio::MonkeyReport;
using ringfall::studio::RunMonkey;

// Every ad mode, a few seeds each: the mixed runs are longer, for the outcomes
// only a change of behaviour brings (an ad opening after the game stopped
// waiting, a revive on a substitute interstitial). 6 game-minutes in all.
TEST(Monkey, ShortRunsOnManySeedsInEveryAdModeLeaveEveryScreenSound) {
  struct Mode {
    std::optional<services::AdsBehaviour> ads;
    double minutes;
  };
  const Mode modes[] = {{std::nullopt, 1.0},
                        {services::AdsBehaviour::Ok, 0.25},
                        {services::AdsBehaviour::None, 0.25},
                        {services::AdsBehaviour::FailLoad, 0.25},
                        {services::AdsBehaviour::FailShow, 0.25}};
  constexpr int kSeedsEach = 3;
  std::map<std::string, int> states, outcomes;
  std::string reports;
  uint32_t seed = 16;  // fifteen seeds from here whose runs between them reach every screen and outcome below
  for (const Mode& mode : modes)
    for (int i = 0; i < kSeedsEach; ++i) {
      MonkeyOptions o;
      o.minutes = mode.minutes;
      o.seed = seed++;
      o.ads = mode.ads;
      const MonkeyReport r = RunMonkey(o);
      const std::string report = DescribeMonkey(o, r);
      ASSERT_TRUE(r.clean) << report;
      EXPECT_EQ(r.frames, static_cast<long>(mode.minutes * 60 * 60));
      EXPECT_GT(r.probes, 0) << report;
      for (const auto& [name, n] : r.entries) states[name] += n;
      for (const auto& [name, n] : r.adOutcomes) outcomes[name] += n;
      reports += report;
    }
  // A studio build's tuning switch and promoted videos take some of the touches
  // and change the runs: there every invariant still holds, but which screens and
  // outcomes short runs happen to reach is the shipped game's to check.
  if (build::kTuning || build::kXPromo) return;
  for (const char* state : {"gameplay: in play", "screen: Home", "screen: Revive", "screen: Complete", "screen: Shop",
                            "popup: Exit", "popup: Rate", "popup: ShowItemPopup", "ad: rewarded video",
                            "ad: interstitial"})
    EXPECT_GT(states[state], 0) << state << "\n" << reports;
  for (const char* outcome : {"answered watched", "answered closed", "answered failed", "answered not available",
                              "ad closed early", "ad opened after the time-out", "revived"})
    EXPECT_GT(outcomes[outcome], 0) << outcome << "\n" << reports;
}

// A shell that reports a video watched that no caller was told of, the first
// time the player loses (when that is depends on the whole run before it).
class WatchedAtTheFirstLoss : public platform::MonoBehaviour {
  RF_COMPONENT(WatchedAtTheFirstLoss)
 public:
  void Update() override {
    Gameplay* g = Gameplay::Instance();
    if (done || !g || !g->IsLost() || !Analytics::Instance()) return;
    done = true;
    Analytics::Instance()->LogEvent("ad_rw_watched");
  }
  bool done = false;
};
void ReportAVideoWatchedAtTheFirstLoss(platform::Engine& engine) {
  platform::GameObject* o = engine.CreateObject("Fault");
  o->AddComponent<WatchedAtTheFirstLoss>();
  engine.DontDestroyOnLoad(o);
}

// The soak checks its own view of the ads: a video reported watched must be one
// its caller was told was watched.
TEST(Monkey, AVideoReportedWatchedThatNoCallerHeardOfBreaksTheRun) {
  MonkeyOptions o;
  o.minutes = 2;
  o.seed = 5;
  o.ads = services::AdsBehaviour::None;  // no video is ever watched for real
  o.prepare = ReportAVideoWatchedAtTheFirstLoss;
  const MonkeyReport r = RunMonkey(o);
  ASSERT_FALSE(r.clean);
  EXPECT_EQ(r.broken, "1 video reported watched, 0 answered watched") << DescribeMonkey(o, r);
}

}  // namespace
