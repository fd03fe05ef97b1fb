#pragma once
#include <ctime>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::reports {

// What the statistics of the cases FSS confirmed need: where the workbook goes and its moment.
struct StatisticsInput {
  std::string templatePath;                 // t4_1.xltx of the program directory's templates
  std::time_t moment = std::time(nullptr);  // the status line's date and time
  std::string outPath;                      // the workbook to write
  bool open = false;  // hand the workbook to the desktop's spreadsheet program when saved
};

// The statistics report's template.
inline constexpr const char* kStatisticsTemplate = "t4_1.xltx";

// "Статистика ФСС": the template of the program directory, a new workbook in
// the reports folder, opened when made, dated now.
StatisticsInput AskStatistics(TDM& dm);

// Fills the statistics (template t4_1, see StatisticsSheet) with every
// insurer's confirmed cases by provider: all of them with the fund's cost; the
// insurer's withholdings (cost given by the insurer, invoice dated, provider not
// refusing) by the year of the invoice; the providers' refusals with the
// insurer's cost. An insurer without cases in a block has no group in it.
// Saves the workbook; the result's records are the confirmed cases. A missing or damaged template or a
// workbook that cannot be written end it with a message naming the file; a database error reaches the caller.
WorkflowResult RunStatistics(TDM& dm, Ui& ui, const StatisticsInput& input);

}  // namespace fssreg::reports
