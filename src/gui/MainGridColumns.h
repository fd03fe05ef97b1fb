#pragma once
#include <vector>

#include "gui/GridColumn.h"

namespace fssreg::gui {

// The columns of the main window's grids, in the order the window shows them.
std::vector<GridColumn> TfomsPersonColumns();  // DBGridEh1 over Enter_fss
std::vector<GridColumn> TfomsCaseColumns();    // DBGridEh3 over MedP
std::vector<GridColumn> SmoPersonColumns();    // DBGridEh2 over Enter_smo
std::vector<GridColumn> SmoCaseColumns();      // DBGridEh4 over Medp2
std::vector<GridColumn> TfomsDetailColumns();  // DBGridEhdetail over findedusl
std::vector<GridColumn> SmoDetailColumns();    // DBGridEhdetail1 over findedusl1

}  // namespace fssreg::gui
