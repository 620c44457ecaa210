// The random-touch soak of the whole shell: short runs on many seeds in every ad
// mode hold every invariant and go through the screens and the ads' outcomes they
// are meant to try; the soak judges a game with the studio's tuning panel, notices
// a broken shell, and prints the command that plays a broken run again.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "content/TuningPanel.h"
#include "core/Gameplay.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "services/Analytics.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "studio/Monkey.h"
#include "studio/monkey/Probe.h"
#include "support/EngineFixture.h"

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

// The words of a command line without quotes.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The "again:" line of a report, after "ringfall monkey".
std::vector<std::string> AgainArgs(const std::string& report) {
  const std::string mark = "again: ringfall monkey ";
  const size_t at = report.find(mark);
  if (at == std::string::npos) return {};
  const size_t from = at + mark.size();
  return Words(report.substr(from, report.find('\n', from) - from));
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

// The command printed with a break plays the same run: every option it used,
// the ads mode too, and the game-minutes to the last digit.
TEST(Monkey, TheAgainLineOfABrokenRunPlaysTheSameRun) {
  MonkeyOptions o;
  o.minutes = 4.0 / 3.0;  // no shorter decimal reads back as it
  o.seed = 12;
  o.ads = services::AdsBehaviour::FailShow;
  o.quiet = true;
  o.prepare = ReportAVideoWatchedAtTheFirstLoss;
  const MonkeyReport first = RunMonkey(o);
  ASSERT_FALSE(first.clean) << "the fault lies within the run";
  const std::string report = DescribeMonkey(o, first);

  std::string error;
  bool help = false;
  std::optional<MonkeyOptions> again = studio::ParseMonkeyArgs(AgainArgs(report), error, help);
  ASSERT_TRUE(again) << error << "\n" << report;
  EXPECT_EQ(again->minutes, o.minutes);
  EXPECT_EQ(again->seed, o.seed);
  EXPECT_EQ(again->ads, o.ads);
  EXPECT_TRUE(again->quiet);
  again->prepare = o.prepare;
  const MonkeyReport second = RunMonkey(*again);
  EXPECT_EQ(second.brokenAt, first.brokenAt);
  EXPECT_EQ(second.broken, first.broken);

  // Mixed ads are named too, and a data folder the shell must not split.
  MonkeyOptions mixed;
  mixed.dataDir = "/tmp/a soak's folder";
  EXPECT_EQ(studio::MonkeyArgs(mixed), "--minutes 5 --seed 1 --ads mixed --data-dir '/tmp/a soak'\\''s folder'");
}

// A studio build's tuning panel on every gameplay screen, as that build places
// it, with its card opened whenever a screen or a popup comes over the game (as
// a designer tuning the screens would have it).
class CardOpenOverScreens : public platform::MonoBehaviour {
  RF_COMPONENT(CardOpenOverScreens)
 public:
  platform::Ref<UITuning> panel;
  void Update() override {
    UITuning* p = panel.Get();
    SceneManager* screens = SceneManager::Instance();
    if (!p || !screens) return;
    const SceneBase* top = nullptr;
    if (!screens->VisiblePopups().empty())
      top = screens->VisiblePopups().back().Get();
    else if (!screens->VisibleScenes().empty())
      top = screens->VisibleScenes().back().Get();
    if (top == lastTop) return;
    lastTop = top;
    if (top && top->id != SceneID::Gameplay) p->toggleHide->SetIsOn(true);
  }
  void RemapReferences(const platform::Remapper& r) override { r(panel); }

 private:
  const SceneBase* lastTop = nullptr;
};
void WithTheTuningPanelOpenOverScreens(platform::Engine& engine) {
  engine.AddSceneLoadedListener([](const platform::SceneInfo& scene, const std::vector<platform::GameObject*>& roots) {
    if (scene.name != "Gameplay") return;
    for (platform::GameObject* root : roots)
      if (root->GetComponent<GameplayScene>())
        if (UITuning* panel = content::BuildTuningPanel(root->transform())) {
          content::RegisterTuningOptions(*panel);
          panel->gameObject()->AddComponent<CardOpenOverScreens>()->panel = panel;
        }
  });
}

// The open card lies over the middle of every screen: back closes it, and the
// probe taps beside it, so the run finds no dead end where there is none.
TEST(Monkey, TheSoakJudgesAGameWithTheStudiosTuningPanel) {
  if (build::kTuning) GTEST_SKIP() << "this build places the panel itself (the soak above plays it)";
  MonkeyOptions o;
  o.minutes = 1.5;
  o.seed = 3;
  o.prepare = WithTheTuningPanelOpenOverScreens;
  const MonkeyReport r = RunMonkey(o);
  EXPECT_TRUE(r.clean) << DescribeMonkey(o, r);
  EXPECT_GT(r.probes, 1);
}

// Where the probe taps with the card open: beside it, where a touch finds no
// part of the panel; with the card closed, the middle.
class MonkeyProbe : public ringfall::testing::EngineTest {};

TEST_F(MonkeyProbe, TapsBesideTheOpenTuningCard) {
  content::RegisterTuningPanel(engine->resources());
  platform::GameObject* canvas = platform::CreateObject("Canvas");
  canvas->AddComponent<platform::RectTransform>()->Stretch();
  canvas->AddComponent<platform::Canvas>();
  UITuning* panel = content::BuildTuningPanel(canvas->transform());
  const platform::Vector2 middle{540.f, 960.f};
  Frames(1);
  EXPECT_EQ(studio::detail::ClearOf(panel->gameObject(), middle, 1920).y, middle.y);
  panel->toggleHide->SetIsOn(true);
  Frames(1);
  ASSERT_TRUE(platform::EventSystem::RaycastGraphic(middle)) << "the card covers the middle";
  const platform::Vector2 p = studio::detail::ClearOf(panel->gameObject(), middle, 1920);
  EXPECT_NE(p.y, middle.y);
  EXPECT_GE(p.y, 0.f);
  EXPECT_LT(p.y, 1920.f);
  platform::Graphic* hit = platform::EventSystem::RaycastGraphic(p);
  EXPECT_TRUE(!hit || !studio::detail::Under(hit->transform(), panel->gameObject()));
}

}  // namespace
