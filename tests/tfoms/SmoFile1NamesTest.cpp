/*
 * Checks the pure helpers of SmoFile1Export: the name of the export file, joining it to a folder,
 * and splitting case ids into parenthesised lists of a limited size.
 */
#include <gtest/gtest.h>

#include "tfoms/SmoFile1Export.h"

namespace fssreg {

// The month is padded to two digits and the year is reduced by 2000 with no padding or cutting, so
// 3/2105 gives "03" plus "105", which is "fss_03105.dbf".
TEST(SmoFile1Export, FileNameHoldsMonthAndYearOverTwoThousand) {
  struct Case {
    int month, year;
    const char* name;
  } cases[] = {{7, 2013, "fss_0713.dbf"},
               {12, 2013, "fss_1213.dbf"},
               {1, 2010, "fss_0110.dbf"},
               {3, 2105, "fss_03105.dbf"},  // the year part is not padded or cut
               {10, 3010, "fss_101010.dbf"}};
  for (const auto& c : cases)
    EXPECT_EQ(SmoFile1Export::FileName(c.month, c.year), c.name) << c.month << "/" << c.year;
}

// A folder with or without a trailing slash gives the same single separator.
TEST(SmoFile1Export, FullFileNameAddsOneSeparator) {
  EXPECT_EQ(SmoFile1Export::FullFileName("/data/out", "fss_0713.dbf"), "/data/out/fss_0713.dbf");
  EXPECT_EQ(SmoFile1Export::FullFileName("/data/out/", "fss_0713.dbf"), "/data/out/fss_0713.dbf");
}

// An empty id list gives no pieces at all; five ids with a limit of 2 give pieces of 2, 2 and 1.
TEST(SmoFile1Export, IdListsArePiecesOfAtMostTheLimitWithoutTrailingComma) {
  EXPECT_TRUE(SmoFile1Export::IdLists({}, 1000).empty());
  EXPECT_EQ(SmoFile1Export::IdLists({5, 9, 12}, 1000), (std::vector<std::string>{"(5,9,12)"}));
  EXPECT_EQ(SmoFile1Export::IdLists({1, 2, 3, 4, 5}, 2), (std::vector<std::string>{"(1,2)", "(3,4)", "(5)"}));
  EXPECT_EQ(SmoFile1Export::IdLists({1, 2, 3, 4}, 2), (std::vector<std::string>{"(1,2)", "(3,4)"}));
}

}  // namespace fssreg
