#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/WorkflowResult.h"
#include "util/Date.h"

namespace fssreg {
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::reports {

// What the insurer's answer printout needs: the cases just sent in the answer file and where the workbook
// goes.
struct PrintAnswerInput {
  std::string templatePath;       // t1.xltx of the program directory's templates
  std::vector<std::int64_t> ids;  // medp.id of the cases, as the answer export lists them
  Date today = Date::Today();     // the printout's date; the month before it heads the printout
  std::string outPath;            // the workbook to write
  bool open = false;              // hand the workbook to the desktop's spreadsheet program when saved
};

// The answer printout's template.
inline constexpr const char* kAnswerTemplate = "t1.xltx";

// The input for the cases `ids` sent by the answer export: a new workbook in
// the reports folder, opened when made.
PrintAnswerInput AskPrintAnswer(TDM& dm, std::vector<std::int64_t> ids);

// Prints the cases (template t1): the insurer's full name and the month, one
// row per case with its invoice and the insurer's amount, the total, the date
// and the signature lines of the insurer's manager and chief accountant; saves
// the workbook. Reads the insurer of the installation's SMO code. A missing or
// damaged template or a workbook that cannot be written end it with a message
// naming the file; a database error reaches the caller.
WorkflowResult RunPrintAnswer(TDM& dm, Ui& ui, const PrintAnswerInput& input);

}  // namespace fssreg::reports
