#pragma once
#include <string>
#include <string_view>

namespace fssreg::reports {

// Rewrites a formula written in R1C1 notation, as the reports give their
// totals ("=SUM(R[-3]C:R[-1]C)", "=RC[2]+RC[4]"), into the A1 notation a
// workbook file stores, for the cell at `row`, `col` ("=SUM(I5:I7)" at I8).
// Relative parts (R[-3], C, C[2]) become relative A1 parts, absolute ones (R5,
// C3) get a "$". Texts in quotes are left alone. std::invalid_argument when a
// reference leaves the worksheet.
std::string R1C1ToA1(std::string_view formula, int row, int col);

}  // namespace fssreg::reports
