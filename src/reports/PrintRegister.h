#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/WorkflowResult.h"

namespace fssreg {
class MarkedPersons;
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::reports {

// What the register printout needs: whose cases, of which period, and where the workbook goes.
struct PrintRegisterInput {
  std::string templatePath;  // t2.xltx of the program directory's templates
  std::vector<std::int64_t>
      persons;  // person numbers (enter_fss.id, or enter_smo.n_pp in SMO mode), in print order
  int year = 0;
  std::optional<int> month;  // a month node of the period tree; none for a year node
  std::string outPath;       // the workbook to write
  bool open = false;         // hand the workbook to the desktop's spreadsheet program when saved
};

// The register printout's template.
inline constexpr const char* kRegisterTemplate = "t2.xltx";

// "Печать всех": every person of the run mode's person list (Enter_fss in
// TFOMS mode, Enter_smo otherwise) in the list's order, the period of the
// tree's current node, a new workbook in the reports folder, opened when made.
// Nothing when the list is empty.
std::optional<PrintRegisterInput> AskPrintRegister(TDM& dm);
// "Печать отмеченных": the marked persons in their order, otherwise as
// the one above. Nothing when nobody is marked: the command then does nothing at all.
std::optional<PrintRegisterInput> AskPrintRegister(TDM& dm, const MarkedPersons& marked);

// Prints every treatment case of each person in the period, one row per case
// ordered by the end of treatment, with the total of the amounts and grid
// lines (template t2), and saves the workbook. A missing or damaged template
// or a workbook that cannot be written end it with a message naming the file;
// a database error reaches the caller.
WorkflowResult RunPrintRegister(TDM& dm, Ui& ui, const PrintRegisterInput& input);

}  // namespace fssreg::reports
