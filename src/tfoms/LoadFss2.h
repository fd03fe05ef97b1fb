#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;
class Ui;

// Loading FSS file #2 (PR99000*.dbf): FSS's answer on the claimed cases of the
// FSS upload file, one record per case with the case number N_PP, the person
// and FSS's comment. Every record goes to the register procedure LOAD_PRFSS,
// which confirms the case (fss_check = 1, the comment kept) when the number
// and the person agree with the register. The command of the TFOMS page's
// button RzBitBtn4 and of `fssreg-cli load-fss2`.

struct LoadFss2Input {
  std::string file;  // the FSS file #2
};

// The open-file dialog for FSS files #2; nullopt when it was cancelled.
std::optional<LoadFss2Input> AskLoadFss2(Ui& ui);

// Loads the whole file in one unit of the write transaction, all or nothing:
// - Refused with "Ошибка при открытии файла NAME" when the file cannot be
//   opened: not a DBF, locked, a field missing or of another kind (N_PP and
//   KOD_T numeric without decimals and of at most 9 digits, DR a date, FAM,
//   IM, OT, W, S_POL, N_POL and COMMENT text).
// - Refused with the error list (the reasons of every refused record, each
//   record's lines closed by an empty line) when any record is refused:
//   nothing of the file stays in the register.
// - Failed with the error's text when the database refuses a call (a comment
//   longer than the register keeps is refused, not cut) or a record cannot be
//   read: nothing of the file stays.
// - Done with "Успешно загружено!" otherwise; the lists are read anew.
// `records` counts the records of the file that were read.
WorkflowResult RunLoadFss2(TDM& dm, Ui& ui, const LoadFss2Input& input);

}  // namespace fssreg
