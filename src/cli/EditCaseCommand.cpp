// fssreg-cli edit-case --case ID [--sum-s X] [--invoice N] [--invoice-date DD.MM.YYYY]
// [--type-h C] [--refused 0|1] [--answer 0|1] [--data-nl DD.MM.YYYY] [--data-ol DD.MM.YYYY]
// [--kod-d CODE]: changes an insurer's case as its case grid does and saves it. Clearing the
// answer mark (--answer 0) clears the case's upload date and asks "Вы действительно хотите снять
// флаг выгрузки?" (--yes saves, --no keeps the case as it was); a changed treatment period
// matches the case again with the treatment databases. SMO mode only.
#include <optional>
#include <string>
#include <vector>

#include "cli/CliCommand.h"
#include "cli/SmoCaseStart.h"
#include "core/TDM.h"
#include "fb/DbError.h"
#include "search/ServiceMatching.h"
#include "util/CodePage.h"
#include "util/Decimal.h"

namespace fssreg::cli {
namespace {

// A value the grid would not take, named as the grid names it.
struct Refusal {
  std::string text;
};

Refusal NotValid(const std::string& value, const char* title) {
  return {"'" + value + "' не является допустимым значением поля \"" + title + "\""};
}

Value DateValue(const std::string& text, const char* title) {
  if (auto date = Date::ParseDmy(text)) return *date;
  throw NotValid(text, title);
}

Value FlagValue(const std::string& text, const char* title) {
  if (text != "0" && text != "1") throw NotValid(text, title);
  return text == "1" ? 1 : 0;
}

Value TextValue(const std::string& text, const char* title, std::size_t width) {
  if (CharCount(text) > width)
    throw Refusal{"Колонка \"" + std::string(title) + "\" вмещает не более " + std::to_string(width) +
                  " символов: изменение не принято"};
  return text;
}

// TYPE_H takes a kind of care of the list medp_t, as the grid's drop-down offers them.
Value KindOfCare(TDM& dm, const std::string& code) {
  dm.type_h.Close();
  dm.type_h.Open();
  for (int r = 0; r < dm.type_h.RecordCount(); ++r)
    if (dm.type_h.Cell(r, dm.type_h.FieldIndex("ID")).AsText() == code) return code;
  throw NotValid(code, "Вид мед.помощи");
}

// The fields to change, in the order of the grid's columns.
std::vector<std::pair<const char*, Value>> Changes(CliArgs& args, TDM& dm) {
  std::vector<std::pair<const char*, Value>> changes;
  if (auto v = args.Option("--type-h")) changes.emplace_back("TYPE_H", KindOfCare(dm, *v));
  if (auto v = args.Option("--data-nl")) changes.emplace_back("DATA_NL", DateValue(*v, "Период лечения, C"));
  if (auto v = args.Option("--data-ol")) changes.emplace_back("DATA_OL", DateValue(*v, "Период лечения, По"));
  if (auto v = args.Option("--kod-d")) changes.emplace_back("KOD_D", TextValue(*v, "Диагноз (МКБ-10)", 7));
  if (auto v = args.Option("--sum-s")) {
    const auto sum = Decimal::Parse(*v);
    if (!sum) throw NotValid(*v, "Стоимость лечения, СМО");
    changes.emplace_back("SUM_S", sum->Rescaled(2));
  }
  if (auto v = args.Option("--invoice")) changes.emplace_back("N_ST", TextValue(*v, "Счет, Номер", 10));
  if (auto v = args.Option("--invoice-date")) changes.emplace_back("D_ST", DateValue(*v, "Счет, Дата"));
  if (auto v = args.Option("--answer"))
    changes.emplace_back("OMS_UPLOAD2", FlagValue(*v, "Выгружено в ТФ ОМС"));
  if (auto v = args.Option("--refused")) changes.emplace_back("LPU_REMOVE", FlagValue(*v, "Отказ ЛПУ"));
  return changes;
}

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int caseId = args.IntOption("--case", 0);
  if (caseId <= 0) throw UsageError("edit-case needs --case ID");

  TDM dm;
  if (!StartOnSmoCase(ctx, dm, caseId)) return 1;
  std::vector<std::pair<const char*, Value>> changes;
  try {
    changes = Changes(args, dm);
  } catch (const Refusal& refusal) {
    return Report(ctx, WorkflowResult::Refused(refusal.text));
  }
  if (!args.Positional().empty()) throw UsageError("edit-case takes no arguments besides its options");
  if (changes.empty()) throw UsageError("edit-case needs at least one value to change");

  ServiceMatching matching(dm, ctx.ui);
  try {
    matching.CaseClicked();  // the case with its period as it was before the edit
    for (auto& [field, value] : changes) dm.Medp2.SetField(field, std::move(value));
    if (!dm.Medp2.Post()) return Report(ctx, WorkflowResult::Cancelled());
  } catch (const fb::DbError& error) {
    return Report(ctx, WorkflowResult::Failed(error.what()));
  }
  return Report(ctx, WorkflowResult::Done("Случай " + std::to_string(caseId) + " сохранен"));
}

CliRegistration registration(
    {"edit-case",
     "--case ID [--sum-s X] [--invoice N] [--invoice-date DD.MM.YYYY] [--type-h C] [--refused 0|1] "
     "[--answer 0|1] [--data-nl DD.MM.YYYY] [--data-ol DD.MM.YYYY] [--kod-d CODE]",
     "changes and saves an insurer's case as its case grid does (SMO mode)", Run});

}  // namespace
}  // namespace fssreg::cli
