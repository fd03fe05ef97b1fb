#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/WorkflowResult.h"
#include "util/Date.h"

namespace fssreg {

class ExportDispatcher;
class TDM;
class Ui;

// The insurer's answer to the fund: the cases marked for it (oms_upload2 = 1) and not sent yet
// (oms_upload empty), written as the answer case file "opl_XXXX_MMYY.dbf" with one record per
// case and the answer service file "OplUsl_XXXX_MMYY.dbf" with one record per ticked service (a
// case without one gets a placeholder record), then stamped as sent (oms_upload = today).
// The command of the SMO page's button RzBitBtn3 and of `fssreg-cli export-answer`.

struct ExportAnswerInput {
  std::string dir;     // the directory both files go to, as the dialog gives it
  bool print = true;   // the answer printout after an export that wrote cases
  std::string report;  // where the printout goes; empty: a new workbook of the reports folder, opened
};

// What the export wrote: `records` counts the service records, `ids` the cases (medp.id) in
// the order they were written.
struct ExportAnswerResult : WorkflowResult {
  std::vector<std::int64_t> ids;
};

// The completeness check: Done without a message when no marked case lacks a value the fund
// needs (an invoice date always; unless the provider refused the case also the insurer's cost,
// the kind of care, both treatment dates and the diagnosis). Otherwise Refused with the error
// list: a heading, an empty line and one line per such case.
WorkflowResult CheckExportAnswer(TDM& dm, Ui& ui);

// Page 3 of the export parameters dialog; nullopt when it was not closed with OK.
std::optional<ExportAnswerInput> AskExportAnswer(ExportDispatcher& dispatcher);

// Checks (as CheckExportAnswer), then writes both files into `input.dir` under temporary names
// and stamps the cases written, in one unit of the write transaction in which the files get
// their names: so the stamped cases are exactly those of the files under their names.
// - A directory that cannot take the files: "Выгрузка в указанный каталог не возможна", Refused.
// - A file of either name exists: the table creator's question for each, both asked before
//   anything is written; a declined question ends the command as Cancelled, nothing written.
// - A value that does not fit its field (a provider number above 999), a disk error or a
//   database error while stamping: Failed with the error's text, neither file under its name,
//   no case stamped.
// Done with "В файл %s \n\rуспешно выгружено %d записи(ей)" (the case file, the number of service
// records) otherwise; with no case due both files are written empty and nothing is stamped.
ExportAnswerResult RunExportAnswer(TDM& dm, Ui& ui, const ExportAnswerInput& input);

// The answer printout of the cases an export wrote, when printing was asked for and the export
// wrote at least one case; nullopt otherwise.
std::optional<WorkflowResult> PrintExportedAnswer(TDM& dm, Ui& ui, const ExportAnswerInput& input,
                                                  const ExportAnswerResult& exported);

// The files' field lists, as the table creator takes them.
const std::vector<std::string>& AnswerCaseFieldList();
const std::vector<std::string>& AnswerServiceFieldList();
// "MMYY" of the names: the month before `today` with two digits ("01" in January as well) and
// the year of `today` less 2000 without leading zeros: 15.03.2011 gives "0211", 20.01.2011 "0111".
std::string AnswerPeriod(Date today);
// "opl_" + code + "_" + AnswerPeriod + ".dbf" and "OplUsl_" + code + "_" + AnswerPeriod + ".dbf".
std::string AnswerCaseFileName(const std::string& code, Date today);
std::string AnswerServiceFileName(const std::string& code, Date today);

}  // namespace fssreg
