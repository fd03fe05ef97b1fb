/*
 * Keeps a worksheet part as an XML document for its layout, while its cells and merges live in
 * plain vectors that the reports edit. The constructor copies the template's rows into rows_ and
 * its merges into merges_, then strips them from the document, leaving a processing-instruction
 * marker inside sheetData. Writes go through At, which creates cells in column order with the
 * row's or column's format. Style changes go through CellStyles, which returns style indices, and
 * texts go through SharedStrings. ToXml serialises the remaining document and splices the
 * generated merge and row XML in place of the markers, keeping every other template element as it
 * was.
 */
#include "reports/Worksheet.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <type_traits>

#include "reports/R1C1Formula.h"
#include "reports/ReportError.h"
#include "reports/TextWidth.h"
#include "reports/XmlText.h"

namespace fssreg::reports {

namespace {

// What a worksheet without its own sheet format properties takes: Excel's usual
// column width (in widths of the digit 0) and row height (points) for a 10- or 11-point font.
constexpr double kDefaultColumnWidth = 8.43;
// These defaults are used only when the template's sheetFormatPr lacks the value or gives an
// unusable one.
constexpr double kDefaultRowHeight = 12.75;

// Markers left in the parsed part where the rows and the merges are written back.
constexpr const char* kRowsMarker = "fssreg-rows";
// Processing instructions are used as markers because the serialised document keeps them as the
// literal "<?name?>" text that Splice searches for.
constexpr const char* kMergesMarker = "fssreg-merges";

// Elements of a worksheet that come after its rows but before its merges.
constexpr const char* kBeforeMerges[] = {"sheetCalcPr",     "autoFilter",      "sortState",
                                         "dataConsolidate", "scenarios",       "protectedRanges",
                                         "sheetProtection", "customSheetViews"};

// Returns `def` unless the whole text parses as a positive number: "9.5" gives 9.5, while "0",
// "-2", "" and "9.5pt" all give `def`.
double DoubleOr(const std::string& text, double def) {
  double value = def;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value > 0 ? value : def;
}

// Unlike DoubleOr, zero and negatives are accepted; only text that is empty, has trailing
// characters or overflows gives `def`.
int IntOr(const std::string& text, int def) {
  int value = def;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : def;
}

// The name is compared without a namespace, so any element with that local name matches.
bool IsElement(const xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// Takes the first child each time, because unlinking changes the children list.
void FreeChildren(xmlNode* node) {
  while (node->children) {
    xmlNode* child = node->children;
    xmlUnlinkNode(child);
    xmlFreeNode(child);
  }
}

// Replaces the processing instruction `marker` in `text` by `content`.
void Splice(std::string& text, const char* marker, const std::string& content) {
  // Only the first occurrence is replaced; when the marker is missing, the text stays unchanged.
  const std::string pi = std::string("<?") + marker + "?>";
  const size_t at = text.find(pi);
  if (at != std::string::npos) text.replace(at, pi.size(), content);
}

// std::to_chars ignores the locale, so a double always has a '.' decimal point, and it gives the
// shortest text that reads back to the same value.
template <typename T>
void AppendNumber(std::string& out, T value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

}  // namespace

Worksheet::Worksheet(const std::string& xml, const std::string& partName, CellStyles& styles,
                     SharedStrings& strings)
    : styles_(styles), strings_(strings), doc_(xml, partName) {
  // The rows are read before sheetData is emptied, and from then on the marker stands in for all
  // row XML until ToXml.
  xmlNode* root = doc_.Root();
  sheetData_ = IsElement(root, "worksheet") ? ChildElement(root, "sheetData") : nullptr;
  if (!sheetData_) throw ReportError("часть " + partName + " не является листом (нет данных листа)");
  // The column formats must be known before any cell is created, since At falls back to them.
  ReadColumns(root);
  ReadRows(sheetData_, partName);
  FreeChildren(sheetData_);
  xmlAddChild(sheetData_,
              xmlNewDocPI(doc_.Root()->doc, reinterpret_cast<const xmlChar*>(kRowsMarker), nullptr));
  // A malformed merge reference fails construction with a ReportError naming the part, instead of
  // the std::invalid_argument that ParseRange throws.
  if (xmlNode* merges = ChildElement(root, "mergeCells")) {
    for (const xmlNode* merge : ChildElements(merges, "mergeCell")) {
      try {
        merges_.push_back(ParseRange(Attribute(merge, "ref")));
      } catch (const std::invalid_argument&) {
        throw ReportError("часть " + partName + ": неверная область объединения " + Attribute(merge, "ref"));
      }
    }
    // The mergeCells element is removed here and rebuilt by ToXml from merges_.
    xmlUnlinkNode(merges);
    xmlFreeNode(merges);
  }
}

void Worksheet::ReadColumns(const xmlNode* root) {
  const xmlNode* format = ChildElement(root, "sheetFormatPr");
  defaultColumnWidth_ =
      format ? DoubleOr(Attribute(format, "defaultColWidth"), kDefaultColumnWidth) : kDefaultColumnWidth;
  defaultRowHeight_ =
      format ? DoubleOr(Attribute(format, "defaultRowHeight"), kDefaultRowHeight) : kDefaultRowHeight;
  const xmlNode* cols = ChildElement(root, "cols");
  if (!cols) return;
  for (const xmlNode* col : ChildElements(cols, "col")) {
    const int style = IntOr(Attribute(col, "style"), 0);
    const double width = DoubleOr(Attribute(col, "width"), 0);
    // Column bounds are clamped to 0..kMaxColumn. Entries with min below 1 or max below min are
    // skipped, and a later col element overrides an earlier one that overlaps it. For example, min
    // 2, max 4, width 12 sets indices 1 to 3 to 12.
    const int min = std::clamp(IntOr(Attribute(col, "min"), 0), 0, kMaxColumn);
    const int max = std::clamp(IntOr(Attribute(col, "max"), 0), 0, kMaxColumn);
    if (min < 1 || max < min) continue;
    if (static_cast<int>(columnStyles_.size()) < max) columnStyles_.resize(max, 0);
    if (static_cast<int>(columnWidths_.size()) < max) columnWidths_.resize(max, 0);
    std::fill(columnStyles_.begin() + (min - 1), columnStyles_.begin() + max, style);
    std::fill(columnWidths_.begin() + (min - 1), columnWidths_.begin() + max, width);
  }
}

double Worksheet::ColumnWidth(int col) const {
  // `col` must be at least 1; columns past the vector, or with no width of their own (0), take the
  // sheet's default width.
  const double width = col <= static_cast<int>(columnWidths_.size()) ? columnWidths_[col - 1] : 0;
  return width > 0 ? width : defaultColumnWidth_;
}

void Worksheet::ReadRows(xmlNode* sheetData, const std::string& partName) {
  int rowNumber = 0;
  for (xmlNode* rowNode : ChildElements(sheetData, "row")) {
    // A row with no r attribute follows the previous one: after r="3", the next unnumbered row
    // becomes 4.
    rowNumber = IntOr(Attribute(rowNode, "r"), rowNumber + 1);
    if (rowNumber < 1 || rowNumber > kMaxRow)
      throw ReportError("часть " + partName + ": неверный номер строки " + Attribute(rowNode, "r"));
    // rows_ grows to the row number, so gaps become empty Row entries that AppendRows skips.
    if (static_cast<int>(rows_.size()) < rowNumber) rows_.resize(rowNumber);
    Row& row = rows_[rowNumber - 1];
    for (xmlAttr* attr = rowNode->properties; attr; attr = attr->next) {
      const std::string name = reinterpret_cast<const char*>(attr->name);
      // r is rewritten on output and spans is dropped, since the cells may change; namespaced
      // attributes with these names are kept.
      if (!attr->ns && (name == "r" || name == "spans")) continue;
      row.attributes += ' ';
      if (attr->ns && attr->ns->prefix)
        row.attributes += std::string(reinterpret_cast<const char*>(attr->ns->prefix)) + ":";
      row.attributes += name + "=\"";
      AppendXmlEscaped(row.attributes, Attribute(rowNode, name.c_str()));
      row.attributes += '"';
    }
    // A row has its own format only when customFormat is "1"; otherwise it stays at -1, and new
    // cells take the column format.
    if (Attribute(rowNode, "customFormat") == "1") row.style = IntOr(Attribute(rowNode, "s"), 0);

    int colNumber = 0;
    for (xmlNode* cellNode : ChildElements(rowNode, "c")) {
      const std::string ref = Attribute(cellNode, "r");
      int r = rowNumber;
      // A cell without an r attribute takes the column after the previous cell.
      if (ref.empty()) {
        ++colNumber;
      } else {
        try {
          ParseCellName(ref, r, colNumber);
        } catch (const std::invalid_argument&) {
          throw ReportError("часть " + partName + ": неверный адрес ячейки " + ref);
        }
      }
      // Each cell must lie in its own row; together with the order check below, this keeps
      // row.cells sorted with unique columns, which At's binary search needs.
      if (r != rowNumber || colNumber < 1 || colNumber > kMaxColumn)
        throw ReportError("часть " + partName + ": ячейка " + ref + " не в своей строке");
      Cell cell;
      cell.col = colNumber;
      cell.style = IntOr(Attribute(cellNode, "s"), 0);
      const std::string type = Attribute(cellNode, "t");
      const xmlNode* value = ChildElement(cellNode, "v");
      const bool formula = ChildElement(cellNode, "f") != nullptr;
      // A cell with no value, formula or inline string is kept as Empty, so its format survives.
      if (!formula && !value && !ChildElement(cellNode, "is")) {
        cell.kind = Kind::Empty;
      } else if (!formula && value && (type.empty() || type == "n")) {
        xmlChar* text = xmlNodeGetContent(value);
        const std::string number = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        cell.kind = Kind::Number;
        cell.number = std::strtod(number.c_str(), nullptr);
      } else {
        RawCell raw{type, {}};
        for (xmlNode* child = cellNode->children; child; child = child->next) raw.inner += ElementText(child);
        cell.kind = Kind::Raw;
        cell.ref = static_cast<int>(raws_.size());
        raws_.push_back(std::move(raw));
      }
      if (!row.cells.empty() && row.cells.back().col >= colNumber)
        throw ReportError("часть " + partName + ": ячейки строки " + std::to_string(rowNumber) +
                          " не по порядку");
      row.cells.push_back(cell);
    }
  }
}

// Throws std::out_of_range for positions off the sheet. Inserting can move the row's cells, so a
// reference returned earlier for the same row may no longer be valid.
Worksheet::Cell& Worksheet::At(int row, int col) {
  if (row < 1 || row > kMaxRow || col < 1 || col > kMaxColumn)
    throw std::out_of_range("cell (" + std::to_string(row) + ", " + std::to_string(col) +
                            ") out of the worksheet");
  if (static_cast<int>(rows_.size()) < row) rows_.resize(row);
  Row& r = rows_[row - 1];
  auto it = r.cells.end();
  // The binary search is skipped when the column is past the last cell, the common case when rows
  // are filled left to right, and the new cell is appended.
  if (!r.cells.empty() && r.cells.back().col >= col)
    it =
        std::lower_bound(r.cells.begin(), r.cells.end(), col, [](const Cell& c, int n) { return c.col < n; });
  if (it != r.cells.end() && it->col == col) return *it;
  Cell cell;
  cell.col = col;
  // New cells take the row format when the row has one (style >= 0), else the column's, else style
  // 0.
  cell.style = r.style >= 0                                    ? r.style
               : col <= static_cast<int>(columnStyles_.size()) ? columnStyles_[col - 1]
                                                               : 0;
  return *r.cells.insert(it, cell);
}

// Every cell of the range is created through At, so formatting a range also adds empty cells that
// carry the format.
void Worksheet::ForEach(const CellRange& range, auto&& change) {
  for (int row = range.top; row <= range.bottom; ++row)
    for (int col = range.left; col <= range.right; ++col) change(At(row, col), row, col);
}

void Worksheet::SetText(int row, int col, std::string_view text) {
  if (text.empty()) {
    ClearValue(row, col);
    return;
  }
  Cell& cell = At(row, col);
  cell.kind = Kind::String;
  // The cell stores the index that SharedStrings::Add returns for the text.
  cell.ref = strings_.Add(text);
}

void Worksheet::SetNumber(int row, int col, double value, NumberFormat format) {
  Cell& cell = At(row, col);
  cell.kind = Kind::Number;
  cell.number = value;
  // With General, the cell keeps whatever number format it already has.
  if (format != NumberFormat::General) cell.style = styles_.WithNumberFormat(cell.style, format);
}

void Worksheet::SetDate(int row, int col, const Date& date) {
  if (date.IsNull()) {
    ClearValue(row, col);
    return;
  }
  // The date goes in as its day number, formatted through SetNumber's Date format.
  SetNumber(row, col, date.Days(), NumberFormat::Date);
}

void Worksheet::SetValue(int row, int col, const Value& value) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          ClearValue(row, col);
        } else if constexpr (std::is_same_v<T, std::string>) {
          SetText(row, col, v);
        } else if constexpr (std::is_same_v<T, Decimal>) {
          SetNumber(row, col, v.ToDouble(), NumberFormat::Money);
        } else if constexpr (std::is_same_v<T, Date>) {
          SetDate(row, col, v);
        } else if constexpr (std::is_same_v<T, bool>) {
          // A bool is written as the number 1 or 0 with the cell's own format.
          SetNumber(row, col, v ? 1 : 0);
        } else {
          // Any remaining alternative of the variant is converted with static_cast<double> and
          // written without changing the format.
          SetNumber(row, col, static_cast<double>(v));
        }
      },
      value.Raw());
}

void Worksheet::SetMoney(int row, int col, const Value& amount) {
  if (amount.IsNull()) {
    ClearValue(row, col);
    return;
  }
  SetNumber(row, col, amount.AsDouble(), NumberFormat::Money);
}

void Worksheet::ColumnTotal(int row, int col, int rows) {
  if (rows <= 0) {
    // With rows 0 or less, there are no cells above to add, so a constant 0 is written instead of
    // a formula.
    SetNumber(row, col, 0);
    return;
  }
  // Example: a total at row 10 with rows 3 gives R[-3]C:R[-1]C, which covers rows 7 to 9 of the
  // same column.
  SetFormulaR1C1(row, col, "=SUM(R[-" + std::to_string(rows) + "]C:R[-1]C)");
}

void Worksheet::SetFormulaR1C1(int row, int col, std::string_view formula) {
  R1C1ToA1(formula, row, col);  // refuses a formula that leaves the worksheet now rather than when saved
  Cell& cell = At(row, col);
  cell.kind = Kind::Formula;
  // Only the R1C1 text is stored; AppendRows converts it against the cell's position when saving,
  // which is what lets a copied formula keep its relative references.
  cell.ref = static_cast<int>(formulas_.size());
  formulas_.emplace_back(formula);
}

void Worksheet::ClearValue(int row, int col) {
  // No cell is ever created here. An existing cell keeps its format and only becomes Empty; the
  // stale ref or number is ignored from then on, and any shared string stays in the table.
  if (row < 1 || row > static_cast<int>(rows_.size())) return;
  auto& cells = rows_[row - 1].cells;
  const auto it =
      std::lower_bound(cells.begin(), cells.end(), col, [](const Cell& c, int n) { return c.col < n; });
  if (it != cells.end() && it->col == col) it->kind = Kind::Empty;
}

void Worksheet::Merge(const CellRange& range) {
  if (range.top == range.bottom && range.left == range.right) return;  // one cell: nothing to merge
  // Removes every existing merge whose rectangle intersects the new one, so that no two merges
  // ever overlap.
  std::erase_if(merges_, [&](const CellRange& m) {
    return m.left <= range.right && range.left <= m.right && m.top <= range.bottom && range.top <= m.bottom;
  });
  merges_.push_back(range);
  for (int row = range.top; row <= range.bottom; ++row)
    for (int col = range.left; col <= range.right; ++col)
      if (row != range.top || col != range.left) ClearValue(row, col);
}

void Worksheet::SetBold(const CellRange& range) {
  ForEach(range, [&](Cell& cell, int, int) { cell.style = styles_.WithBold(cell.style); });
}

void Worksheet::SetHorizontal(const CellRange& range, HorizontalAlignment alignment) {
  ForEach(range, [&](Cell& cell, int, int) { cell.style = styles_.WithHorizontal(cell.style, alignment); });
}

void Worksheet::SetWrap(const CellRange& range, bool wrap) {
  ForEach(range, [&](Cell& cell, int, int) { cell.style = styles_.WithWrap(cell.style, wrap); });
}

void Worksheet::SetNumberFormat(const CellRange& range, NumberFormat format) {
  ForEach(range, [&](Cell& cell, int, int) { cell.style = styles_.WithNumberFormat(cell.style, format); });
}

// The corners can be given in any order. Worked case: two rows by one column gives both cells all
// four edges, because insideHorizontal adds the bottom edge of row 1 and the top edge of row 2,
// which draws the line between them.
void Worksheet::OutlineRange(int top, int left, int bottom, int right) {
  const CellRange range{std::min(top, bottom), std::min(left, right), std::max(top, bottom),
                        std::max(left, right)};
  const bool insideHorizontal = range.bottom > range.top;
  const bool insideVertical = range.right > range.left;
  ForEach(range, [&](Cell& cell, int row, int col) {
    unsigned edges = 0;
    if (col == range.left || (insideVertical && col > range.left)) edges |= kEdgeLeft;
    if (col == range.right || (insideVertical && col < range.right)) edges |= kEdgeRight;
    if (row == range.top || (insideHorizontal && row > range.top)) edges |= kEdgeTop;
    if (row == range.bottom || (insideHorizontal && row < range.bottom)) edges |= kEdgeBottom;
    cell.style = styles_.WithBorders(cell.style, edges);
  });
}

void Worksheet::CopyRange(const CellRange& from, int row, int col) {
  const int rowShift = row - from.top;
  const int colShift = col - from.left;
  // Copying everything before writing also handles a target that overlaps the source.
  std::vector<std::pair<int, Cell>> copied;  // taken first: writing may move the source rows
  // ForEach creates any missing source cell as an empty cell, so the target receives those cells'
  // formats too.
  ForEach(from, [&](Cell& cell, int r, int) { copied.emplace_back(r, cell); });
  for (auto [r, cell] : copied) {
    const int targetCol = cell.col + colShift;
    // Formula and Raw cells keep their ref, so the copy shares the same R1C1 text or raw XML with
    // the source cell.
    cell.col = targetCol;
    At(r + rowShift, targetCol) = cell;
  }
  std::vector<CellRange> inside;
  for (const CellRange& m : merges_)
    if (from.Contains(m.top, m.left) && from.Contains(m.bottom, m.right)) inside.push_back(m);
  for (const CellRange& m : inside)
    Merge({m.top + rowShift, m.left + colShift, m.bottom + rowShift, m.right + colShift});
}

void Worksheet::FitRowHeight(int row) {
  if (row < 1 || row > static_cast<int>(rows_.size())) return;
  Row& r = rows_[row - 1];
  // A height that came from the template's ht attribute is kept, and is never recomputed here.
  if (r.attributes.find(" ht=") != std::string::npos) return;
  int lines = 1;
  for (const Cell& cell : r.cells)
    if (cell.kind == Kind::String && styles_.Wraps(cell.style))
      lines = std::max(lines, WrappedLineCount(strings_.Text(cell.ref), ColumnWidth(cell.col)));
  // Example: three lines at a default height of 12.75 give 38.25 points; a single line resets the
  // height to 0, meaning the sheet default.
  r.height = lines > 1 ? lines * defaultRowHeight_ : 0;
}

CellRange Worksheet::UsedRange() const {
  // Rows holding only Empty cells still count, since those cells carry formats.
  CellRange used{0, 0, 0, 0};
  for (size_t i = 0; i < rows_.size(); ++i) {
    const auto& cells = rows_[i].cells;
    if (cells.empty()) continue;
    const int row = static_cast<int>(i) + 1;
    if (used.top == 0) used.top = row;
    used.bottom = row;
    used.left = used.left == 0 ? cells.front().col : std::min(used.left, cells.front().col);
    used.right = std::max(used.right, cells.back().col);
  }
  // A sheet with no cells gives a default CellRange rather than zeros.
  if (used.top == 0) return CellRange{};
  return used;
}

const std::string& Worksheet::ColumnLetters(int col) {
  // Column names are cached for every column up to the largest one asked for, since each cell
  // written needs one.
  if (static_cast<int>(columnLetters_.size()) < col) {
    const int from = static_cast<int>(columnLetters_.size()) + 1;
    for (int c = from; c <= col; ++c) columnLetters_.push_back(ColumnName(c));
  }
  return columnLetters_[col - 1];
}

void Worksheet::AppendRows(std::string& out) {
  for (size_t i = 0; i < rows_.size(); ++i) {
    const Row& row = rows_[i];
    // Rows with no cells, no template attributes and no computed height are left out entirely.
    if (row.cells.empty() && row.attributes.empty() && row.height == 0) continue;
    const int rowNumber = static_cast<int>(i) + 1;
    out += "<row r=\"";
    AppendNumber(out, rowNumber);
    out += '"';
    out += row.attributes;
    if (row.height > 0) {
      out += " ht=\"";
      AppendNumber(out, row.height);
      out += '"';
    }
    if (row.cells.empty()) {
      out += "/>";
      continue;
    }
    out += '>';
    for (const Cell& cell : row.cells) {
      out += "<c r=\"";
      out += ColumnLetters(cell.col);
      AppendNumber(out, rowNumber);
      out += '"';
      if (cell.style != 0) {
        out += " s=\"";
        AppendNumber(out, cell.style);
        out += '"';
      }
      // Empty cells are written as a self-closing c element carrying only their format; the
      // continue moves on to the next cell, skipping the closing tag.
      switch (cell.kind) {
        case Kind::Empty:
          out += "/>";
          continue;
        case Kind::Number:
          out += "><v>";
          AppendNumber(out, cell.number);
          out += "</v>";
          break;
        case Kind::String:
          out += " t=\"s\"><v>";
          AppendNumber(out, cell.ref);
          out += "</v>";
          break;
        case Kind::Formula: {
          out += "><f>";
          std::string a1 = R1C1ToA1(formulas_[cell.ref], rowNumber, cell.col);
          // The f element holds the formula without its leading "=", and escaping protects
          // characters such as "<" and "&" in the formula text.
          AppendXmlEscaped(out, std::string_view(a1).substr(!a1.empty() && a1[0] == '=' ? 1 : 0));
          out += "</f>";
          break;
        }
        case Kind::Raw: {
          const RawCell& raw = raws_[cell.ref];
          if (!raw.type.empty()) {
            out += " t=\"";
            AppendXmlEscaped(out, raw.type);
            out += '"';
          }
          out += '>';
          // Raw cells reproduce the template's type and inner XML exactly as they were read.
          out += raw.inner;
          break;
        }
      }
      out += "</c>";
    }
    out += "</row>";
  }
}

std::string Worksheet::ToXml() {
  xmlNode* root = doc_.Root();
  if (xmlNode* dimension = ChildElement(root, "dimension"))
    SetAttribute(dimension, "ref", RangeName(UsedRange()));
  xmlNode* mergeNode = nullptr;
  if (!merges_.empty()) {
    xmlNode* next = sheetData_->next;
    // mergeCells is placed before the first element after sheetData that is not in kBeforeMerges;
    // text nodes are skipped.
    while (next && (next->type != XML_ELEMENT_NODE ||
                    std::any_of(std::begin(kBeforeMerges), std::end(kBeforeMerges),
                                [&](const char* name) { return IsElement(next, name); })))
      next = next->next;
    mergeNode = InsertElement(root, "mergeCells", next);
    SetAttribute(mergeNode, "count", std::to_string(merges_.size()));
    xmlAddChild(mergeNode, xmlNewDocPI(root->doc, reinterpret_cast<const xmlChar*>(kMergesMarker), nullptr));
  }
  // The temporary mergeCells node is removed right after serialising, so each call to ToXml starts
  // from the same document.
  std::string text = doc_.ToString();
  if (mergeNode) {
    xmlUnlinkNode(mergeNode);
    xmlFreeNode(mergeNode);
  }

  std::string merges;
  for (const CellRange& m : merges_) merges += "<mergeCell ref=\"" + RangeName(m) + "\"/>";
  // The merges are spliced in before the rows, so the search for their marker does not have to
  // pass over the row text.
  Splice(text, kMergesMarker, merges);

  std::string rows;
  size_t cells = 0;
  for (const Row& row : rows_) cells += row.cells.size();
  // The reservation is only an estimate, about 40 bytes per cell and 16 per row, to limit
  // reallocation while appending.
  rows.reserve(cells * 40 + rows_.size() * 16);
  AppendRows(rows);
  Splice(text, kRowsMarker, rows);
  return text;
}

}  // namespace fssreg::reports
