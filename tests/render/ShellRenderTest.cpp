// The shell's screens as a player sees them, booted through the boot scene and
// drawn offscreen: the splash goes, home sits over the level, popups dim it, an
// ad covers everything, the toast shows over the game.
// With RINGFALL_RENDER_OUT set, each picture is written there.
#include <gtest/gtest.h>

#include <cstdlib>

#include "content/GameContent.h"
#include "content/ShellScenes.h"
#include "core/Gameplay.h"
#include "platform/backend/sdl/SdlBackend.h"
#include "player/Profile.h"
#include "platform/ui/RectTransform.h"
#include "player/ShopManager.h"
#include "platform/ui/Text.h"
#include "services/Ads.h"
#include "services/LocalAdNetwork.h"
#include "services/ServiceHost.h"
#include "services/Toast.h"
#include "shell/SceneManager.h"
#include "shell/screens/DailyGiftView.h"
#include "shell/screens/UIComplete.h"
#include "support/OffscreenGame.h"

namespace ringfall {
namespace {

using namespace platform;

float Brightness(Color c) { return (c.r + c.g + c.b) / 3.f; }

class ShellRender : public testing::OffscreenTest {
 protected:
  ShellRender() { seed = 3; }
  void SetUp() override {
    StartBoot(LocalOptions());
    ASSERT_NE(engine, nullptr);
  }
};

TEST_F(ShellRender, HomeOverTheLevelThenTheExitPopupDimsIt) {
  engine->RunFrames(2);
  Picture splash = Shot("splash.png");
  engine->RunFrames(60);
  SceneManager* screens = SceneManager::Instance();
  ASSERT_NE(screens, nullptr);
  ASSERT_NE(screens->GetLoadedScene(SceneID::Home), nullptr);
  EXPECT_FALSE(screens->SplashShown());
  Picture home = Shot("home.png");
  // The splash is one dark colour where home shows the level's bright backdrop.
  EXPECT_LT(Brightness(splash.At(20, 480)), 0.15f);
  EXPECT_GT(std::abs(Brightness(home.At(20, 480)) - Brightness(splash.At(20, 480))), 0.05f);
  // The two switches and the two buttons are drawn as solid plates.
  for (auto [x, y] : {std::pair{70, 95}, std::pair{470, 95}, std::pair{205, 810}, std::pair{335, 810}})
    EXPECT_GT(home.At(x, y).a, 0.99f) << x << "," << y;
  // Both switches off, and on again.
  for (const char* name : {"SfxToggle", "VibrationToggle"}) {
    Vector3 corners[4];
    engine->Find(name)->GetComponent<RectTransform>()->GetScreenCorners(corners);
    const Vector2 at{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    engine->input().FingerDown(0, at);
    engine->RunFrames(1);
    engine->input().FingerUp(0, at);
    engine->RunFrames(1);
  }
  engine->RunFrames(10);
  Shot("home-switches-off.png");

  Back();
  engine->RunFrames(59);
  ASSERT_EQ(screens->VisiblePopups().size(), 1u);
  Picture exit = Shot("exit.png");
  // Outside the card the level is dimmed; the card holds its title and buttons.
  EXPECT_LT(Brightness(exit.At(20, 100)), Brightness(home.At(20, 100)) * 0.5f);
  Back();
  engine->RunFrames(59);
  EXPECT_TRUE(screens->VisiblePopups().empty()) << "the back key closes the exit popup";
  EXPECT_NE(screens->GetLoadedScene(SceneID::Home), nullptr) << "home stays";
}

// The shop over home: the header with the coins and 21 slots, the skin in use
// outlined, the skins not reached locked; then the popup that teases a skin,
// which dims the level.
TEST_F(ShellRender, TheShopGridAndTheItemPopup) {
  engine->RunFrames(62);
  SceneManager* screens = SceneManager::Instance();
  ASSERT_NE(screens, nullptr);
  Picture home = Shot("home-before-shop.png");
  // Some way into the game: two level skins reached, one in use, coins for the first coin skin.
  Profile* profile = Profile::Instance();
  profile->SetLevel(7);
  profile->SetCoinAmount(120);
  profile->SetBallSkinName("ball_ocean");
  screens->OpenScene(SceneID::Shop);
  engine->RunFrames(40);
  ASSERT_NE(screens->GetLoadedScene(SceneID::Shop), nullptr);
  Picture shop = Shot("shop-some-way-in.png");
  // The backdrop darkens the level; the first slot's plate is drawn solid.
  EXPECT_LT(Brightness(shop.At(20, 100)), Brightness(home.At(20, 100)) * 0.5f);
  EXPECT_GT(shop.At(100, 155).a, 0.99f);
  Back();
  engine->RunFrames(39);

  const ShopItemData* near = ShopManager::Instance()->GetNearItem(profile->Level());
  ASSERT_NE(near, nullptr);
  screens->OpenPopup(SceneID::ShowItemPopup, ShopItemData(*near));
  engine->RunFrames(60);
  ASSERT_EQ(screens->VisiblePopups().size(), 1u);
  Picture popup = Shot("item-popup-three-levels-away.png");
  EXPECT_LT(Brightness(popup.At(20, 100)), Brightness(home.At(20, 100)) * 0.5f);
}

TEST_F(ShellRender, TheRewardedVideoCoversEverythingThenTheToastShowsOverTheGame) {
  engine->RunFrames(90);
  ASSERT_NE(SceneManager::Instance()->GetLoadedScene(SceneID::Home), nullptr);
  Picture home = Shot("home-before-ad.png");
  RewardedVideoState outcome = RewardedVideoState::NotReady;
  Ads::Instance()->ShowRewardedVideo("revive", [&](RewardedVideoState s) { outcome = s; });
  engine->RunFrames(150);
  auto& network = dynamic_cast<services::LocalAdNetwork&>(services::ServiceHost::Of(*engine).ads());
  ASSERT_NE(network.Shown(), nullptr);
  Picture ad = Shot("ad-rewarded.png");
  // Its own dark backdrop over the level, the gold "AD" tag top left, the close
  // button top right (on a 540 x 960 window: half the canvas).
  EXPECT_LT(Brightness(ad.At(10, 480)), 0.1f);
  EXPECT_GT(std::abs(Brightness(home.At(10, 480)) - Brightness(ad.At(10, 480))), 0.05f);
  Color tag = ad.At(56, 66);
  EXPECT_GT(tag.r, 0.8f);
  EXPECT_GT(tag.g, 0.6f);
  EXPECT_LT(tag.b, 0.3f);
  EXPECT_GT(Brightness(ad.At(540 - 59, 83)), 0.05f) << "the close button's plate";
  engine->RunFrames(200);
  EXPECT_EQ(outcome, RewardedVideoState::Watched);

  Ads::Instance()->ShowMessage(Ads::REWARDED_VIDEO_FAIL_MESSAGE);
  engine->RunFrames(30);
  Picture toast = Shot("toast.png");
  // The pill sits in the lower half, clear of home's buttons, darker than the level behind it.
  Vector3 pill[4];
  services::Toast::Current()->transform()->Find("Pill")->gameObject()->GetComponent<RectTransform>()->GetScreenCorners(
      pill);
  const int y = 960 - static_cast<int>((pill[0].y + pill[2].y) * 0.5f);
  EXPECT_GT(y, 480);
  EXPECT_LT(Brightness(toast.At(270, y)), Brightness(home.At(270, y)) - 0.1f);
}

}  // namespace
}  // namespace ringfall

namespace ringfall {
namespace {

// Every screen once, for a look at phone size (written with RINGFALL_RENDER_OUT).
TEST_F(ShellRender, EveryScreenDrawsOverTheLevel) {
  engine->RunFrames(60);
  SceneManager* screens = SceneManager::Instance();
  ASSERT_NE(screens, nullptr);
  // Into play first, as a player would be when these screens come.
  Tap(270, 480);
  engine->RunFrames(29);
  ASSERT_EQ(screens->GetLoadedScene(SceneID::Home), nullptr);
  auto settle = [&] {
    Settle();
    engine->RunFrames(40);
  };
  auto shot = [&](const char* name, SceneID id) {
    Picture p = Shot(name);
    EXPECT_NE(screens->GetLoadedScene(id), nullptr) << name;
    return p;
  };
  Profile::Instance()->SetLevel(5);
  screens->OpenScene(SceneID::Complete);
  settle();
  shot("complete.png", SceneID::Complete);
  screens->CloseScene(SceneID::Complete);
  settle();
  Profile::Instance()->SetLevel(3);
  screens->OpenScene(SceneID::Complete);
  settle();
  shot("complete-new-skin.png", SceneID::Complete);
  screens->CloseScene(SceneID::Complete);
  screens->OpenScene(SceneID::Shop);
  settle();
  shot("shop.png", SceneID::Shop);
  screens->CloseScene(SceneID::Shop);
  settle();
  const ShopItemData* near = ShopManager::Instance()->GetNearItem(1);
  ASSERT_NE(near, nullptr);
  screens->OpenPopup(SceneID::ShowItemPopup, *near);
  settle();
  shot("item-popup.png", SceneID::ShowItemPopup);
  screens->ClosePopup();
  screens->OpenPopup(SceneID::Rate);
  settle();
  shot("rate.png", SceneID::Rate);
  screens->ClosePopup();
  screens->OpenScene(SceneID::Revive);
  settle();
  Picture revive = shot("revive.png", SceneID::Revive);
  ASSERT_TRUE(RunUntil([] { return Ads::Instance()->RewardedVideoReady(); }, 600));
  Ads::Instance()->ShowRewardedVideo("revive", [](RewardedVideoState) {});
  engine->RunFrames(150);
  Picture ad = Shot("ad.png");
  // The ad covers everything: its backdrop is not the revive screen's picture
  // (both are dark; the level's colours show through the revive screen's dim).
  int differ = 0;
  for (int y = 100; y < 900; y += 40)
    for (int x = 20; x < 520; x += 40) {
      Color a = ad.At(x, y), r = revive.At(x, y);
      if (std::abs(a.r - r.r) + std::abs(a.g - r.g) + std::abs(a.b - r.b) > 0.15f) ++differ;
    }
  EXPECT_GT(differ, 100);

  // With no skin near, level complete shows the level's result.
  engine->RunFrames(400);  // the ad plays out
  screens->CloseScene(SceneID::Revive);
  settle();
  // A level won far from any skin (30, into play, won at once).
  engine->input().FingerDown(0, {270, 480});
  engine->RunFrames(1);
  engine->input().FingerUp(0, {270, 480});
  settle();
  Profile::Instance()->SetLevel(30);
  Gameplay::Instance()->Win();
  engine->RunFrames(120);
  settle();
  shot("complete-result.png", SceneID::Complete);
}

}  // namespace
}  // namespace ringfall

namespace ringfall {
namespace {

// The economy's two moments by touch, with the local ad network's real video: the
// daily gift taken on home ("+20" rising from it), then a win's coins multiplied
// ("+20" on its way to the wallet after the video).
TEST_F(ShellRender, TheDailyGiftTakenThenAWinsCoinsMultiplied) {
  engine->RunFrames(62);
  SceneManager* screens = SceneManager::Instance();
  ASSERT_NE(screens, nullptr);
  auto* home = screens->GetLoadedScene(SceneID::Home);
  ASSERT_NE(home, nullptr);
  auto* gift = home->gameObject()->GetComponentInChildren<DailyGiftView>();
  ASSERT_TRUE(gift && gift->Shown());
  TapOn(gift->gift.Get());
  engine->RunFrames(24);
  Shot("daily-gift-taken.png");
  EXPECT_EQ(Profile::Instance()->CoinAmount(), 20);
  engine->RunFrames(60);

  Tap(270, 480);
  engine->RunFrames(30);
  ASSERT_EQ(screens->GetLoadedScene(SceneID::Home), nullptr);
  Profile::Instance()->SetLevel(30);
  Gameplay::Instance()->Win();
  ASSERT_TRUE(RunUntil([&] {
    auto* c = dynamic_cast<UIComplete*>(screens->GetLoadedScene(SceneID::Complete));
    return c && c->CoinsOfferState() == UIComplete::CoinsOffer::Shown;
  }, 60 * 5));
  auto* complete = dynamic_cast<UIComplete*>(screens->GetLoadedScene(SceneID::Complete));
  engine->RunFrames(30);
  TapOn(complete->multiplyButton.Get());
  ASSERT_TRUE(RunUntil([&] { return complete->CoinsOfferState() == UIComplete::CoinsOffer::Taken; }, 60 * 8))
      << "the video plays to its end";
  engine->RunFrames(40);
  Shot("coins-multiplied.png");
  EXPECT_EQ(complete->coinFlyText->text(), "+20");
  EXPECT_EQ(Profile::Instance()->CoinAmount(), 20 + 10 + 20);
}

}  // namespace
}  // namespace ringfall
