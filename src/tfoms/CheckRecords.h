#pragma once
#include <ctime>
#include <optional>
#include <string>

#include "core/WorkflowResult.h"
#include "util/Date.h"

namespace fssreg {

class TDM;
class Ui;

// What the record control needs: the range of the check and where the list of inconsistent records goes.
struct CheckRecordsInput {
  Date from, to;
  std::string templatePath;                 // t3.xltx of the program directory's templates
  std::time_t moment = std::time(nullptr);  // the list's date and time
  std::string outPath;                      // the workbook to write
  bool open = false;  // hand the workbook to the desktop's spreadsheet program when saved
};

// The list of inconsistent records' template.
inline constexpr const char* kInconsistentRecordsTemplate = "t3.xltx";

// Shows the period dialog "Период выгрузки", which keeps the dates last chosen
// for the run, and takes the dates it holds however it was closed (OK or the
// close box); the list goes to a new workbook in the reports folder, opened
// when made. Nothing when the dialog hands back no dates.
std::optional<CheckRecordsInput> AskCheckRecords(TDM& dm, Ui& ui);

// Runs the register's check of the cases sent to the insurers over the range
// (check_oms; a start after the end is passed on as it is). No case found:
// "Некорректных записей в реестре не обнаружено" and no workbook. Otherwise
// the list of inconsistent records (template t3, see InconsistentRecordsSheet)
// in the order of the kind of error, insurer, person, year, month and last day
// of treatment, saved; its records are the cases. A missing or damaged template
// or a workbook that cannot be written end it with a message naming the file;
// a database error reaches the caller.
WorkflowResult RunCheckRecords(TDM& dm, Ui& ui, const CheckRecordsInput& input);

}  // namespace fssreg
