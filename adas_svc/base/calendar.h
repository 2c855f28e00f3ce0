#pragma once

#include <cstdint>

// The terminal's calendar: seconds since 2000-01-01 00:00:00, for the years 2000 to 2067.

namespace zq::rpc {

struct x_tm_t {
  uint8_t tm_sec;
  uint8_t tm_min;
  uint8_t tm_hour;
  uint8_t tm_wday;   ///< 0 is Sunday.
  uint8_t tm_mday;   ///< From 1.
  uint8_t tm_mon;    ///< 0 is January.
  uint16_t tm_year;  ///< The full year.
};
static_assert(sizeof(x_tm_t) == 8);

/// The seconds of `time`, whose weekday is set on the way; 0 when a field is out of range. A day
/// past the end of its month runs on into the next one.
uint32_t x_mktime(x_tm_t* time);

/// The inverse of `x_mktime`.
void x_gmtimeEx(x_tm_t* time, uint32_t seconds);

/// The seconds of six plain numbers: year - 2000, month from 0, day, hours, minutes, seconds.
uint32_t x_get_time_t(const uint8_t* fields);

}  // namespace zq::rpc
