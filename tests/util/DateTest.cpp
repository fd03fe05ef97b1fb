/*
 * Checks Date: day numbers counted from 30.12.1899, parsing of dd.mm.yyyy and yyyymmdd text, a
 * null date that differs from day zero, and the weekday numbering.
 */
#include "util/Date.h"

#include <gtest/gtest.h>

namespace fssreg {

TEST(Date, DayZeroIsThirtiethOfDecember1899) {
  EXPECT_EQ(Date::Zero().ToDmy(), "30.12.1899");
  // Day 0 is 30 December and day 1 is 31 December, so 1 January 1900 is day 2.
  EXPECT_EQ(Date::FromYmd(1900, 1, 1).Days(), 2);
  EXPECT_EQ(Date::FromYmd(2013, 7, 5).Days(), 41460);
  // OrZero turns a null date into day zero and leaves a real date as it is.
  EXPECT_EQ(Date().OrZero(), Date::Zero());  // an absent date passed on
  EXPECT_EQ(Date::FromYmd(2013, 7, 5).OrZero(), Date::FromYmd(2013, 7, 5));
}

TEST(Date, ParsesBothTextFormsAndRefusesImpossibleDates) {
  struct Case {
    const char* text;
    bool dmy;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"05.03.1980", true, "19800305"},
      {"29.02.2012", true, "20120229"},
      {"29.02.2013", true, nullptr},
      {"5.3.1980", true, nullptr},
      {"", true, nullptr},
      {"19800305", false, "19800305"},
      {"20131301", false, nullptr},
      {"00000000", false, nullptr},
      {"2013070", false, nullptr},
  };
  for (const auto& c : cases) {
    auto d = c.dmy ? Date::ParseDmy(c.text) : Date::ParseYmd(c.text);
    if (c.expected) {
      ASSERT_TRUE(d.has_value()) << c.text;
      EXPECT_EQ(d->ToYmd(), c.expected) << c.text;
    } else {
      EXPECT_FALSE(d.has_value()) << c.text;
    }
  }
}

TEST(Date, NullDateIsNotDayZero) {
  Date null;
  EXPECT_TRUE(null.IsNull());
  EXPECT_FALSE(null == Date::Zero());
  EXPECT_EQ(null.ToDmy(), "");
  // A null date has no day number, so Days throws, while ToDmy gives empty text.
  EXPECT_THROW(null.Days(), std::logic_error);
}

TEST(Date, DayOfWeekFollowsXbaseNumbering) {
  // Sunday is 1 and Saturday is 7.
  EXPECT_EQ(Date::FromYmd(2026, 12, 12).DayOfWeek(), 7);  // Saturday
  EXPECT_EQ(Date::FromYmd(2026, 12, 13).DayOfWeek(), 1);  // Sunday
}

}  // namespace fssreg
