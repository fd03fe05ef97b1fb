/*
 * Pins NormaliseNtxKey's output for numbers, texts and dates, and the byte order that
 * CompareNtxKeys gives. A numeric key is fixed-width decimal text. For a negative number each
 * digit d becomes the byte ',' minus d, so -5 in width 3 gives ",,'" and larger magnitudes sort
 * lower, while '.' stays as it is.
 */
#include "dbf/NtxKey.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "dbf/DbfError.h"

namespace fssreg {
namespace {

std::string NumericKey(double n, size_t size, int decimals) {
  return NormaliseNtxKey(XbaseValue::Number(n), NtxKeyType::Numeric, size, decimals);
}

TEST(NtxKey, NormalisesNumbersSoThatNegativeKeysSortFirst) {
  EXPECT_EQ(NumericKey(-5, 3, 0), ",,'");
  EXPECT_EQ(NumericKey(5, 3, 0), "005");
  EXPECT_EQ(NumericKey(12.5, 6, 2), "012.50");
  EXPECT_EQ(NumericKey(-12.5, 6, 2), ",+*.',");
  // Sorting the keys as bytes must give the same order as sorting the numbers, including -0.5 just
  // below 0.
  std::vector<double> numbers = {10, -10, 0, 5, -5, -0.5, 7.25};
  std::vector<std::string> keys;
  for (double n : numbers) keys.push_back(NumericKey(n, 6, 2));
  std::sort(keys.begin(), keys.end());
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(keys[i], NumericKey(numbers[i], 6, 2));
}

TEST(NtxKey, NormalisesTextsAndDates) {
  // Only trailing spaces go; the double space inside is kept.
  EXPECT_EQ(NormaliseNtxKey(XbaseValue::Text("AB  C   "), NtxKeyType::Character, 8, 0), "AB  C");
  EXPECT_EQ(NormaliseNtxKey(XbaseValue::OfDate(Date::FromYmd(1980, 3, 5)), NtxKeyType::Date, 8, 0),
            "19800305");
  // An empty date gives eight zeros rather than blanks.
  EXPECT_EQ(NormaliseNtxKey(XbaseValue::OfDate(Date()), NtxKeyType::Date, 8, 0), "00000000");
  try {
    NormaliseNtxKey(XbaseValue::Number(1), NtxKeyType::Character, 8, 0);
    ADD_FAILURE() << "a number made a character key";
  } catch (const DbfError& e) {
    // A character key refuses a number with the same message as a mismatched comparison.
    EXPECT_STREQ(e.what(), "Variant types mismatch for compare");
  }
}

// The search is compared only up to its own length, so a prefix or an empty search matches (0).
// "\x80" above "A" shows the bytes are compared unsigned. "A " against "A" is 1 because the search
// runs past the key.
TEST(NtxKey, ComparesBytesUnsignedWithPrefixMatch) {
  struct Case {
    const char* search;
    const char* key;
    int ascending;
  };
  const Case cases[] = {
      {"AB", "ABC", 0}, {"ABC", "AB", 1}, {"AA", "AB", -1}, {"AB", "AB", 0},
      {"\x80", "A", 1}, {"", "A", 0},     {"B", "AZZ", 1},  {"A ", "A", 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareNtxKeys(c.search, c.key, false), c.ascending) << c.search << " " << c.key;
    // The third argument reverses the order, so every result flips its sign.
    EXPECT_EQ(CompareNtxKeys(c.search, c.key, true), -c.ascending) << c.search << " " << c.key;
  }
}

}  // namespace
}  // namespace fssreg
