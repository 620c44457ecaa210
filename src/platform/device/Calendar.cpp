/*
 * Answers today's day number from the installed source if there is one, otherwise by converting
 * the clock's local date.
 */
#include "platform/device/Calendar.h"

#include <ctime>
#include <utility>

namespace ringfall::platform {

namespace {
std::function<int()> g_today;

int ClockToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Without a local time, the UTC day stands in.
  if (!localtime_r(&now, &local)) return static_cast<int>(now / 86400);
  return Calendar::DayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}
}  // namespace

int Calendar::Today() { return g_today ? g_today() : ClockToday(); }

std::function<int()> Calendar::SetToday(std::function<int()> source) { return std::exchange(g_today, std::move(source)); }

int Calendar::DayNumber(int year, int month, int day) {
  // Days from civil (March-based years, so the leap day ends a year).
  const int y = month <= 2 ? year - 1 : year;
  // Rounds down for negative years too: y = -1 gives era -1 and yoe 399.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, era is 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

}  // namespace ringfall::platform
