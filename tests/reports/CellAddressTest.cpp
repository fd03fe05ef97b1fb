/*
 * Tests A1 cell names and ranges, both naming and parsing, together with the conversion of R1C1
 * formulas to A1 form for a given cell.
 */
#include "reports/CellAddress.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "reports/R1C1Formula.h"

namespace fssreg::reports {
namespace {

TEST(CellAddress, NamesAndParsesColumnsAcrossLetterCounts) {
  const struct {
    int row, col;
    const char* name;
  } cases[] = {{1, 1, "A1"},
               {5, 11, "K5"},
               {17, 26, "Z17"},
               {1, 27, "AA1"},
               {2, 52, "AZ2"},
               {3, 703, "AAA3"},
               {kMaxRow, kMaxColumn, "XFD1048576"}};
  for (const auto& c : cases) {
    EXPECT_EQ(CellName(c.row, c.col), c.name);
    int row = 0, col = 0;
    ParseCellName(c.name, row, col);
    EXPECT_EQ(row, c.row) << c.name;
    EXPECT_EQ(col, c.col) << c.name;
  }
  EXPECT_EQ(RangeName({9, 7, 9, 7}), "G9:G9");
  EXPECT_EQ(ParseRange("A5:K8"), (CellRange{5, 1, 8, 11}));
  // Dollar signs are accepted and dropped, and a single cell parses as a range whose two corners
  // are equal.
  EXPECT_EQ(ParseRange("$B$2"), (CellRange{2, 2, 2, 2}));
}

TEST(CellAddress, RefusesMalformedAddresses) {
  // These cover no letters, no digits, row 0, lowercase, trailing letters, a column past XFD, a
  // row past 1048576, reversed corners and an empty end.
  for (const char* bad : {"", "5", "A", "A0", "a1", "A1B", "XFE1", "A1048577", "B5:A4", "A1:"}) {
    EXPECT_THROW(ParseRange(bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(ColumnName(0), std::out_of_range);
}

TEST(R1C1Formula, WritesReferencesInA1FormForTheCell) {
  const struct {
    const char* r1c1;
    int row, col;
    const char* a1;
  } cases[] = {
      {"=SUM(R[-3]C:R[-1]C)", 8, 9, "=SUM(I5:I7)"}, {"=SUM(R[-12]C:R[-1]C)", 17, 5, "=SUM(E5:E16)"},
      {"=SUM(R[-1]C:R[-1]C)", 6, 7, "=SUM(G5:G5)"}, {"=RC[2]+RC[4]+RC[6]+RC[8]", 9, 6, "=H9+J9+L9+N9"},
      {"=R1C1+R[1]C[-1]", 3, 2, "=$A$1+A4"},        {"=R2C+RC3", 7, 4, "=D$2+$C7"},
      {"=\"RC\"&R[0]C[1]", 1, 1, "=\"RC\"&B1"},     {"=ROUND(RC[-1],2)", 5, 3, "=ROUND(B5,2)"},
      {"='R1C1'!RC", 2, 2, "='R1C1'!B2"},
  };
  // R[n] and C[n] are offsets from the given cell and become unanchored, so R[-3]C at row 8,
  // column 9 becomes I5; plain R1 and C3 become $-anchored, and quoted text and sheet names stay
  // as they are.
  for (const auto& c : cases) EXPECT_EQ(R1C1ToA1(c.r1c1, c.row, c.col), c.a1) << c.r1c1;
}

TEST(R1C1Formula, RefusesAReferenceOutsideTheSheet) {
  // Row 5 minus 5 is row 0, and column 2 minus 3 is column -1; both fall outside the sheet.
  EXPECT_THROW(R1C1ToA1("=SUM(R[-5]C:R[-1]C)", 5, 9), std::invalid_argument);
  EXPECT_THROW(R1C1ToA1("=RC[-3]", 5, 2), std::invalid_argument);
}

}  // namespace
}  // namespace fssreg::reports
