#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/WorkflowResult.h"
#include "util/Date.h"

namespace fssreg {

class ExportDispatcher;
class TDM;
class Ui;

// SMO file #2: for each of the insurers 2778 and 2779, in that order, the
// cases FSS confirmed and not sent to an insurer yet, written as
// "medp_XXXX_fss_MMYY.dbf" and then marked as sent (smo_upload = today).
// The command of the TFOMS page's button btSaveSMO2 and of `fssreg-cli export-smo2`.

struct ExportSmo2Input {
  std::string dir;  // the directory both files go to, as the dialog gives it
};

// Page 2 of the export parameters dialog; nullopt when it was not closed with OK.
std::optional<ExportSmo2Input> AskExportSmo2(ExportDispatcher& dispatcher);

// Writes the file of each insurer in turn and marks the cases written into it,
// in one unit of the write transaction per insurer. A file of the same name is
// replaced only when the user agrees; declined, that insurer gets nothing
// written and nothing marked and the next one is exported. A directory that
// cannot take a file shows "Выгрузка в указанный каталог не возможна" for that
// insurer and goes on with the next. Each file is written under a temporary
// name and gets its name when complete.
//
// Ends with the summary of both insurers (path and count): Done when both files
// were written, Cancelled when one was declined, Refused when one could not be
// created. A database or disk error while writing or marking ends the command
// as Failed with the error's text: the file being written is removed and its
// cases stay unmarked; an insurer finished before keeps its file and marks.
WorkflowResult RunExportSmo2(TDM& dm, Ui& ui, const ExportSmo2Input& input);

// The file's field list, as the table creator takes it.
const std::vector<std::string>& ExportSmo2FieldList();
// "medp_" + code + "_fss_" + the month of `today` with two digits + its year
// less 2000 in decimal + ".dbf": 2778 in March 2013 gives "medp_2778_fss_0313.dbf".
std::string ExportSmo2FileName(const std::string& code, Date today);

}  // namespace fssreg
