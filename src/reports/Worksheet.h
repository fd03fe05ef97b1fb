#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reports/CellAddress.h"
#include "reports/CellStyles.h"
#include "reports/SharedStrings.h"
#include "reports/XmlDocument.h"
#include "util/Date.h"
#include "util/Value.h"

namespace fssreg::reports {

// One worksheet of a workbook made from a template: the template's cells and
// layout, and the operations the reports fill it with. Values are stored as a
// spreadsheet holds them: texts as shared strings, numbers and dates as
// numbers with a number format, formulas as formulas.
//
// A cell written for the first time takes the format of its row when the
// template formats the row, else that of its column, as a cell typed into
// does. Rows and columns are 1-based. The worksheet refers to the workbook's
// styles and strings, which must outlive it.
class Worksheet {
 public:
  // `xml` is the worksheet part; ReportError naming `partName` when it is not one.
  Worksheet(const std::string& xml, const std::string& partName, CellStyles& styles, SharedStrings& strings);

  // --- values (the cell's format is kept; a number format is set where the value needs one) ---
  // An empty text empties the cell.
  void SetText(int row, int col, std::string_view text);
  void SetNumber(int row, int col, double value, NumberFormat format = NumberFormat::General);
  // A date as its day number with the short date format; a null date empties the cell.
  void SetDate(int row, int col, const Date& date);
  // By the value's type: text, integer and floating point as they are, a
  // decimal as an amount with two decimals, a date as a date; null empties the cell.
  void SetValue(int row, int col, const Value& value);
  // An amount with two decimals, whatever numeric type it comes as; null empties the cell.
  void SetMoney(int row, int col, const Value& amount);
  // A formula in R1C1 notation ("=SUM(R[-3]C:R[-1]C)"), stored in A1
  // notation; std::invalid_argument when it refers outside the worksheet.
  void SetFormulaR1C1(int row, int col, std::string_view formula);
  void ClearValue(int row, int col);
  // The column total of the `rows` cells directly above: "=SUM(R[-rows]C:R[-1]C)"; 0 when there are
  // no rows above to add (such a formula would take in the total cell itself).
  void ColumnTotal(int row, int col, int rows);

  // --- formats of a range ---
  // Merges the range; the cells other than its top-left one lose their values.
  // A merge it overlaps is undone first.
  void Merge(const CellRange& range);
  void SetBold(const CellRange& range);
  void SetHorizontal(const CellRange& range, HorizontalAlignment alignment);
  void SetWrap(const CellRange& range, bool wrap);
  void SetNumberFormat(const CellRange& range, NumberFormat format);
  // Thin grid lines: the four edges of the range always, the lines inside it
  // where it has them (between its rows when it has more than one row, between
  // its columns when it has more than one column).
  void OutlineRange(int top, int left, int bottom, int right);
  // Copies the values and formats of `from` to the range of the same size
  // whose top-left cell is (`row`, `col`), with the merges inside `from`.
  // Formulas written by SetFormulaR1C1 keep their relative references; a
  // template's own formulas are copied as they are.
  void CopyRange(const CellRange& from, int row, int col);
  // Makes the row high enough for the wrapped texts of its cells (estimated
  // from their length and the column widths), as a spreadsheet program fits a
  // row when it is filled by hand. A row whose height the template sets keeps it.
  void FitRowHeight(int row);

  const std::vector<CellRange>& Merges() const { return merges_; }

  // The worksheet part as it now stands.
  std::string ToXml();

 private:
  enum class Kind : uint8_t { Empty, Number, String, Formula, Raw };
  struct Cell {
    int col = 0;
    int style = 0;
    Kind kind = Kind::Empty;
    int ref = 0;  // String: shared string index; Formula: into formulas_; Raw: into raws_
    double number = 0;
  };
  // A template cell this class does not interpret, kept as it was.
  struct RawCell {
    std::string type;   // its "t" attribute
    std::string inner;  // the XML inside the <c> element
  };
  struct Row {
    std::string attributes;   // the template's attributes other than r and spans, as XML text
    int style = -1;           // the row's own format, -1 when it has none
    double height = 0;        // points; 0: the sheet's default height
    std::vector<Cell> cells;  // ordered by column
  };

  Cell& At(int row, int col);
  void ForEach(const CellRange& range, auto&& change);
  void ReadColumns(const xmlNode* root);
  double ColumnWidth(int col) const;
  void ReadRows(xmlNode* sheetData, const std::string& partName);
  void AppendRows(std::string& out);
  CellRange UsedRange() const;
  const std::string& ColumnLetters(int col);

  CellStyles& styles_;
  SharedStrings& strings_;
  XmlDocument doc_;
  xmlNode* sheetData_ = nullptr;
  std::vector<int> columnStyles_;     // by column - 1
  std::vector<double> columnWidths_;  // by column - 1; 0: the default width
  double defaultColumnWidth_ = 0;
  double defaultRowHeight_ = 0;
  std::vector<Row> rows_;  // by row - 1
  std::vector<CellRange> merges_;
  std::vector<std::string> formulas_;  // R1C1
  std::vector<RawCell> raws_;
  std::vector<std::string> columnLetters_;
};

}  // namespace fssreg::reports
