#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {
class TDM;
class Ui;
}  // namespace fssreg

namespace fssreg::reports {

// The report kinds of the withholdings dialog, in the order of its items ("Тип выборки").
enum class WithholdingsKind {
  ByLpu = 0,     // "Удержания по ЛПУ"
  ByPerson = 1,  // "Удержания по физ.лицам"
  Refusals = 2,  // "Отказы по удержаниям"
};

// What a withholdings report needs: the kind, the months of a year, the insurer, where the workbook goes.
struct WithholdingsInput {
  WithholdingsKind kind = WithholdingsKind::ByPerson;
  int year = 2010;
  int fromMonth = 1;  // 1..12, as the month lists' keys
  int toMonth = 12;
  std::string fromName, toName;  // the two months' names, as the lists show them
  std::string smoOgrn;           // the insurer
  std::string smoName;
  std::string templatePath;  // that of the kind
  std::string outPath;       // the workbook to write
  bool open = false;         // hand the workbook to the desktop's spreadsheet program when saved
};

// The template of the report `kind`: t5.xltx by provider, t3_1.xltx by person and for refusals.
const char* WithholdingsTemplate(WithholdingsKind kind);

// Moves the insurer list (TDM::SMO, opened when closed) onto the insurer of code `smoCode`; false,
// the list's current row unchanged, when no insurer has that code.
bool SelectInsurer(TDM& dm, const std::string& smoCode);

// The input of the withholdings dialog's choice: the insurer on which the
// insurer list (TDM::SMO) stands, the month names of the register's month
// list, the kind's template, a new workbook in the reports folder, opened when
// made. Nothing when the insurer list is closed or empty.
std::optional<WithholdingsInput> AskWithholdings(TDM& dm, WithholdingsKind kind, int year, int fromMonth,
                                                 int toMonth);

// Fills the report of the input's kind with the insurer's withholdings of the
// months (the cases FSS confirmed whose invoice the insurer dated in them) and
// saves it: by provider (template t5, see LpuWithholdingsSheet), by person or
// the providers' refusals (template t3_1, see PersonWithholdingsSheet). When
// there is nothing to report, ends with "За выбранный период не найдено ни
// одного удержания" ("… ни одного отказа от удержания" for refusals) and writes
// no workbook. A missing or damaged template or a workbook that cannot be
// written end it with a message naming the file; a database error reaches the caller.
WorkflowResult RunWithholdings(TDM& dm, Ui& ui, const WithholdingsInput& input);

}  // namespace fssreg::reports
