// The random-touch soak of the whole shell: short runs on many seeds in every ad
// mode hold every invariant and go through the screens and the ads' outcomes they
// are meant to try; the soak judges a game with the studio's tuning panel, notices
// a broken shell, and prints the command that plays a broken run again.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "content/TuningPanel.h"
#include "core/Gameplay.h"
#include "foundation/Config.h"
#include "platform/core/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "player/Profile.h"
#include "player/ShopManager.h"
#include "player/Statistics.h"
#include "services/Ads.h"
#include "services/Analytics.h"
#include "shell/SceneManager.h"
#include "shell/screens/GameplayScene.h"
#include "shell/screens/LevelProgress.h"
#include "shell/screens/ShowItemPopup.h"
#include "shell/screens/UIComplete.h"
#include "shell/screens/UIShop.h"
#include "studio/Monkey.h"
#include "studio/monkey/Probe.h"
#include "studio/monkey/ShownNumbers.h"
#include "support/BootedGame.h"
#include "support/EngineFixture.h"
#include "support/ScriptedAds.h"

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

// The soak's check of the numbers on screen: each number the game keeps, shown
// right, passes; shown wrong, it is named.
class ShownNumbers : public ringfall::testing::BootedGameTest {
 protected:
  struct Shown {
    platform::Text* text;
    std::string right, wrong;
    const char* where;
  };
  static void Check(const std::vector<Shown>& cases) {
    for (const Shown& c : cases) {
      SCOPED_TRACE(c.where);
      ASSERT_NE(c.text, nullptr);
      ASSERT_TRUE(c.text->gameObject()->activeInHierarchy());
      c.text->SetText(c.right);
      EXPECT_EQ(studio::detail::WrongShownNumber().find(std::string(c.where) + " shows"), std::string::npos) << c.right;
      c.text->SetText(c.wrong);
      EXPECT_NE(studio::detail::WrongShownNumber().find(std::string(c.where) + " shows '" + c.wrong + "'"),
                std::string::npos)
          << c.wrong;
      c.text->SetText(c.right);
    }
  }
  template <class T>
  T* ShownScreen(SceneID id) {
    auto* s = dynamic_cast<T*>(Screens().GetLoadedScene(id));
    return s && s->gameObject()->activeInHierarchy() ? s : nullptr;
  }
  void IntoPlay() {
    Tap(540, 1100);
    Settle();
    Frames(2);
    ASSERT_TRUE(Game().IsPlaying());
  }
  // Wins the level in play with `broken` of its rings broken, and waits for its screen.
  UIComplete* WinWith(int broken) {
    for (int i = 0; i < broken; ++i) Game().GetLevel()->BreakTopLayer(nullptr, {});
    Game().Win();
    RunUntil([&] { return ShownScreen<UIComplete>(SceneID::Complete) != nullptr; }, 200);
    Settle();
    return ShownScreen<UIComplete>(SceneID::Complete);
  }
};

TEST_F(ShownNumbers, InPlayTheTitleTheProgressBarAndTheSkinBadge) {
  Boot(1);
  ASSERT_NO_FATAL_FAILURE(IntoPlay());
  EXPECT_EQ(studio::detail::WrongShownNumber(), "");
  auto* hud = ShownScreen<GameplayScene>(SceneID::Gameplay);
  hud->ShowItem({});
  Seconds(0.6f);
  ASSERT_TRUE(hud->showingItem && hud->avaibleItem);
  const int left = hud->avaibleItem->levelToUnlock - 1;  // the levels to win from level 1
  auto* bar = engine->FindObjectOfType<LevelProgress>();
  ASSERT_NE(bar, nullptr);
  Check({{Game().levelText.Get(), "LEVEL 1", "LEVEL 2", "the game's title"},
         {bar->levelText.Get(), "1", "0", "the progress bar"},
         {bar->nextText.Get(), "2", "1", "the progress bar's next level"},
         {hud->avaibleItemText.Get(), std::to_string(left), std::to_string(left + 1), "the skin badge"}});
}

// The result of a level: the level won, the rings this tower lost, the best run,
// and the coins (less the win's while they fly, all of them once they arrive).
TEST_F(ShownNumbers, AtLevelCompleteTheLevelTheRingsTheBestRunAndTheCoins) {
  // A studio build promotes another app's video where the shipped game shows the result.
  if (build::kXPromo) GTEST_SKIP();
  services::ServiceOptions o = QuietOptions();
  o.remoteConfig = (dir.path() / "coins.json").string();
  { std::ofstream(o.remoteConfig) << R"({"coins_per_win": 25, "coins_video_multiplier": 3})"; }
  ringfall::testing::ScriptedAds* ads = nullptr;
  Boot(
      o, [&] { ads = &ringfall::testing::ScriptedAds::Install(*engine); }, 31);
  ASSERT_NO_FATAL_FAILURE(IntoPlay());
  ASSERT_EQ(Config::Instance()->CoinsPerWin(), 25);
  Profile::Instance()->SetCoinAmount(100);
  UIComplete* complete = WinWith(3);
  ASSERT_NE(complete, nullptr);
  ASSERT_TRUE(complete->resultRT->gameObject()->activeInHierarchy());
  const std::string best = std::to_string(Statistics::Instance()->BestScore());
  Check({{complete->levelText.Get(), "LEVEL 31", "LEVEL 32", "the screen Complete's level"},
         {complete->ringsText.Get(), "3", "0", "the screen Complete's rings broken"},
         {complete->bestText.Get(), best, best + "1", "the screen Complete's best run"},
         {complete->coinFlyText.Get(), "+25", "+24", "the screen Complete's coins on their way"},
         {complete->coinText.Get(), "100", "99", "the screen Complete's coins"}});
  Seconds(2);  // the coins have arrived
  Check({{complete->coinText.Get(), "125", "100", "the screen Complete's coins"}});
  // A watched video triples them: its "+50" flies in the same way.
  ASSERT_EQ(complete->CoinsOfferState(), UIComplete::CoinsOffer::Shown);
  complete->MultiplyCoins();
  ads->rv.opened();
  ads->rv.ended();
  ads->rv.rewarded({Ads::PLACE_COINS_MULTIPLIER, "coins", 1});
  ads->rv.closed();
  Frames(2);
  ASSERT_EQ(complete->CoinsOfferState(), UIComplete::CoinsOffer::Taken);
  Check({{complete->coinFlyText.Get(), "+50", "+25", "the screen Complete's coins on their way"},
         {complete->coinText.Get(), "125", "150", "the screen Complete's coins"}});
  Seconds(2);
  Check({{complete->coinText.Get(), "175", "125", "the screen Complete's coins"}});
}

// After a win, the next skin is named by the level whose win unlocks it: the
// level the player goes on to.
TEST_F(ShownNumbers, AtLevelCompleteTheLevelThatUnlocksTheNextSkin) {
  Boot(4);
  ASSERT_NO_FATAL_FAILURE(IntoPlay());
  UIComplete* complete = WinWith(0);
  ASSERT_NE(complete, nullptr);
  ASSERT_TRUE(complete->nextBall->gameObject()->activeInHierarchy());
  const int next = Profile::Instance()->Level();
  Check({{complete->nextBallText.Get(), "COMPLETE LEVEL " + std::to_string(next) + " TO UNLOCK",
          "COMPLETE LEVEL " + std::to_string(next + 1) + " TO UNLOCK", "the screen Complete's next skin"}});
}

// The coins in the shop, and the levels left on the popup of a coming skin.
TEST_F(ShownNumbers, TheShopsCoinsAndTheLevelsLeftToASkin) {
  Boot(1);
  Profile::Instance()->SetCoinAmount(40);
  Home()->Shop();
  ASSERT_TRUE(RunUntil([&] { return ShownScreen<UIShop>(SceneID::Shop) != nullptr; }, 120));
  Settle();
  Check({{ShownScreen<UIShop>(SceneID::Shop)->coinText.Get(), "40", "41", "the screen Shop"}});
  Back();
  Settle();

  ASSERT_NO_FATAL_FAILURE(IntoPlay());
  const ShopItemData* item = ShopManager::Instance()->GetNearItem(1);
  ASSERT_NE(item, nullptr);
  Screens().OpenPopup(SceneID::ShowItemPopup, ShopItemData(*item));
  Settle();
  auto* popup = dynamic_cast<ShowItemPopup*>(TopPopup());
  ASSERT_NE(popup, nullptr);
  const int left = item->levelToUnlock - 1;
  Check({{popup->text.Get(), std::to_string(left) + " LEVELS TO GO", std::to_string(left + 1) + " LEVELS TO GO",
          "the popup ShowItemPopup"}});
}

}  // namespace
