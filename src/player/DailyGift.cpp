/*
 * Works out from the device's calendar, the stored last gift and the configured coins whether a
 * gift is due, and pays it. Due holds the rule and touches no stored state; Today only previews
 * its answer, while Take asks again before recording and paying.
 */
#include "player/DailyGift.h"

#include "foundation/Config.h"
#include "platform/device/Calendar.h"
#include "platform/io/KeyValueStore.h"
#include "platform/math/Math.h"
#include "player/Profile.h"

namespace ringfall {

using platform::PlayerPrefs;

std::optional<DailyGift::Gift> DailyGift::Due(int today, const std::optional<Taken>& last,
                                              const std::vector<int>& coins) {
  if (coins.empty()) return std::nullopt;
  int day = 1;
  if (last) {
    if (today <= last->on) return std::nullopt;
    // The day after: the run goes on, past its last day to day 1 again. A list
    // made shorter meanwhile wraps the same way.
    const bool nextDay = today - last->on == 1;
    // With coins {10, 20, 30} and day 2 taken on 100, day 101 gives 30 and day 102 gives 10. A
    // stored day outside the list falls back to 1, keeping the index below valid.
    if (nextDay && last->day >= 1 && last->day < static_cast<int>(coins.size())) day = last->day + 1;
  }
  return Gift{day, coins[static_cast<size_t>(day - 1)]};
}

std::optional<DailyGift::Taken> DailyGift::LastTaken() {
  if (!PlayerPrefs::HasKey(TAKEN_ON)) return std::nullopt;
  return Taken{PlayerPrefs::GetInt(TAKEN_ON), PlayerPrefs::GetInt(TAKEN_DAY)};
}

std::optional<DailyGift::Gift> DailyGift::Today() {
  const Config* config = Config::Instance();
  if (!config) return std::nullopt;
  return Due(platform::Calendar::Today(), LastTaken(), config->DailyGiftCoins());
}

std::optional<DailyGift::Gift> DailyGift::Take() {
  Profile* profile = Profile::Instance();
  if (!profile || !profile->data) return std::nullopt;
  // Read once, so the day checked and the day stored agree even across midnight.
  const int today = platform::Calendar::Today();
  const Config* config = Config::Instance();
  const std::optional<Gift> gift = config ? Due(today, LastTaken(), config->DailyGiftCoins()) : std::nullopt;
  if (!gift) return std::nullopt;
  {
    PlayerPrefs::Batch one;
    PlayerPrefs::SetInt(TAKEN_ON, today);
    PlayerPrefs::SetInt(TAKEN_DAY, gift->day);
  }
  profile->SetCoinAmount(platform::Mathf::SaturatingAdd(profile->CoinAmount(), gift->coins));
  profile->SaveNow();
  return gift;
}

}  // namespace ringfall
