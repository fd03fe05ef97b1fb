#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace fssreg {

// A calendar date as a day number: day 0 is 30 December 1899, the day zero of
// the date arithmetic that register dates and exchange files share.
// A null date is a separate state (IsNull), never day 0.
class Date {
 public:
  Date() = default;  // null
  static Date FromDays(int32_t days);
  // Throws std::invalid_argument for an impossible date.
  static Date FromYmd(int year, int month, int day);
  static bool IsValidYmd(int year, int month, int day);
  static Date Zero() { return FromDays(0); }  // 30.12.1899
  static Date Today();

  // "DD.MM.YYYY" (the short date format). Empty or malformed text gives nullopt.
  static std::optional<Date> ParseDmy(const std::string& text);
  // "YYYYMMDD" as stored in DBF date fields and FSS files.
  static std::optional<Date> ParseYmd(const std::string& text);

  bool IsNull() const { return !days_.has_value(); }
  // This date, or day zero for a null date: how an absent date is passed on as a value.
  Date OrZero() const { return IsNull() ? Zero() : *this; }
  int32_t Days() const;  // throws std::logic_error on a null date
  int Year() const;
  int Month() const;
  int Day() const;
  int DayOfWeek() const;  // 1 = Sunday ... 7 = Saturday, as xBase DOW

  std::string ToDmy() const;  // "DD.MM.YYYY", empty for null
  std::string ToYmd() const;  // "YYYYMMDD", empty for null

  friend bool operator==(const Date& a, const Date& b) { return a.days_ == b.days_; }
  friend bool operator<(const Date& a, const Date& b) { return a.days_ < b.days_; }

 private:
  void ToYmdParts(int& y, int& m, int& d) const;
  std::optional<int32_t> days_;
};

}  // namespace fssreg
