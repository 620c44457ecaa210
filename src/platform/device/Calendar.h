#pragma once
// The date on the device's clock, in its time zone, as a day number (days since
// 1970-01-01). The game reads it for its calendar rules only (the daily gift),
// never for randomness: the seed alone decides how a game plays. A test or a
// tool sets the day it answers; a replay answers the day it was recorded on.
#include <functional>

namespace ringfall::platform {

class Calendar {
 public:
  // Today on the device: its clock's date where it is.
  static int Today();
  // What Today answers from now on (null: the device's clock again); returns
  // what it answered before, to be set again after.
  static std::function<int()> SetToday(std::function<int()> source);
  // The day number of a date of the (proleptic) Gregorian calendar; month 1-12.
  static int DayNumber(int year, int month, int day);
};

}  // namespace ringfall::platform
