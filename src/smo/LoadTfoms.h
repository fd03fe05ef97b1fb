#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;
class Ui;

// Loading the fund's files at an insurer: SMO file #1 ("fss_mmyy.dbf", the
// persons, through LOAD_SMO_1) or SMO file #2 ("medp_XXXX_fss_mmyy.dbf", the
// cases, through LOAD_SMO2), the kind told by the file name. The command of the
// SMO page's button RzBitBtn2 and of `fssreg-cli load-tfoms`.

struct LoadTfomsInput {
  std::string file;  // the chosen file, full path
};

// The open-file dialog for the fund's files of this insurer; nullopt when cancelled.
std::optional<LoadTfomsInput> AskLoadTfoms(TDM& dm, Ui& ui);

// Loads the whole file in one unit of the write transaction: committed with
// "Успешно загружено!" (Done, `records` = the file's record count) when the
// register took every record, rolled back otherwise, taking with it the period
// tree rows an SMO file #1 added.
//
// Refused, nothing changed: a name of neither kind ("Имя файла %s не
// соответствует формату" with the full path; the lists are not read again), an
// SMO file #1 name that is not 12 characters, an SMO file #2 name without a
// month and year in digits (warning "Внимание"), a declared field that
// LOAD_SMO_1 has no parameter for, records the register refused (their lines in
// the error list, no message). Failed with the error's own text, rolled back: an
// SMO file #1 period that is not digits, a file the table layer refuses (not
// found, locked, not a table, a declared field missing), a database error.
WorkflowResult RunLoadTfoms(TDM& dm, Ui& ui, const LoadTfomsInput& input);

}  // namespace fssreg
