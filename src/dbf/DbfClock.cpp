/*
 * Supplies the time stamps of the DBF layer. It uses a process-wide replaceable clock function
 * when one is set, and otherwise local time with milliseconds.
 */
#include "dbf/DbfClock.h"

#include <chrono>
#include <ctime>

namespace fssreg {
namespace {

std::function<DbfTime()>& Override() {
  static std::function<DbfTime()> clock;
  return clock;
}

DbfTime LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Appends ask many times a second: the calendar part is worked out once per second.
  thread_local std::time_t lastSeconds = -1;
  thread_local std::tm tm{};
  if (seconds != lastSeconds) {
#ifdef _WIN32
    localtime_s(&tm, &seconds);
#else
    localtime_r(&seconds, &tm);
#endif
    lastSeconds = seconds;
  }
  // Milliseconds come from the same now as the seconds: an epoch count ending in 1234 ms gives
  // 234.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return DbfTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,          tm.tm_hour,
                 tm.tm_min,         tm.tm_sec,     static_cast<int>(ms)};
}

}  // namespace

DbfTime DbfClock::Now() { return Override() ? Override()() : LocalNow(); }

void DbfClock::Set(std::function<DbfTime()> clock) { Override() = std::move(clock); }

}  // namespace fssreg
