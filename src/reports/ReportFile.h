#pragma once
#include <ctime>
#include <optional>
#include <string>

#include "core/WorkflowResult.h"
#include "reports/Workbook.h"

namespace fssreg {
class Ui;
}

namespace fssreg::reports {

// The template `fileName` in the folder "templates" of the program directory `programDir`.
std::string TemplatePath(const std::string& programDir, const std::string& fileName);

// A path in `folder` for a new workbook of report `name` made at `moment` (local time):
// "register_2013-07_20261212-153012.xlsx"; "-2", "-3"… before the extension while a file of
// that name exists.
std::string NewReportPath(const std::string& folder, const std::string& name, std::time_t moment);

// A new workbook from the template at `templatePath`. A missing template gives
// nothing and sets `result` to a failure with the message "Не найден файл-шаблон
// %s. Печать в Excel не возможна" (its file name); a damaged one, to a failure
// whose message names the template and says what is wrong.
std::optional<Workbook> OpenTemplate(const std::string& templatePath, WorkflowResult& result);

// Saves `book` as `path`, making its folder when missing; the file appears
// complete or not at all. When `open`, hands it to the desktop's spreadsheet
// program through `ui`; when none opens it, the result's message names the
// saved file. A workbook that cannot be written is a failure whose message
// names the file and the reason. The result lists the saved file.
WorkflowResult SaveReport(Workbook& book, const std::string& path, bool open, Ui& ui);

}  // namespace fssreg::reports
