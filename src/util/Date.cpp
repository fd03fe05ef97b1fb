/*
 * Converts between calendar dates and the day numbers that Date stores, counted from 30.12.1899.
 * DaysFromCivil and CivilFromDays work on days since 1970-01-01, and kUnixEpochInDelphiDays shifts
 * between the two origins in FromYmd and ToYmdParts. The parsers check the shape and the digits
 * first, then validity, so bad text yields nullopt and never an exception. The formatters add
 * fixed-width, zero-padded digits by hand.
 */
#include "util/Date.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace fssreg {
namespace {

// Days from 1970-01-01 (civil) to 1899-12-30.
constexpr int32_t kUnixEpochInDelphiDays = 25569;

// Howard Hinnant's civil-date algorithms, on days since 1970-01-01.
int64_t DaysFromCivil(int y, unsigned m, unsigned d) {
  // Counts from March so that the leap day falls at the end of the year. For example, 1970-01-01
  // becomes y=1969, m=1, with doy 306, and the final result is 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01, so the two values cancel for
  // 1970-01-01. Adding 25569 in FromYmd then makes 30.12.1899 day 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil: z=0 gives 1970, 1, 1. Each of y, m and d is written.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

bool AllDigits(const std::string& s, size_t from, size_t count) {
  // The caller must ensure that from+count is within the string. ParseDmy and ParseYmd check the
  // length first.
  for (size_t i = from; i < from + count; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The digits were checked by AllDigits; parsed by hand, as dates are read for every index seek.
int Number(const std::string& s, size_t from, size_t count) {
  int n = 0;
  // At most four digits are read, so int cannot overflow.
  for (size_t i = from; i < from + count; ++i) n = n * 10 + (s[i] - '0');
  return n;
}

// `value` as `width` decimal digits with leading zeros, appended to `out`.
void AppendDigits(std::string& out, int value, int width) {
  char digits[8];
  // Fills the digits from the right. The value must be non-negative and fit into width digits,
  // with width at most 8. Years are limited to 1..9999 by IsValidYmd.
  for (int i = width - 1; i >= 0; --i, value /= 10) digits[i] = static_cast<char>('0' + value % 10);
  out.append(digits, static_cast<size_t>(width));
}

}  // namespace

Date Date::FromDays(int32_t days) {
  Date d;
  d.days_ = days;
  return d;
}

bool Date::IsValidYmd(int year, int month, int day) {
  // The year range matches the four year digits used by ToDmy and ToYmd.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  return day <= last;
}

Date Date::FromYmd(int year, int month, int day) {
  if (!IsValidYmd(year, month, day)) throw std::invalid_argument("invalid date");
  return FromDays(static_cast<int32_t>(DaysFromCivil(year, month, day) + kUnixEpochInDelphiDays));
}

Date Date::Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r is the POSIX thread-safe form and fills the caller's struct.
  localtime_r(&now, &local);
  return FromYmd(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::optional<Date> Date::ParseDmy(const std::string& text) {
  if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
  if (!AllDigits(text, 0, 2) || !AllDigits(text, 3, 2) || !AllDigits(text, 6, 4)) return std::nullopt;
  const int d = Number(text, 0, 2), m = Number(text, 3, 2), y = Number(text, 6, 4);
  // Impossible dates such as "31.02.2020" are rejected here, so FromYmd never throws from a
  // parser.
  if (!IsValidYmd(y, m, d)) return std::nullopt;
  return FromYmd(y, m, d);
}

std::optional<Date> Date::ParseYmd(const std::string& text) {
  if (text.size() != 8 || !AllDigits(text, 0, 8)) return std::nullopt;
  const int y = Number(text, 0, 4), m = Number(text, 4, 2), d = Number(text, 6, 2);
  if (!IsValidYmd(y, m, d)) return std::nullopt;
  return FromYmd(y, m, d);
}

int32_t Date::Days() const {
  if (!days_) throw std::logic_error("null date has no day number");
  return *days_;
}

void Date::ToYmdParts(int& y, int& m, int& d) const {
  CivilFromDays(static_cast<int64_t>(Days()) - kUnixEpochInDelphiDays, y, m, d);
}

int Date::Year() const {
  int y, m, d;
  ToYmdParts(y, m, d);
  return y;
}
int Date::Month() const {
  int y, m, d;
  ToYmdParts(y, m, d);
  return m;
}
int Date::Day() const {
  int y, m, d;
  ToYmdParts(y, m, d);
  return d;
}

int Date::DayOfWeek() const {
  // Day 0 (30.12.1899) was a Saturday.
  const int r = ((Days() % 7) + 7) % 7;  // 0 = Saturday
  return r == 0 ? 7 : r;
}

std::string Date::ToDmy() const {
  // The null check is needed because ToYmdParts calls Days, which throws on a null date.
  if (IsNull()) return {};
  int y, m, d;
  ToYmdParts(y, m, d);
  std::string text;
  text.reserve(10);
  AppendDigits(text, d, 2);
  text += '.';
  AppendDigits(text, m, 2);
  text += '.';
  AppendDigits(text, y, 4);
  return text;
}

std::string Date::ToYmd() const {
  if (IsNull()) return {};
  int y, m, d;
  ToYmdParts(y, m, d);
  std::string text;
  text.reserve(8);
  AppendDigits(text, y, 4);
  AppendDigits(text, m, 2);
  AppendDigits(text, d, 2);
  return text;
}

}  // namespace fssreg
