#pragma once
#include <QString>
#include <string>

namespace fssreg::gui {

// One column of a grid over a dataset. A title "Group|Title" is drawn on two levels: the group
// part spans the neighbouring columns that share it.
struct GridColumn {
  std::string field;  // dataset field name, matched without regard to case
  QString title;
  bool visible = true;
  bool checkBox = false;   // 1 checked, 0 unchecked
  bool footerSum = false;  // the footer row shows the sum of the column
  bool readOnly = false;   // in an editable grid
  int width = 0;           // 0: fitted to the content
};

enum class SortMark { None, Down, Up };

}  // namespace fssreg::gui
