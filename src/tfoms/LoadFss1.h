#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;
class Ui;

// Loading FSS file #1: the injured persons and their accident cases. The
// command of the TFOMS page's button RzBitBtn1 and of `fssreg-cli load-fss1`.

// get_npp: the person just registered, found by the file's names upper-cased and trimmed and the two dates.
inline constexpr const char* kGetNppSql =
    "select e.id from enter_fss e\n"
    "where e.fam=:fam and e.im=:im and e.ot=:ot and \n"
    "      e.dr=:dr and e.data_ns=:data_ns";

struct LoadFss1Input {
  std::string file;  // the FSS file #1 (9900_YYYYMMxx.xml)
};

// Checks that fss.xtr lies in the program directory ("Не найден файл fss.xtr"
// otherwise) and lets the user choose the file. nullopt when the load cannot
// start or the dialog was cancelled.
std::optional<LoadFss1Input> AskLoadFss1(TDM& dm, Ui& ui);

// Identifies each person of the file in the insured-persons register, resolves
// the medical organisation, and stores the person and the case, person by
// person, each in its own unit of the write transaction: a person with an
// error is rolled back and gets its lines in the error list; every other
// person is stored.
//
// The file is read twice, keeping neither time more than a batch of cases:
// once to check it to its end, once to store it. A value of the file is kept
// up to FssXmlReader::kMaxKeptChars characters; a longer one is an error of
// its person, and messages show such a value by its start and its length.
//
// Refused before anything changes: a missing fss.xtr, a wrongly named file, a
// file that cannot be read to its end, register tables that cannot be opened.
// Refused with the error list when some person had an error; Failed with the
// error's text when the insured-persons register turns out damaged, the
// registration itself fails in the database or the file changed since it was
// checked (the persons stored before stay); Done with "Успешно загружено!"
// otherwise. `records` counts the persons stored.
WorkflowResult RunLoadFss1(TDM& dm, Ui& ui, const LoadFss1Input& input);

}  // namespace fssreg
