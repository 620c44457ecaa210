#pragma once
// The daily gift: once per calendar day of the device's clock, coins that grow
// over consecutive days (Config::DailyGiftCoins holds the coins of days 1, 2, ...
// of a run; after its last day the run starts again from day 1). A missed day
// starts the run again at day 1. A day before the one the last gift was taken on
// (the clock set back, a flight west) gives nothing until the clock has passed
// that day again, so no day ever gives twice. Kept in the settings: the calendar
// day the last gift was taken on and that gift's day of the run.
#include <optional>
#include <string>
#include <vector>

namespace ringfall {

class DailyGift {
 public:
  static inline const std::string TAKEN_ON = "DAILY_GIFT_TAKEN_ON";    // calendar day number
  static inline const std::string TAKEN_DAY = "DAILY_GIFT_TAKEN_DAY";  // 1-based day of the run

  struct Gift {
    int day = 0;  // its day of the run, from 1
    int coins = 0;
    bool operator==(const Gift&) const = default;
  };
  struct Taken {
    int on = 0;   // the calendar day (Calendar::Today) it was taken on
    int day = 0;  // its day of the run
  };

  // The rule alone: the gift of calendar day `today` after the last gift taken
  // (`last`, none yet: nothing) with the coins of each day of the run. Nothing
  // when `today` is not after the day of the last one, or the list is empty.
  static std::optional<Gift> Due(int today, const std::optional<Taken>& last, const std::vector<int>& coins);

  // The last gift taken, from the settings.
  static std::optional<Taken> LastTaken();
  // Today's gift by the device's calendar, the settings and the tuning.
  static std::optional<Gift> Today();
  // Takes today's gift, if one is due: the day goes into the settings first, then
  // the coins into the profile, written at once (a game killed between the two
  // has lost that gift, never got it twice). What was given, or nothing.
  static std::optional<Gift> Take();
};

}  // namespace ringfall
