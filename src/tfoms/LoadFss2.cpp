#include "tfoms/LoadFss2.h"

#include <filesystem>
#include <string>

#include "core/DbErrorText.h"
#include "core/ProgressGauge.h"
#include "core/TDM.h"
#include "core/Ui.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fb/DbError.h"
#include "fb/StoredProc.h"
#include "fb/WriteUnit.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

constexpr const char* kFileFilter = "Файл ФСС (PR99000*.dbf)|PR99000*.dbf";
constexpr const char* kCannotOpen = "Ошибка при открытии файла %s";
constexpr const char* kLoaded = "Успешно загружено!";

// The text fields of the file; FAM, IM, OT and COMMENT are read, the others
// only have to be there.
const char* const kTextFields[] = {"FAM", "IM", "OT", "W", "S_POL", "N_POL", "COMMENT"};
// The whole-number fields: numeric without decimals and of at most 9 digits.
const char* const kNumberFields[] = {"N_PP", "KOD_T"};

// Opens the file with its declared fields checked; DbfError when it cannot be opened as FSS file #2.
void OpenPR99000(DbfTable& pr99000, const std::filesystem::path& file) {
  pr99000.SetDatabaseName(file.has_parent_path() ? file.parent_path().string() : ".");
  pr99000.SetTableName(file.filename().string());
  for (const char* name : kTextFields) pr99000.DeclareField(name, DbfFieldKind::String);
  pr99000.DeclareField("DR", DbfFieldKind::Date);
  pr99000.Open();
  // Up to 4 digits the layer reads a number as a small integer, up to 9 as an
  // integer; from 10 digits (a 64-bit integer) or with decimals it is another kind.
  for (const char* name : kNumberFields) {
    const DbfFieldKind kind = pr99000.FieldByName(name).Kind();
    if (kind != DbfFieldKind::SmallInt && kind != DbfFieldKind::Integer)
      throw DbfError("Type mismatch for field '%s', expecting: %s actual: %s",
                     {name, FieldKindName(DbfFieldKind::Integer), FieldKindName(kind)});
  }
}

// Passes every record to LOAD_PRFSS in the unit's transaction and collects the reasons of the refused ones.
class AnswerLoader {
 public:
  AnswerLoader(TDM& dm, Ui& ui, DbfTable& pr99000)
      : ui_(ui),
        pr99000_(pr99000),
        nPp_(pr99000.FieldByName("N_PP")),
        fam_(pr99000.FieldByName("FAM")),
        im_(pr99000.FieldByName("IM")),
        ot_(pr99000.FieldByName("OT")),
        dr_(pr99000.FieldByName("DR")),
        comment_(pr99000.FieldByName("COMMENT")),
        loadPrfss_(dm.FSS_t_write, "LOAD_PRFSS") {}

  void Run() {
    ProgressGauge progress(ui_, static_cast<int>(pr99000_.RecordCount()));
    for (pr99000_.First(); !pr99000_.Eof(); pr99000_.Next()) {
      LoadRecord();
      progress.Step(static_cast<int>(++records_));
      ui_.ProcessEvents();
    }
  }

  bool AnyRefused() const { return anyRefused_; }
  const ErrorList& Errors() const { return errors_; }
  std::int64_t Records() const { return records_; }

 private:
  void LoadRecord() {
    const std::string number = std::to_string(nPp_.AsInt64());
    // An absent birth date is passed as day zero of the date arithmetic.
    const Date dr = dr_.IsNull() ? Date::Zero() : dr_.AsDate();
    loadPrfss_.SetParam("N_PP", nPp_.AsInt64());
    loadPrfss_.SetParam("FAM", fam_.AsValue());
    loadPrfss_.SetParam("IM", im_.AsValue());
    loadPrfss_.SetParam("OT", ot_.AsValue());
    loadPrfss_.SetParam("DR", dr);
    loadPrfss_.SetParam("COMMENTS", comment_.AsValue());
    loadPrfss_.Execute();
    if (!IsSet("err")) return;

    const std::string mismatch = "  -  в реестре ТФОМС уникальный номер " + number + " не соответствует ";
    if (IsSet("err1")) errors_.Add("  -  запись с номером " + number + " не найдена в реестре ТФОМС");
    if (IsSet("err2")) errors_.Add(mismatch + "фамилии \"" + fam_.AsText() + "\"");
    if (IsSet("err3")) errors_.Add(mismatch + "имени \"" + im_.AsText() + "\"");
    if (IsSet("err4")) errors_.Add(mismatch + "отчеству \"" + ot_.AsText() + "\"");
    if (IsSet("err5")) errors_.Add(mismatch + "дате рождения \"" + dr.ToDmy() + "\"");
    errors_.AddBlank();
    anyRefused_ = true;
  }

  bool IsSet(const char* output) const { return loadPrfss_.Output(output).AsText() == "1"; }

  Ui& ui_;
  DbfTable& pr99000_;
  DbfField &nPp_, &fam_, &im_, &ot_, &dr_, &comment_;
  fb::StoredProc loadPrfss_;
  ErrorList errors_;
  bool anyRefused_ = false;
  std::int64_t records_ = 0;
};

}  // namespace

std::optional<LoadFss2Input> AskLoadFss2(Ui& ui) {
  const std::optional<std::string> chosen = ui.OpenFile(kFileFilter);
  if (!chosen) return std::nullopt;
  return LoadFss2Input{*chosen};
}

WorkflowResult RunLoadFss2(TDM& dm, Ui& ui, const LoadFss2Input& input) {
  const std::filesystem::path file(input.file);
  DbfTable pr99000;
  try {
    OpenPR99000(pr99000, file);
  } catch (const DbfError&) {
    return WorkflowResult::Refused(FormatMessage(kCannotOpen, {file.filename().string()}));
  }

  AnswerLoader loader(dm, ui, pr99000);
  try {
    // The whole file is one unit: it is committed only when every record was accepted.
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
    loader.Run();
    if (loader.AnyRefused()) {
      WorkflowResult refused;
      refused.outcome = Outcome::Refused;
      refused.errors = loader.Errors();
      refused.records = loader.Records();
      return refused;
    }
    unit.Commit();
  } catch (const fb::DbError& e) {
    return WorkflowResult::Failed(DbErrorText(e));
  } catch (const DbfError& e) {
    return WorkflowResult::Failed(e.what());
  }
  WorkflowResult result = WorkflowResult::Done(kLoaded);
  result.records = loader.Records();
  // The lists show the confirmations; the server learns the register's new state first.
  dm.RefreshIndexStatistics();
  dm.TreeAfterScroll();
  return result;
}

}  // namespace fssreg
