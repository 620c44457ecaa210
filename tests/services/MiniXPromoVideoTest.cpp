/*
 * Follows a promotion video from the search through its preparation to the view that plays it,
 * including clicks, damaged files and time-outs. The manager holds the state: a finished search
 * sets showableOne, PrepareVideo moves videoState to Preparing, and ShowingOne is the item the
 * view plays and opens. Tests therefore search first, then prepare, then play. Decoding can be
 * held up through a hook, which makes the time-out reachable. The last test covers the lookup of
 * installed apps.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/device/Device.h"
#include "platform/io/Files.h"
#include "platform/log/Debug.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "services/Analytics.h"
#include "services/MiniXPromoView.h"
#include "services/Utils.h"
#include "services/XPromoFixture.h"
#include "shell/GameManager.h"
#include "shell/screens/UIComplete.h"

using namespace ringfall;
using namespace ringfall::platform;
using ringfall::testing::NearColour;
using ringfall::testing::TickUntil;
using ringfall::testing::XPromoCatalogue;
using ringfall::testing::XPromoItem;
using ringfall::testing::XPromoTest;
using VideoState = MiniXPromoManager::VideoState;

namespace {

// Adds to the catalogue fixture a view built by hand, a ready embedded video and a video that
// never finishes decoding.
class XPromoVideoTest : public XPromoTest {
 protected:
  void SetUp() override {
    XPromoTest::SetUp();
    GameManager::ServicesReady = false;  // analytics events stay queued where the test can count them
  }
  // A view as the level-complete screen has it.
  MiniXPromoView* MakeView() {
    GameObject* o = CreateObject("View");
    o->AddComponent<RectTransform>();
    auto* v = o->AddComponent<MiniXPromoView>();
    // Each part is a child of the view object, so hiding the view hides them all.
    auto child = [&](const char* name) {
      GameObject* c = CreateObject(name, o->transform());
      c->AddComponent<RectTransform>();
      return c;
    };
    v->popup = child("Popup")->GetComponent<RectTransform>();
    v->rawImage = child("Video")->AddComponent<RawImage>();
    v->title = child("Title")->AddComponent<Text>();
    v->incentiveText = child("Incentive")->AddComponent<Text>();
    return v;
  }
  // The embedded catalogue searched and the video prepared, as a level start does.
  void PrepareEmbedded() {
    // The assertions here end only this helper, not the test that called it. A failure is still
    // reported, but the caller's next lines run on.
    Manager().Init("", 0);
    ASSERT_TRUE(Searched());
    Manager().PrepareVideo();
    ASSERT_EQ(Manager().videoState, VideoState::Preparing);
    ASSERT_TRUE(PreparedInTime());
  }
  // The count covers everything queued so far, so tests take it before an action and compare the
  // difference.
  size_t Logged() { return Analytics::Instance()->QueuedAnalyticsEvents(); }
  // A downloaded video "stuck.mp4" whose decoding never starts until the player goes.
  void HoldStuckVideo() {
    Files::CreateDirectories(dir.path() / "MiniXPromo");
    Files::WriteText(dir.path() / "MiniXPromo" / "stuck.mp4", clipBytes);
    // Has to match the version of the "stuck" item in the catalogues below, which is 1. With
    // another number the search would try to download the video.
    Files::WriteText(dir.path() / "MiniXPromo" / "stuck.mp4.version", "1");
    // Only paths with "stuck" in them wait; other videos decode at once. The loop watches cancel
    // because a player being destroyed could otherwise never end its decoding.
    VideoPlayer::SetDecodeHook([](const std::string& path, const std::atomic<bool>& cancel) {
      while (path.find("stuck") != std::string::npos && !cancel)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }
  // The hook is static and would carry over into the next test, so it is taken out here, after the
  // base class has cleaned up.
  void TearDown() override {
    XPromoTest::TearDown();
    VideoPlayer::SetDecodeHook(nullptr);
  }
};

TEST_F(XPromoVideoTest, SwitchedOffNothingIsPreparedAndTheViewHides) {
  Config::Instance()->SwitchOnMiniXPromoForStudio(false);
  if (build::kXPromo) GTEST_SKIP() << "a studio build has the cross-promotion on";
  Manager().Init("", 0);
  ASSERT_TRUE(Searched());
  // The search did finish; it is the switch that makes the manager offer nothing.
  EXPECT_EQ(Manager().ShowableOne(), nullptr);
  Manager().PrepareVideo();
  EXPECT_EQ(Manager().videoState, VideoState::None);
  MiniXPromoView* view = MakeView();
  Frames(1);
  // Shown by hand first, so that the hidden view below is the work of Play and not just its
  // starting state.
  view->gameObject()->SetActive(true);
  EXPECT_FALSE(view->Play());
  EXPECT_FALSE(view->gameObject()->activeSelf());
  EXPECT_FALSE(view->Playing());
}

TEST_F(XPromoVideoTest, PreparedVideoPlaysInTheViewWithItsTextsAndStops) {
  PrepareEmbedded();
  MiniXPromoView* view = MakeView();
  Frames(1);
  EXPECT_FALSE(view->gameObject()->activeSelf());  // hidden from the start
  size_t before = Logged();
  ASSERT_TRUE(view->Play());
  EXPECT_TRUE(view->gameObject()->activeSelf());
  EXPECT_TRUE(view->Playing());
  EXPECT_EQ(view->title->text(), "TITLE embedded");
  EXPECT_EQ(view->incentiveText->text(), "TRY embedded");
  EXPECT_EQ(view->popup->sizeDelta(), Vector2(584, 660));
  VideoPlayer* player = Manager().VideoPlayer();
  ASSERT_EQ(view->rawImage->texture(), player->texture());
  const Texture2D& tex = *player->texture();
  // The clip starts red and turns blue. Reading the same pixel twice proves that frames really
  // reach the texture, not only that the player reports playing.
  EXPECT_TRUE(NearColour(tex.GetPixel(32, 32), {1, 0, 0, 1}));
  ringfall::testing::StepWithVideo(*engine, *player, 40);  // into the clip's blue half
  EXPECT_TRUE(NearColour(tex.GetPixel(32, 32), {0, 0, 1, 1}));

  // A second Play shows the texts again and logs again, without restarting the video.
  double t = player->time();
  EXPECT_TRUE(view->Play());
  EXPECT_DOUBLE_EQ(player->time(), t);
  // One event for each call of Play, even when the video was already running.
  EXPECT_EQ(Logged(), before + 2);

  // A prepared, playing video stops.
  view->Stop();
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(view->Playing());
  // Stopping ends playback only. The video stays prepared, so it can be played again without a new
  // decode.
  EXPECT_TRUE(Manager().VideoPrepared());
  // Preparing the same item again changes nothing.
  Manager().PrepareVideo();
  EXPECT_TRUE(Manager().VideoPrepared());
}

TEST_F(XPromoVideoTest, ClickOpensOnlyStoreAddressesTheDeviceAllows) {
  PrepareEmbedded();
  MiniXPromoView* view = MakeView();
  Frames(1);
  ASSERT_TRUE(view->Play());
  Device::ClearOpenedURLs();
  size_t before = Logged();
  LogCapture log;
  // Script and file schemes, a shell command, nothing at all, an address without a host and one
  // with a space in it.
  for (const char* bad :
       {"javascript:alert(1)", "file:///etc/passwd", "sh -c 'xdg-open http://x'", "", "https://", "http://a b"}) {
    // Written straight into the shown item, past the catalogue reader, so the check made at the
    // click has to refuse it.
    Manager().ShowingOne->storeUrl = bad;
    view->Click();
    EXPECT_TRUE(Device::OpenedURLs().empty()) << bad;
  }
  // A refused click must not count as a click in the analytics.
  EXPECT_EQ(Logged(), before);
  Manager().ShowingOne->storeUrl = "market://details?id=com.test.embedded";
  view->Click();
  EXPECT_EQ(Device::OpenedURLs(), std::vector<std::string>{"market://details?id=com.test.embedded"});
  EXPECT_EQ(Logged(), before + 1);

  // Nothing shown: nothing opens, nothing is logged.
  Manager().ShowingOne = nullptr;
  view->Click();
  // The one address is still the store page opened above.
  EXPECT_EQ(Device::OpenedURLs().size(), 1u);
  EXPECT_EQ(Logged(), before + 1);
}

TEST_F(XPromoVideoTest, DamagedDownloadedVideoIsDroppedAndTheNextItemShows) {
  Serve("/catalogue", XPromoCatalogue({XPromoItem("broken", "broken.mp4", Url("/v/broken"), 1, 1),
                                       XPromoItem("fine", "fine.mp4", Url("/v/fine"), 1, 2)}));
  // The bytes are no video, but the download itself succeeds. The damage comes to light only when
  // the player prepares it, so the search still settles on this item.
  Serve("/v/broken", std::string(5000, '\x13'));
  Serve("/v/fine", clipBytes);
  Manager().Init(Url("/catalogue"), 2);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == MiniXPromoManager::State::Found; }));
  EXPECT_EQ(Manager().showableOne->id, "broken");
  LogCapture log;
  Manager().PrepareVideo();
  MiniXPromoView* view = MakeView();
  // The failure ends in None rather than Preparing, which is what lets a later PrepareVideo start
  // again.
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().videoState == VideoState::None; }));
  EXPECT_EQ(Manager().ShowingOne, nullptr);
  EXPECT_FALSE(Files::Exists(Cache("broken.mp4"))) << "a video that does not play is deleted";
  EXPECT_FALSE(Files::Exists(Cache("broken.mp4.version")));
  Frames(1);
  EXPECT_FALSE(view->Play());
  EXPECT_FALSE(view->gameObject()->activeSelf());
  // The failed item is left out of the next search; the next level prepares the other one.
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().state == MiniXPromoManager::State::Found; }));
  EXPECT_EQ(Manager().showableOne->id, "fine");
  Manager().PrepareVideo();
  ASSERT_TRUE(PreparedInTime());
  EXPECT_EQ(Manager().ShowingOne->id, "fine");
  EXPECT_TRUE(view->Play());
}

TEST_F(XPromoVideoTest, PreparationThatNeverEndsGivesUpAfterTheTimeOut) {
  HoldStuckVideo();
  // Load takes the catalogue text directly, so no download or version number is involved.
  Manager().Load(XPromoCatalogue(
      {XPromoItem("stuck", "stuck.mp4", Url("/v/stuck"), 1, 1), XPromoItem("embedded", "embedded.mp4", "", 1, 2)}));
  ASSERT_TRUE(Searched());
  // Version file and video there: available without a download.
  ASSERT_EQ(Manager().showableOne->id, "stuck");
  Manager().PrepareVideo();
  ASSERT_EQ(Manager().videoState, VideoState::Preparing);
  int frames = 0;
  // The bound of 600 frames, 10 s at 60 a second, keeps the test from hanging should the time-out
  // never come.
  while (Manager().videoState == VideoState::Preparing && frames < 600) {
    engine->Tick();
    ++frames;
  }
  // 21 polls with 20 waits of 0.1 s between them: 2 s of game time.
  EXPECT_NEAR(frames / 60.0, 2.0, 0.05);
  EXPECT_EQ(Manager().videoState, VideoState::None);
  EXPECT_EQ(Manager().ShowingOne, nullptr);
  // The preparing state ended, so the next level prepares the next item.
  ASSERT_TRUE(Searched());
  EXPECT_EQ(Manager().showableOne->id, "embedded");
  Manager().PrepareVideo();
  ASSERT_TRUE(PreparedInTime());
}

TEST_F(XPromoVideoTest, ATimeOutDuringASearchLeavesThatSearchTheOnlyOne) {
  HoldStuckVideo();
  // The first item's video is not there yet (404), so the search settles on the stuck one.
  Manager().Load(XPromoCatalogue({XPromoItem("later", "later.mp4", Url("/v/later"), 1, 1),
                                  XPromoItem("stuck", "stuck.mp4", Url("/v/stuck"), 1, 2)}));
  ASSERT_TRUE(Searched());
  ASSERT_EQ(Manager().showableOne->id, "stuck");
  Manager().PrepareVideo();
  // A resume searches again; this time the first video's download hangs.
  {
    std::lock_guard<std::mutex> lock(m);
    held.insert("/v/later");
  }
  // The resume starts the search within the call, as the next check shows, while the preparation
  // is still running.
  engine->SetPaused(false);
  ASSERT_EQ(Manager().state, MiniXPromoManager::State::Finding);
  ASSERT_TRUE(TickUntil(*engine, [&] { return Manager().videoState != VideoState::Preparing; }));
  // The preparation timed out while the search ran: the search is still the only one.
  EXPECT_EQ(Manager().videoState, VideoState::None);
  EXPECT_EQ(Manager().state, MiniXPromoManager::State::Finding);
  // Two more attempts to start a search, after the time-out. Both have to be ignored while the
  // first one waits for its download.
  engine->SetPaused(false);
  Manager().FindAppropriate();
  released = true;
  Serve("/v/later", clipBytes);
  ASSERT_TRUE(Searched());
  // One request was answered with 404 and one was held. A second search running alongside would
  // have made it three.
  EXPECT_EQ(Hits("/v/later"), 2);
  EXPECT_EQ(Manager().showableOne->id, "later");
}

TEST_F(XPromoVideoTest, LevelCompleteNextStopsTheVideo) {
  PrepareEmbedded();
  GameObject* screen = CreateObject("Complete");
  auto* complete = screen->AddComponent<UIComplete>();
  MiniXPromoView* view = MakeView();
  // The view sits under the screen as in the game, and the screen also holds a pointer to it.
  view->transform()->SetParent(screen->transform(), false);
  complete->miniXPromoView = view;
  Frames(1);
  ASSERT_TRUE(view->Play());
  ASSERT_TRUE(Manager().VideoPlayer()->isPlaying());
  complete->Next();
  EXPECT_FALSE(Manager().VideoPlayer()->isPlaying());
}

TEST_F(XPromoVideoTest, InstalledAppsComeFromTheListOrTheDataFolder) {
  // An empty optional means no list was given, so the answer comes from the file in the data
  // folder.
  Device::SetInstalledApps(std::nullopt);
  // Holds a comment line, an indented name and trailing blanks with a carriage return. The names
  // must match after trimming.
  Files::WriteText(dir.path() / Device::kInstalledAppsFile, "# installed here\ncom.a.one\n  com.b.two  \r\n");
  struct Case {
    const char* name;
    // The last two cases check that neither an empty name nor the text of the comment line counts
    // as an installed app.
    bool installed;
  } cases[] = {{"com.a.one", true}, {"com.b.two", true}, {"com.c", false}, {"", false}, {"# installed here", false}};
  for (const Case& c : cases) EXPECT_EQ(Utils::IsAppInstalled(c.name), c.installed) << c.name;
  // A given list replaces the file instead of adding to it, so com.a.one no longer counts.
  Device::SetInstalledApps(std::vector<std::string>{"com.c"});
  EXPECT_TRUE(Utils::IsAppInstalled("com.c"));
  EXPECT_FALSE(Utils::IsAppInstalled("com.a.one"));
}

}  // namespace
