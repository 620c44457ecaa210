// The daily gift's days: a run of consecutive days, a missed day, the last day
// wrapping to the first, a clock set back, the gift off; and the gift taken
// through the settings and the profile on a calendar the test sets.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "platform/device/Calendar.h"
#include "platform/io/KeyValueStore.h"
#include "player/DailyGift.h"
#include "player/PlayerFixture.h"
#include "player/Profile.h"

namespace ringfall::test {
namespace {

using platform::Calendar;
using Gift = DailyGift::Gift;
using Taken = DailyGift::Taken;

const std::vector<int> kWeek = {20, 30, 40, 50, 60, 70, 100};

TEST(DailyGiftRule, TheDaysOfARun) {
  const int d = Calendar::DayNumber(2024, 3, 10);
  struct Case {
    const char* what;
    int today;
    std::optional<Taken> last;
    std::vector<int> coins;
    std::optional<Gift> due;
  } cases[] = {
      {"never taken: day 1", d, std::nullopt, kWeek, Gift{1, 20}},
      {"the day after day 1", d + 1, Taken{d, 1}, kWeek, Gift{2, 30}},
      {"the day after day 6", d + 1, Taken{d, 6}, kWeek, Gift{7, 100}},
      {"day 7 wraps to day 1", d + 1, Taken{d, 7}, kWeek, Gift{1, 20}},
      {"taken today already", d, Taken{d, 3}, kWeek, std::nullopt},
      {"a missed day starts again", d + 2, Taken{d, 5}, kWeek, Gift{1, 20}},
      {"a year away starts again", d + 365, Taken{d, 5}, kWeek, Gift{1, 20}},
      {"the clock set back a day", d - 1, Taken{d, 3}, kWeek, std::nullopt},
      {"the clock set back a year", d - 365, Taken{d, 3}, kWeek, std::nullopt},
      {"a list made shorter wraps", d + 1, Taken{d, 5}, {10, 20, 30}, Gift{1, 10}},
      {"a one-day list gives its day daily", d + 1, Taken{d, 1}, {25}, Gift{1, 25}},
      {"a stored day out of the run", d + 1, Taken{d, 0}, kWeek, Gift{1, 20}},
      {"the gift off", d, std::nullopt, {}, std::nullopt},
      {"the gift off after a run", d + 1, Taken{d, 2}, {}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(DailyGift::Due(c.today, c.last, c.coins), c.due) << c.what;
}

TEST(DailyGiftRule, DayNumbersCountCalendarDays) {
  EXPECT_EQ(Calendar::DayNumber(1970, 1, 1), 0);
  EXPECT_EQ(Calendar::DayNumber(2000, 3, 1) - Calendar::DayNumber(2000, 2, 28), 2) << "a leap day";
  EXPECT_EQ(Calendar::DayNumber(2100, 3, 1) - Calendar::DayNumber(2100, 2, 28), 1) << "no leap day";
  EXPECT_EQ(Calendar::DayNumber(2025, 1, 1) - Calendar::DayNumber(2024, 12, 31), 1);
  EXPECT_EQ(Calendar::DayNumber(2024, 1, 1), 19723);
}

class DailyGiftTest : public PlayerTest {
 protected:
  void TearDown() override {
    Calendar::SetToday(nullptr);
    PlayerTest::TearDown();
  }
  void SetDay(int day) {
    today = day;
    Calendar::SetToday([this] { return today; });
  }
  int Coins() { return Profile::Instance()->CoinAmount(); }
  int today = 0;
};

// A week of days with a clock set back in it, a missed day and the wrap, each
// across a restart: what the settings keep is all there is.
TEST_F(DailyGiftTest, TakenOncePerDayAcrossRestartsAndAClockSetBack) {
  const int d = Calendar::DayNumber(2024, 5, 1);
  struct Step {
    const char* what;
    int day;
    std::optional<Gift> given;
  } steps[] = {
      {"the first day", d, Gift{1, 20}},
      {"the same day again", d, std::nullopt},
      {"the next day", d + 1, Gift{2, 30}},
      {"the clock set back to the first day", d, std::nullopt},
      {"the clock set back further", d - 10, std::nullopt},
      {"the clock right again, the same day", d + 1, std::nullopt},
      {"the day after", d + 2, Gift{3, 40}},
      {"a day missed", d + 4, Gift{1, 20}},
      {"day 2", d + 5, Gift{2, 30}},
      {"day 3", d + 6, Gift{3, 40}},
      {"day 4", d + 7, Gift{4, 50}},
      {"day 5", d + 8, Gift{5, 60}},
      {"day 6", d + 9, Gift{6, 70}},
      {"day 7", d + 10, Gift{7, 100}},
      {"day 1 again", d + 11, Gift{1, 20}},
  };
  int coins = Coins();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    Restart();
    SetDay(s.day);
    EXPECT_EQ(DailyGift::Today(), s.given) << "what home would show";
    EXPECT_EQ(DailyGift::Take(), s.given);
    if (s.given) coins += s.given->coins;
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(DailyGift::Take(), std::nullopt) << "a second tap gives nothing";
    EXPECT_EQ(DailyGift::Today(), std::nullopt);
  }
  // Kept in the settings: the day it was taken and its day of the run.
  EXPECT_EQ(platform::PlayerPrefs::GetInt(DailyGift::TAKEN_ON), d + 11);
  EXPECT_EQ(platform::PlayerPrefs::GetInt(DailyGift::TAKEN_DAY), 1);
  Restart();
  EXPECT_EQ(Coins(), coins) << "the coins were saved with the gift";
}

}  // namespace
}  // namespace ringfall::test
