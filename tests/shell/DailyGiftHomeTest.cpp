// The daily gift on the home screen, on a calendar the test sets: shown while
// due, taken with one tap that does not go into play, gone for the rest of the
// day, never in the way of the touch that starts play, and off when the studio
// turns it off.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Gameplay.h"
#include "platform/device/Calendar.h"
#include "player/Profile.h"
#include "services/ServiceHost.h"
#include "shell/screens/DailyGiftView.h"
#include "support/BootedGame.h"
#include "support/RecordingSink.h"

namespace ringfall::testing {
namespace {

using namespace platform;

class DailyGiftHomeTest : public BootedGameTest {
 protected:
  void SetUp() override {
    BootedGameTest::SetUp();
    Calendar::SetToday([this] { return today; });
  }
  void TearDown() override {
    Calendar::SetToday(nullptr);
    BootedGameTest::TearDown();
  }
  void BootWith(const std::string& remote = "") {
    ASSERT_NO_FATAL_FAILURE(Boot(WithRemote(remote), [this] {
      services::ServiceHost::Of(*engine).SetPrimarySink(std::make_unique<RecordingSink>(events));
    }));
  }
  DailyGiftView& View() { return *Home()->gameObject()->GetComponentInChildren<DailyGiftView>(); }
  bool GiftShown() { return HomeShown() && View().gift->gameObject()->activeInHierarchy(); }
  int Coins() { return Profile::Instance()->CoinAmount(); }

  int today = Calendar::DayNumber(2024, 6, 1);
  std::vector<std::string> events;
};

TEST_F(DailyGiftHomeTest, OneTapTakesTodaysGiftAndHomeStays) {
  BootWith();
  ASSERT_TRUE(GiftShown());
  EXPECT_EQ(View().coinsText->text(), "+20");
  EXPECT_EQ(View().dayText->text(), "DAY 1");
  // The caption under the gift is part of its button.
  TapOn(View().dayText.Get());
  EXPECT_EQ(Coins(), 20);
  EXPECT_TRUE(HomeShown()) << "the tap on the gift is not the touch that starts play";
  EXPECT_EQ(View().takenText->text(), "+20");
  Seconds(1.5f);
  EXPECT_FALSE(GiftShown());
  EXPECT_FALSE(View().taken->gameObject()->activeSelf()) << "the \"+20\" has risen and gone";
  EXPECT_EQ(std::count(events.begin(), events.end(), "daily_gift_1"), 1);

  // The same day: no gift on the next home screens; the next day, day 2's.
  BootWith();
  EXPECT_FALSE(GiftShown());
  ++today;
  BootWith();
  ASSERT_TRUE(GiftShown());
  EXPECT_EQ(View().coinsText->text(), "+30");
  EXPECT_EQ(View().dayText->text(), "DAY 2");
  TapOn(View().gift.Get());
  TapOn(View().gift.Get());
  EXPECT_EQ(Coins(), 50) << "one tap, one gift";
}

// A touch anywhere but on the gift goes on into play, as without a gift; where
// the gift would be, with the gift off, too.
TEST_F(DailyGiftHomeTest, TheGiftNeverStandsInTheWayOfPlay) {
  BootWith();
  ASSERT_TRUE(GiftShown());
  const Vector2 at = CentreOf(View().gift.Get());
  Tap(540, 1100);
  Seconds(0.5f);
  EXPECT_EQ(Home(), nullptr) << "into play";
  EXPECT_EQ(Coins(), 0);

  BootWith(R"({"daily_gift_coins": ""})");
  EXPECT_FALSE(GiftShown()) << "the studio turned it off";
  Tap(at);
  Seconds(0.5f);
  EXPECT_EQ(Home(), nullptr) << "nothing there takes the touch";
  EXPECT_EQ(Coins(), 0);
}

}  // namespace
}  // namespace ringfall::testing
