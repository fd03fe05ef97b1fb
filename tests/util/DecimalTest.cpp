/*
 * Checks Decimal: parsing with a dot or a comma, output with a fixed number of places,
 * half-away-from-zero rounding, and comparison and addition across scales.
 */
#include "util/Decimal.h"

#include <gtest/gtest.h>

namespace fssreg {

TEST(Decimal, ParsesAndFormatsWithFixedDecimals) {
  EXPECT_EQ(Decimal::Parse("1234.5")->Rescaled(2).ToString(), "1234.50");
  // A leading space is accepted, and ToString takes the decimal separator to write.
  EXPECT_EQ(Decimal::Parse(" -0,05")->ToString(','), "-0,05");
  EXPECT_FALSE(Decimal::Parse("12a").has_value());
  EXPECT_FALSE(Decimal::Parse("").has_value());
  EXPECT_FALSE(Decimal::Parse("1.2.3").has_value());
}

TEST(Decimal, RoundsHalfAwayFromZero) {
  // Dropping the digit 5 rounds the magnitude up on both signs, so 2.345 gives 2.35 and -2.345
  // gives -2.35, while 2.344 gives 2.34.
  EXPECT_EQ(Decimal::Parse("2.345")->Rescaled(2).ToString(), "2.35");
  EXPECT_EQ(Decimal::Parse("-2.345")->Rescaled(2).ToString(), "-2.35");
  EXPECT_EQ(Decimal::Parse("2.344")->Rescaled(2).ToString(), "2.34");
  EXPECT_EQ(Decimal::FromDouble(1234.5, 2).ToString(), "1234.50");
}

TEST(Decimal, ComparesAcrossScales) {
  // 1.5 and 1.50 are equal, and 0.1 + 0.25 keeps the larger scale, giving 0.35.
  EXPECT_EQ(*Decimal::Parse("1.5"), *Decimal::Parse("1.50"));
  EXPECT_LT(*Decimal::Parse("1.49"), *Decimal::Parse("1.5"));
  EXPECT_EQ((*Decimal::Parse("0.1") + *Decimal::Parse("0.25")).ToString(), "0.35");
}

}  // namespace fssreg
