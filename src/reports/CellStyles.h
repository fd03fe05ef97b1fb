#pragma once
#include <libxml/tree.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reports/XmlDocument.h"

namespace fssreg::reports {

// The edges of a cell that a grid line can take, as bits.
enum CellEdge : unsigned { kEdgeLeft = 1, kEdgeRight = 2, kEdgeTop = 4, kEdgeBottom = 8 };

// How a cell shows a number.
enum class NumberFormat {
  General,  // as the number is
  Money,    // two decimals ("0.00")
  Date,     // the short date format DD.MM.YYYY
};

enum class HorizontalAlignment { General, Left, Center, Right };

// The cell formats of a workbook (its styles part). A cell names its format by
// an index into the list of cell formats; each With… call returns the index of
// a format equal to the given one but for the one change, adding it (and the
// font, border or number format it needs) when the workbook has none yet.
// Every other part of the styles (fills, named styles, colours) stays as read.
class CellStyles {
 public:
  // ReportError when `xml` is not a styles part with a list of cell formats.
  CellStyles(const std::string& xml, const std::string& partName);

  int Count() const { return static_cast<int>(xfs_.size()); }
  int WithBold(int xf);
  // Thin lines in the automatic colour on the `edges` (CellEdge bits).
  int WithBorders(int xf, unsigned edges);
  int WithNumberFormat(int xf, NumberFormat format);
  int WithHorizontal(int xf, HorizontalAlignment alignment);
  int WithWrap(int xf, bool wrap);

  // Whether cells of format `xf` wrap their text.
  bool Wraps(int xf) const;

  std::string ToXml() const { return doc_.ToString(); }

 private:
  enum class Change : uint8_t { Bold, Borders, NumberFormat, Horizontal, Wrap };

  // The format `xf` with `change` applied by `edit` to a copy of its element; memoised.
  template <typename Edit>
  int Derive(int xf, Change change, unsigned argument, Edit edit);
  // Adds `node` (a detached copy) to `list` unless an equal element is there; its index.
  int Intern(xmlNode* list, std::vector<xmlNode*>& nodes, std::unordered_map<std::string, int>& index,
             xmlNode* node);
  int DateFormatId();
  static xmlNode* Alignment(xmlNode* xf);

  XmlDocument doc_;
  xmlNode* fontList_ = nullptr;
  xmlNode* borderList_ = nullptr;
  xmlNode* xfList_ = nullptr;
  std::vector<xmlNode*> fonts_, borders_, xfs_;
  std::unordered_map<std::string, int> fontIndex_, borderIndex_, xfIndex_;
  std::unordered_map<uint64_t, int> derived_;
  mutable std::vector<int8_t> wraps_;  // by format: -1 not looked at yet, 0 no, 1 yes
  int dateFormatId_ = -1;
};

}  // namespace fssreg::reports
