#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/WorkflowResult.h"

namespace fssreg {

class ExportDispatcher;
class TDM;
class Ui;

// SMO file #1: the persons registered for a month and not sent yet, written
// for the insurers as "fss_MMYY.dbf" and then marked as sent (upload = 1).
// The command of the TFOMS page's button btSaveSMO1 and of `fssreg-cli export-smo1`.

struct ExportSmo1Input {
  std::string dir;  // the directory the file goes to, as the dialog gives it
  int month = 1;    // 1..12
  int year = 0;     // 2010..3010
};

// Page 0 of the export parameters dialog; nullopt when it was not closed with OK.
std::optional<ExportSmo1Input> AskExportSmo1(ExportDispatcher& dispatcher);

// Writes the file of the period into the directory and then marks the persons
// written, in one unit of the write transaction. A file of the same name is
// replaced only when the user agrees (declined: Cancelled, nothing written or
// marked); the file is written under a temporary name and gets its name when
// complete. Refused with "Выгрузка в указанный каталог не возможна" when the
// directory cannot take the file (nothing marked); Failed with the database's
// text when the marking is refused (the file stays, nobody is marked); Done
// with the count and the file name otherwise. Errors of the selection reach the
// caller, leaving no file behind.
WorkflowResult RunExportSmo1(TDM& dm, Ui& ui, const ExportSmo1Input& input);

// The file's field list, as the table creator takes it.
const std::vector<std::string>& ExportSmo1FieldList();
// "fss_" + month with two digits + year mod 2000 in decimal + ".dbf": 7/2013 gives "fss_0713.dbf".
std::string ExportSmo1FileName(int month, int year);

}  // namespace fssreg
