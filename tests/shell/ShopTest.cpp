// The shop in the booted game: what each slot offers under the unlock rules,
// buying with coins, unlocking by a rewarded video, choosing a skin, all kept
// across a restart; the item popup that leads to the shop; the game paused
// while either is open.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Ball.h"
#include "player/Profile.h"
#include "player/ShopData.h"
#include "player/ShopManager.h"
#include "shell/screens/ShowItemPopup.h"
#include "shell/screens/UIShop.h"
#include "support/BootedGame.h"
#include "support/RecordingSink.h"
#include "support/ScriptedAds.h"

namespace ringfall::testing {
namespace {

using namespace platform;

constexpr const char* kStarter = "ball_classic";
constexpr const char* kLevelSkin = "ball_tennis";  // level 3
constexpr const char* kCoinSkin = "ball_ruby";     // 50 coins here
constexpr const char* kVideoSkin = "ball_watermelon";

class ShopTest : public BootedGameTest {
 protected:
  // A new run of the game booted to home, with the scripted ads (or the game's
  // own local ad network) and the recording sink, on the game's catalogue with
  // its first coin skin priced 50.
  void Start(bool localAds = false) {
    events.clear();
    Boot(QuietOptions(), [this, localAds] {
      if (!localAds) ads = &ScriptedAds::Install(*engine);
      services::ServiceHost::Of(*engine).SetPrimarySink(std::make_unique<RecordingSink>(events));
    });
    for (BallSkin& s : ShopManager::Instance()->data->ballSkins)
      if (s.id == kCoinSkin) s.price = 50;
  }

  UIShop* Shop() { return dynamic_cast<UIShop*>(Screens().GetLoadedScene(SceneID::Shop)); }
  bool ShopShown() {
    UIShop* s = Shop();
    return s && s->gameObject()->activeInHierarchy();
  }
  // Through home's shop button, as a player opens it.
  void OpenShop() {
    ASSERT_NE(Home(), nullptr);
    TapOn(engine->Find("ShopButton")->transform());
    Settle();
    ASSERT_TRUE(ShopShown());
  }
  void CloseShop() {
    Back();
    Settle();
    ASSERT_FALSE(ShopShown());
  }
  ShopItemView& Slot(const std::string& id) {
    for (auto& slot : Shop()->targetItems)
      if (slot->data && slot->data->id == id) return *slot.Get();
    ADD_FAILURE() << "no slot shows " << id;
    return *Shop()->targetItems.front().Get();
  }
  static bool Shown(const Ref<GameObject>& o) { return o && o->activeSelf(); }
  static bool Shown(Component* c) { return c && c->gameObject()->activeSelf(); }
  int Count(const std::string& name) const { return static_cast<int>(std::count(events.begin(), events.end(), name)); }
  int LevelStarts() const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [](const std::string& e) {
      return e.rfind("level_", 0) == 0 && e.size() > 6 && e.ends_with("_start");
    }));
  }
  std::string BallModel() { return Gameplay::Instance()->GetBall()->Model()->gameObject()->name(); }
  // Runs until the reloaded level plays behind a fresh home screen.
  void AwaitReload(int startsBefore) {
    RunUntil([&] { return LevelStarts() > startsBefore && Home() && !Screens().Busy(); }, 200);
    ASSERT_GT(LevelStarts(), startsBefore) << "the gameplay screen was reloaded";
    Settle();
  }

  // The shown video opens, then plays to its end (its reward granted) or is closed early.
  void PlayVideo(bool toTheEnd) {
    ads->rv.opened();
    if (toTheEnd) {
      ads->rv.ended();
      ads->rv.rewarded({"SkinShop", "skin", 1});
    }
    ads->rv.closed();
  }
  int VideosShown() const { return ads->Count("ShowRewardedVideo SkinShop"); }

  ScriptedAds* ads = nullptr;
  std::vector<std::string> events;
};

// What each slot offers, for the profile's level, coins and skin in use.
TEST_F(ShopTest, EachSlotOffersWhatTheUnlockRulesAllow) {
  enum class Offer { LevelNeeded, Buy, BuyDisabled, Video, Select, InUse };
  struct Case {
    const char* what;
    int level, coins;
    const char* inUse;
    const char* id;
    Offer offer;
    const char* caption;  // the level or the price under the picture
  };
  const Case cases[] = {
      {"a level skin before its level", 2, 0, kStarter, kLevelSkin, Offer::LevelNeeded, "Level 3"},
      {"a level skin at its level", 3, 0, kStarter, kLevelSkin, Offer::Select, nullptr},
      {"a level skin reached and in use", 3, 0, kLevelSkin, kLevelSkin, Offer::InUse, nullptr},
      {"the starting skin, owned", 3, 0, kLevelSkin, kStarter, Offer::Select, nullptr},
      {"the starting skin in use", 1, 0, kStarter, kStarter, Offer::InUse, nullptr},
      {"a coin skin one coin short", 1, 49, kStarter, kCoinSkin, Offer::BuyDisabled, "50"},
      {"a coin skin with exactly its price", 1, 50, kStarter, kCoinSkin, Offer::Buy, "50"},
      {"a video skin", 1, 0, kStarter, kVideoSkin, Offer::Video, nullptr},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profile& profile = *Profile::Instance();
    profile.SetLevel(c.level);
    profile.SetCoinAmount(c.coins);
    profile.SetBallSkinName(c.inUse);
    OpenShop();  // every showing refills the slots
    ShopItemView& slot = Slot(c.id);
    const bool locked = c.offer == Offer::LevelNeeded || c.offer == Offer::Buy || c.offer == Offer::BuyDisabled ||
                        c.offer == Offer::Video;
    EXPECT_TRUE(Shown(slot.image.Get()));
    EXPECT_EQ(Shown(slot.lockIcon), locked);
    EXPECT_EQ(slot.image->color(), locked ? ShopItemView::kLockedTint : Color::White());
    EXPECT_NE(slot.image->sprite(), nullptr) << "the skin's picture";
    EXPECT_EQ(Shown(slot.levelText.Get()), c.offer == Offer::LevelNeeded);
    EXPECT_EQ(Shown(slot.buyButton.Get()), c.offer == Offer::Buy || c.offer == Offer::BuyDisabled);
    EXPECT_EQ(Shown(slot.adButton), c.offer == Offer::Video);
    EXPECT_EQ(Shown(slot.selectButton), c.offer == Offer::Select);
    EXPECT_EQ(Shown(slot.selectedIcon), c.offer == Offer::InUse);
    EXPECT_FALSE(Shown(slot.comingSoon));
    if (c.offer == Offer::LevelNeeded) {
      EXPECT_EQ(slot.levelText->text(), c.caption);
    }
    if (c.offer == Offer::Buy || c.offer == Offer::BuyDisabled) {
      EXPECT_EQ(slot.priceText->text(), c.caption);
      EXPECT_EQ(slot.buyButton->interactable(), c.offer == Offer::Buy);
    }
    EXPECT_EQ(Shop()->coinText->text(), std::to_string(c.coins));
    CloseShop();
  }
  // The slots past the catalogue are coming soon.
  OpenShop();
  const size_t skins = ShopManager::Instance()->BallSkins().size();
  ASSERT_LT(skins, UIShop::kSlots);
  for (size_t i = skins; i < UIShop::kSlots; ++i) {
    ShopItemView& slot = *Shop()->targetItems[i].Get();
    EXPECT_FALSE(slot.data.has_value());
    EXPECT_TRUE(Shown(slot.comingSoon)) << i;
    EXPECT_FALSE(Shown(slot.image.Get()) || Shown(slot.buyButton.Get()) || Shown(slot.selectButton)) << i;
  }
}

// A skin priced 50 with 49 coins stays in the shop; with exactly 50 it is bought,
// taken into use at once, and kept with 0 coins after a restart.
TEST_F(ShopTest, ACoinSkinBoughtWithExactlyItsPrice) {
  Start();
  Profile::Instance()->SetCoinAmount(49);
  OpenShop();
  TapOn(Slot(kCoinSkin).buyButton.Get());
  Settle();
  EXPECT_EQ(Profile::Instance()->CoinAmount(), 49);
  EXPECT_FALSE(Profile::Instance()->BallSkinOwned(kCoinSkin));
  EXPECT_TRUE(ShopShown());
  CloseShop();

  Profile::Instance()->SetCoinAmount(50);
  OpenShop();
  const int starts = LevelStarts();
  TapOn(Slot(kCoinSkin).buyButton.Get());
  EXPECT_EQ(Profile::Instance()->CoinAmount(), 0);
  EXPECT_TRUE(Profile::Instance()->BallSkinOwned(kCoinSkin));
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kCoinSkin);
  AwaitReload(starts);
  EXPECT_FALSE(ShopShown());
  EXPECT_EQ(BallModel(), "Ruby") << "the level starts again with the new ball";
  EXPECT_EQ(Count(std::string("character_buy_") + kCoinSkin), 1);
  EXPECT_EQ(Count(std::string("character_select_") + kCoinSkin), 0) << "bought means chosen already";

  Start();
  EXPECT_EQ(Profile::Instance()->CoinAmount(), 0);
  EXPECT_TRUE(Profile::Instance()->BallSkinOwned(kCoinSkin));
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kCoinSkin);
  OpenShop();
  EXPECT_TRUE(Shown(Slot(kCoinSkin).selectedIcon));
  EXPECT_TRUE(Shown(Slot(kStarter).selectButton)) << "the starting skin stays owned";
}

// A video skin unlocks only after a watched video; any other outcome leaves
// everything as it was, the shop still open.
TEST_F(ShopTest, AVideoSkinUnlocksOnlyAfterAWatchedVideo) {
  enum class Outcome { NotReady, Closed, Failed, Watched };
  Start();
  OpenShop();
  for (Outcome outcome : {Outcome::NotReady, Outcome::Closed, Outcome::Failed}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    ads->rewardedAvailable = outcome != Outcome::NotReady;
    const int shows = VideosShown();
    TapOn(Slot(kVideoSkin).adButton->transform());
    if (outcome != Outcome::NotReady) {
      ASSERT_EQ(VideosShown(), shows + 1) << "a video for the shop's place";
      if (outcome == Outcome::Closed)
        PlayVideo(false);
      else
        ads->rv.showFailed({520, "no creative"});
    } else {
      EXPECT_EQ(VideosShown(), shows) << "nothing to show";
    }
    Frames(30);
    EXPECT_FALSE(Profile::Instance()->BallSkinOwned(kVideoSkin));
    EXPECT_EQ(Profile::Instance()->BallSkinName(), kStarter);
    EXPECT_TRUE(ShopShown());
    EXPECT_TRUE(Shown(Slot(kVideoSkin).adButton));
  }
  ads->rewardedAvailable = true;
  const int starts = LevelStarts();
  TapOn(Slot(kVideoSkin).adButton->transform());
  Frames(10);  // the video plays
  PlayVideo(true);
  Frames(1);
  EXPECT_TRUE(Profile::Instance()->BallSkinOwned(kVideoSkin));
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kVideoSkin);
  AwaitReload(starts);
  EXPECT_FALSE(ShopShown());
  EXPECT_EQ(BallModel(), "Watermelon");
  const std::string unlocked = std::string("character_unlock_by_ad_") + kVideoSkin;
  auto at = std::find(events.begin(), events.end(), unlocked);
  ASSERT_NE(at, events.end());
  ASSERT_NE(at + 1, events.end());
  EXPECT_EQ(*(at + 1), std::string("character_buy_") + kVideoSkin) << "the unlock, then the purchase";
  EXPECT_EQ(Count(unlocked), 1);

  Start();
  EXPECT_TRUE(Profile::Instance()->BallSkinOwned(kVideoSkin));
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kVideoSkin);
}

// The game's own ad network: its video, played to its end over the shop, unlocks the skin.
TEST_F(ShopTest, TheLocalAdNetworksVideoWatchedToItsEndUnlocksTheSkin) {
  Start(/*localAds=*/true);
  OpenShop();
  const int starts = LevelStarts();
  TapOn(Slot(kVideoSkin).adButton->transform());
  Seconds(2.f);
  EXPECT_FALSE(Profile::Instance()->BallSkinOwned(kVideoSkin)) << "not before the video's end";
  Seconds(5.f);
  EXPECT_TRUE(Profile::Instance()->BallSkinOwned(kVideoSkin));
  AwaitReload(starts);
  EXPECT_EQ(BallModel(), "Watermelon");
}

// Choosing a reached skin logs it once and restarts the level with it; what is
// tapped while the shop goes changes nothing.
TEST_F(ShopTest, ChoosingASkinRestartsTheLevelWithIt) {
  Start();
  Profile::Instance()->SetLevel(3);
  Profile::Instance()->SetScore(12);
  OpenShop();
  int starts = LevelStarts();
  TapOn(Slot(kLevelSkin).selectButton->transform());
  TapOn(Slot(kStarter).selectButton->transform());  // a second choice while the shop goes: ignored
  Back();
  AwaitReload(starts);
  EXPECT_FALSE(ShopShown());
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kLevelSkin);
  EXPECT_EQ(BallModel(), "Tennis");
  EXPECT_EQ(Count(std::string("character_select_") + kLevelSkin), 1);
  EXPECT_EQ(Count(std::string("character_select_") + kStarter), 0);
  EXPECT_EQ(LevelStarts(), starts + 1) << "one reload";
  EXPECT_FALSE(Profile::Instance()->BallSkinOwned(kLevelSkin)) << "a level skin is never added to the owned list";
  EXPECT_EQ(Profile::Instance()->Level(), 3);
  EXPECT_EQ(Profile::Instance()->Score(), 12);

  Start();
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kLevelSkin);
  EXPECT_EQ(BallModel(), "Tennis");
}

// A second choice made while the shop is already going (a late callback, say,
// rather than a tap, which the fading shop no longer takes) changes nothing.
TEST_F(ShopTest, ASecondChoiceWhileTheShopClosesIsIgnored) {
  Start();
  Profile::Instance()->SetLevel(3);
  OpenShop();
  int starts = LevelStarts();
  Slot(kLevelSkin).Select();
  Slot(kStarter).Select();
  AwaitReload(starts);
  EXPECT_EQ(Profile::Instance()->BallSkinName(), kLevelSkin);
  EXPECT_EQ(LevelStarts(), starts + 1) << "one reload";
}

TEST_F(ShopTest, TheShopPausesTheGameAndItsBackKeyResumesIt) {
  Start();
  Tap({540, 900});  // home closes, the level plays
  Settle();
  ASSERT_TRUE(Gameplay::Instance()->IsPlaying());
  Screens().OpenScene(SceneID::Shop);
  Settle();
  EXPECT_TRUE(Gameplay::Instance()->IsPaused());
  CloseShop();
  EXPECT_TRUE(Gameplay::Instance()->IsPlaying());
}

TEST_F(ShopTest, TheItemPopupTellsTheLevelsLeftAndLeadsToTheShop) {
  EXPECT_EQ(ShowItemPopup::LevelsLeftText(1), "Only 1 more level to unlock");
  EXPECT_EQ(ShowItemPopup::LevelsLeftText(0), "Only 1 more level to unlock");
  EXPECT_EQ(ShowItemPopup::LevelsLeftText(3), "Only 3 more levels to unlock");

  Start();
  Tap({540, 900});
  Settle();
  ASSERT_TRUE(Gameplay::Instance()->IsPlaying());
  const ShopItemData* near = ShopManager::Instance()->GetNearItem(1);
  ASSERT_NE(near, nullptr);
  ASSERT_EQ(near->id, kLevelSkin);
  Screens().OpenPopup(SceneID::ShowItemPopup, ShopItemData(*near));
  Settle();
  auto* popup = dynamic_cast<ShowItemPopup*>(TopPopup());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(Gameplay::Instance()->IsPaused());
  // The skin of level 3: levels 1 and 2 to win.
  EXPECT_EQ(popup->text->text(), "Only 2 more levels to unlock");
  EXPECT_EQ(popup->label->text(), "UNLOCK NEW CHARACTER");
  EXPECT_EQ(popup->moreText->text(), "MORE CHARACTERS");
  EXPECT_NE(popup->itemImage->sprite(), nullptr);
  // Its close button lets the game play on.
  TapOn(engine->Find("CloseButton")->transform());
  Settle();
  EXPECT_EQ(TopPopup(), nullptr);
  EXPECT_TRUE(Gameplay::Instance()->IsPlaying());

  // Its more button opens the shop; the game stays paused until the shop closes.
  Screens().OpenPopup(SceneID::ShowItemPopup, ShopItemData(*near));
  Settle();
  TapOn(engine->Find("MoreButton")->transform());
  Settle();
  EXPECT_EQ(TopPopup(), nullptr);
  EXPECT_TRUE(ShopShown());
  EXPECT_TRUE(Gameplay::Instance()->IsPaused());
  CloseShop();
  EXPECT_TRUE(Gameplay::Instance()->IsPlaying());
}

}  // namespace
}  // namespace ringfall::testing
