#include "adas_svc/base/calendar.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kFirstYear = 2000;
constexpr uint32_t kLastYear = 2067;
constexpr uint32_t kSecondsPerDay = 86'400;
constexpr uint32_t kWeekdayOfFirstDay = 6;  // Saturday
constexpr uint32_t kMarch = 2;
constexpr uint32_t kDecember = 11;

/// Days from the calendar's start to the first of a month. Within the calendar's range every
/// fourth year is a leap year.
uint32_t DaysBefore(uint32_t year, uint32_t month) {
  constexpr uint32_t kDaysBeforeMonth[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  const uint32_t years = year - kFirstYear;
  const uint32_t leap_days = (years + 3) / 4 + (year % 4 == 0 && month >= kMarch ? 1 : 0);
  return 365 * years + leap_days + kDaysBeforeMonth[month];
}

uint8_t Weekday(uint32_t days) { return static_cast<uint8_t>((days + kWeekdayOfFirstDay) % 7); }

bool IsInRange(const x_tm_t& time) {
  return time.tm_year >= kFirstYear && time.tm_year <= kLastYear && time.tm_mon <= kDecember &&
         time.tm_mday >= 1 && time.tm_mday <= 31 && time.tm_hour < 24 && time.tm_min < 60 &&
         time.tm_sec < 60;
}

}  // namespace

uint32_t x_mktime(x_tm_t* time) {
  if (time == nullptr || !IsInRange(*time)) return 0;
  const uint32_t days = DaysBefore(time->tm_year, time->tm_mon) + time->tm_mday - 1;
  time->tm_wday = Weekday(days);
  return days * kSecondsPerDay + time->tm_hour * 3600U + time->tm_min * 60U + time->tm_sec;
}

void x_gmtimeEx(x_tm_t* time, uint32_t seconds) {
  if (time == nullptr) return;
  const uint32_t days = seconds / kSecondsPerDay;
  uint32_t year = kFirstYear + days / 366;
  while (DaysBefore(year + 1, 0) <= days) ++year;
  uint32_t month = kDecember;
  while (DaysBefore(year, month) > days) --month;

  time->tm_sec = static_cast<uint8_t>(seconds % 60);
  time->tm_min = static_cast<uint8_t>(seconds / 60 % 60);
  time->tm_hour = static_cast<uint8_t>(seconds / 3600 % 24);
  time->tm_wday = Weekday(days);
  time->tm_mday = static_cast<uint8_t>(days - DaysBefore(year, month) + 1);
  time->tm_mon = static_cast<uint8_t>(month);
  time->tm_year = static_cast<uint16_t>(year);
}

uint32_t x_get_time_t(const uint8_t* fields) {
  x_tm_t time{};
  time.tm_year = static_cast<uint16_t>(kFirstYear + fields[0]);
  time.tm_mon = fields[1];
  time.tm_mday = fields[2];
  time.tm_hour = fields[3];
  time.tm_min = fields[4];
  time.tm_sec = fields[5];
  return x_mktime(&time);
}

}  // namespace zq::rpc
