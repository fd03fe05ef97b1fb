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

// The FSS upload file: the cases the fund claims from FSS (the register view
// upload2fss), written as "RS99000YYMMDD.dbf" and then marked as sent
// (medp.fss_upload = today). The command of the TFOMS page's button
// btFSSUpload and of `fssreg-cli export-fss`. FSS answers it with FSS file #2,
// whose N_PP are the case numbers written here.

struct ExportFssInput {
  std::string dir;  // the directory the file goes to, as the dialog gives it
};

// Page 1 of the export parameters dialog; nullopt when it was not closed with OK.
std::optional<ExportFssInput> AskExportFss(ExportDispatcher& dispatcher);

// Writes every case the view offers into the file of today's date
// (ExchangeToday) and marks them, all or nothing:
// - Refused with "Выгрузка в указанный каталог не возможна" when the directory
//   cannot take the file; Refused (information) with "Не найдено ни одной
//   записи для выгрузки" when the view offers no case; Refused naming the case
//   when a value does not fit its field (a case number of six digits): in all
//   three nothing is written or marked.
// - Cancelled when a file of the name exists and the user declines to replace it.
// - The file is written under a temporary name and gets its name inside the
//   unit that marks the cases: Failed with the database's text when the
//   marking is refused (no file under the name, nothing marked).
// - Done with the path and the count otherwise.
// Errors reading the view reach the caller, leaving no file behind.
WorkflowResult RunExportFss(TDM& dm, Ui& ui, const ExportFssInput& input);

// The file's field list, as the table creator takes it: 57 fields.
const std::vector<std::string>& ExportFssFieldList();
// "RS99000" + (year - 2000) + month and day with two digits + ".dbf": 5 March 2013 gives "RS99000130305.dbf".
std::string ExportFssFileName(const Date& day);

}  // namespace fssreg
