#include "tfoms/LoadAnswer.h"

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/IdLists.h"
#include "core/ProgressGauge.h"
#include "core/TDM.h"
#include "core/Ui.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/StoredProc.h"
#include "fb/WriteUnit.h"
#include "tfoms/AnswerServiceSearch.h"
#include "util/CodePage.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileFilter = "Файл СМО (opl_xxxx_mmyy.dbf)|opl_*.dbf";
constexpr const char* kCannotOpen = "Ошибка при открытии файла %s";
constexpr const char* kLoaded = "Успешно загружено!";
constexpr const char* kNoServices = "В файле %s нет ни одной записи: ответ не загружен";
// The answer service file's name: this prefix and the case file's name from its fifth character on.
constexpr const char* kServicePrefix = "oplUsl_";
constexpr const char* kWriterServicePrefix = "OplUsl_";
constexpr std::size_t kCasePrefixLength = 4;  // "opl_"

// How the intake reads a field; a whole number may be written with any width without decimals.
enum class Declared { Text, Date, Money, Whole };
struct DeclaredField {
  const char* name;
  Declared type;
};

// OplSMO: the answer case file.
constexpr DeclaredField kOplSmoFields[] = {
    {"N_ID", Declared::Whole},   {"N_ST", Declared::Text},        {"D_ST", Declared::Date},
    {"SUM_S", Declared::Money},  {"LPU_REMOVE", Declared::Whole}, {"S_POL", Declared::Text},
    {"N_POL", Declared::Text},   {"TYPE_H", Declared::Text},      {"DATA_NL", Declared::Date},
    {"DATA_OL", Declared::Date}, {"KOD_D", Declared::Text},
};

// OplUslSMO: the answer service file.
constexpr DeclaredField kOplUslSmoFields[] = {
    {"VIDPOM", Declared::Whole}, {"STARTD", Declared::Date},  {"FINISH", Declared::Date},
    {"DIAG", Declared::Text},    {"LPU_ID", Declared::Whole}, {"SELECTED", Declared::Whole},
    {"N_ID", Declared::Whole},   {"COST", Declared::Money},
};

bool IsWholeNumber(DbfFieldKind kind) {
  return kind == DbfFieldKind::SmallInt || kind == DbfFieldKind::Integer || kind == DbfFieldKind::LargeInt;
}

// Opens `file` with its declared fields checked; DbfError when it cannot be opened so.
void OpenAnswerTable(DbfTable& table, const fs::path& file, std::span<const DeclaredField> fields) {
  table.SetDatabaseName(file.has_parent_path() ? file.parent_path().string() : ".");
  table.SetTableName(file.filename().string());
  table.SetReadOnly(true);
  for (const DeclaredField& field : fields) {
    if (field.type == Declared::Text) table.DeclareField(field.name, DbfFieldKind::String);
    if (field.type == Declared::Date) table.DeclareField(field.name, DbfFieldKind::Date);
    if (field.type == Declared::Money) table.DeclareField(field.name, DbfFieldKind::Float);
  }
  table.Open();
  for (const DeclaredField& field : fields) {
    if (field.type != Declared::Whole) continue;
    const DbfFieldKind kind = table.FieldByName(field.name).Kind();
    if (!IsWholeNumber(kind))
      throw DbfError("Type mismatch for field '%s', expecting: %s actual: %s",
                     {field.name, FieldKindName(DbfFieldKind::Integer), FieldKindName(kind)});
  }
}

// A date as the intake takes it: an empty one is day zero.
Date DayOrZero(DbfField& field) { return field.AsDate().OrZero(); }

// The cases with a stored service, in the order their first service came; each once.
class CaseList {
 public:
  bool Contains(std::int64_t id) const { return known_.contains(id); }
  void Add(std::int64_t id) {
    if (known_.insert(id).second) ids_.push_back(id);
  }
  const std::vector<std::int64_t>& Ids() const { return ids_; }

 private:
  std::vector<std::int64_t> ids_;
  std::unordered_set<std::int64_t> known_;
};

// The work inside the unit: every service looked up and stored, every case with a stored service
// passed to LOAD_SMOANSW, the cases' costs recomputed.
class AnswerIntake {
 public:
  AnswerIntake(TDM& dm, Ui& ui, DbfTable& oplSmo, DbfTable& oplUslSmo)
      : dm_(dm),
        ui_(ui),
        oplSmo_(oplSmo),
        oplUslSmo_(oplUslSmo),
        search_(dm, ui),
        qFUsl_(dm.FSS_t_write, kQFUslSql),
        update_(dm.FSS_t_write, kServiceUpdateSql),
        insert_(dm.FSS_t_write, kServiceInsertSql),
        loadSmoAnsw_(dm.FSS_t_write, "LOAD_SMOANSW") {}

  // Every service record in file order. False when a year could not be connected: the intake ends.
  bool Services() {
    ProgressGauge gauge(ui_, static_cast<int>(oplUslSmo_.RecordCount()));
    int position = 0;
    for (oplUslSmo_.First(); !oplUslSmo_.Eof(); oplUslSmo_.Next()) {
      const AnswerService service = ReadService();
      // Each record is decided on its own: a placeholder is stored as it is, any other is looked for.
      AnswerServiceSearch::Lookup lookup{AnswerServiceSearch::Verdict::Found};
      if (!service.IsPlaceholder()) lookup = search_.Find(service);
      if (lookup.verdict == AnswerServiceSearch::Verdict::YearUnavailable) return false;
      if (lookup.verdict == AnswerServiceSearch::Verdict::NotFound) {
        errors_.Add("   - запись с номером " + std::to_string(service.nId) +
                    " не найдена в реестрах мед.помощи");
        failed_ = true;
      } else {
        Store(service, lookup.fundCost);
      }
      gauge.Step(++position);
      ui_.ProcessEvents();
    }
    return true;
  }

  // Every case record with a stored service, in file order, through LOAD_SMOANSW.
  void Cases() {
    for (oplSmo_.First(); !oplSmo_.Eof(); oplSmo_.Next()) {
      const std::int64_t nId = oplSmo_.FieldByName("N_ID").AsInt64();
      if (caseList_.Contains(nId)) LoadCase(nId);
      ui_.ProcessEvents();
    }
  }

  // Each answered case's sum_l from its marked services, in statements of at most 1,000 cases.
  void UpdateCosts() {
    fb::Query costUpdate(dm_.FSS_t_write, kCostUpdateSql);
    for (const std::string& ids : IdLists(caseList_.Ids())) {
      costUpdate.SetSlot("ids", ids);
      costUpdate.Execute();
    }
  }

  bool Failed() const { return failed_; }
  const ErrorList& Errors() const { return errors_; }
  const CaseList& AnsweredCases() const { return caseList_; }
  std::int64_t Stored() const { return stored_; }
  std::int64_t Loaded() const { return loaded_; }

 private:
  AnswerService ReadService() {
    AnswerService s;
    s.nId = oplUslSmo_.FieldByName("N_ID").AsInt64();
    s.vidpom = static_cast<int>(oplUslSmo_.FieldByName("VIDPOM").AsInt());
    s.startd = DayOrZero(oplUslSmo_.FieldByName("STARTD"));
    s.finish = DayOrZero(oplUslSmo_.FieldByName("FINISH"));
    s.diag = oplUslSmo_.FieldByName("DIAG").AsText();
    s.cost = oplUslSmo_.FieldByName("COST").AsDecimal().Rescaled(4);
    s.lpuId = static_cast<int>(oplUslSmo_.FieldByName("LPU_ID").AsInt());
    s.selected = static_cast<int>(oplUslSmo_.FieldByName("SELECTED").AsInt());
    return s;
  }

  // Updates the case's service with the same days, or adds one; the case goes on the list.
  void Store(const AnswerService& s, const Decimal& fundCost) {
    qFUsl_.Close();
    qFUsl_.SetParam("m_id", s.nId);
    qFUsl_.SetParam("startd", s.startd);
    qFUsl_.SetParam("finish", s.finish);
    qFUsl_.Open();
    const bool known = !qFUsl_.Eof();
    fb::Query& statement = known ? update_ : insert_;
    if (known)
      update_.SetParam("id", qFUsl_.FieldAt(0));
    else
      insert_.SetParam("m_id", s.nId);
    qFUsl_.Close();
    statement.SetParam("vidpom", s.vidpom);
    statement.SetParam("startd", s.startd);
    statement.SetParam("finish", s.finish);
    statement.SetParam("diag", s.diag);
    statement.SetParam("cost", s.cost);
    statement.SetParam("lpu_id", s.lpuId);
    statement.SetParam("selected", s.selected);
    statement.SetParam("cost_tfoms", fundCost);
    statement.Execute();
    caseList_.Add(s.nId);
    ++stored_;
  }

  void LoadCase(std::int64_t nId) {
    auto text = [this](const char* name) { return Value(oplSmo_.FieldByName(name).AsText()); };
    auto date = [this](const char* name) { return Value(DayOrZero(oplSmo_.FieldByName(name))); };
    loadSmoAnsw_.SetParam("N_ID", nId);
    loadSmoAnsw_.SetParam("N_ST", text("N_ST"));
    loadSmoAnsw_.SetParam("D_ST", date("D_ST"));
    loadSmoAnsw_.SetParam("SUM_S", oplSmo_.FieldByName("SUM_S").AsDouble());
    loadSmoAnsw_.SetParam("LPU_REMOVE", oplSmo_.FieldByName("LPU_REMOVE").AsInt64());
    for (const char* name : {"S_POL", "N_POL", "TYPE_H", "KOD_D"}) loadSmoAnsw_.SetParam(name, text(name));
    for (const char* name : {"DATA_NL", "DATA_OL"}) loadSmoAnsw_.SetParam(name, date(name));
    loadSmoAnsw_.Execute();
    if (loadSmoAnsw_.Output("err").AsText() != "1") {
      ++loaded_;
      return;
    }
    failed_ = true;
    const std::string number = std::to_string(nId);
    if (loadSmoAnsw_.Output("err1").AsText() == "1")
      errors_.Add("   - запись с номером " + number + " не найдена в реестре ТФОМС");
    if (loadSmoAnsw_.Output("err3").AsText() == "1")
      errors_.Add("   - номер записи " + number + ": не указана дата счёта");
    errors_.AddBlank();
  }

  TDM& dm_;
  Ui& ui_;
  DbfTable& oplSmo_;
  DbfTable& oplUslSmo_;
  AnswerServiceSearch search_;
  fb::Query qFUsl_, update_, insert_;
  fb::StoredProc loadSmoAnsw_;
  CaseList caseList_;
  ErrorList errors_;
  bool failed_ = false;
  std::int64_t stored_ = 0, loaded_ = 0;
};

LoadAnswerResult As(WorkflowResult result) {
  LoadAnswerResult out;
  static_cast<WorkflowResult&>(out) = std::move(result);
  return out;
}

}  // namespace

std::optional<LoadAnswerInput> AskLoadAnswer(Ui& ui) {
  const std::optional<std::string> chosen = ui.OpenFile(kFileFilter);
  if (!chosen) return std::nullopt;
  return LoadAnswerInput{*chosen};
}

std::optional<std::string> FindAnswerServiceFile(const std::string& caseFile) {
  const fs::path file(caseFile);
  const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
  const std::string rest = CharSub(file.filename().string(), kCasePrefixLength, std::string::npos);
  const std::string wanted = UpperCase(kServicePrefix + rest);
  std::vector<std::string> alike;
  std::error_code error;
  for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (UpperCase(name) == wanted && !it->is_directory(error)) alike.push_back(name);
  }
  if (alike.empty()) return std::nullopt;
  std::sort(alike.begin(), alike.end());
  for (const std::string& spelling : {kServicePrefix + rest, kWriterServicePrefix + rest})
    if (std::find(alike.begin(), alike.end(), spelling) != alike.end()) return (dir / spelling).string();
  return (dir / alike.front()).string();
}

LoadAnswerResult RunLoadAnswer(TDM& dm, Ui& ui, const LoadAnswerInput& input) {
  const fs::path file(input.file);
  DbfTable oplSmo, oplUslSmo;
  try {
    OpenAnswerTable(oplSmo, file, kOplSmoFields);
  } catch (const DbfError&) {
    return As(WorkflowResult::Refused(FormatMessage(kCannotOpen, {file.filename().string()})));
  }
  const std::optional<std::string> companion = FindAnswerServiceFile(input.file);
  const std::string companionName =
      companion ? fs::path(*companion).filename().string()
                : kServicePrefix + CharSub(file.filename().string(), kCasePrefixLength, std::string::npos);
  try {
    if (!companion) return As(WorkflowResult::Refused(FormatMessage(kCannotOpen, {companionName})));
    OpenAnswerTable(oplUslSmo, *companion, kOplUslSmoFields);
  } catch (const DbfError&) {
    return As(WorkflowResult::Refused(FormatMessage(kCannotOpen, {companionName})));
  }

  AnswerIntake intake(dm, ui, oplSmo, oplUslSmo);
  try {
    // The whole answer is one unit: it is committed only when every service and every case was accepted.
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
    if (!intake.Services()) {
      LoadAnswerResult failed;
      failed.outcome = Outcome::Failed;  // the connection has told why
      return failed;
    }
    if (!intake.Failed()) intake.Cases();
    if (intake.Failed()) {
      LoadAnswerResult refused;
      refused.outcome = Outcome::Refused;
      refused.errors = intake.Errors();
      return refused;
    }
    if (intake.AnsweredCases().Ids().empty())
      return As(WorkflowResult::Refused(FormatMessage(kNoServices, {companionName})));
    intake.UpdateCosts();
    unit.Commit();
  } catch (const fb::DbError& e) {
    return As(WorkflowResult::Failed(e.what()));
  } catch (const DbfError& e) {
    return As(WorkflowResult::Failed(e.what()));
  }
  LoadAnswerResult result = As(WorkflowResult::Done(kLoaded));
  result.records = intake.Stored();
  result.cases = intake.Loaded();
  // The lists show the answered cases; the server learns the register's new state first.
  dm.RefreshIndexStatistics();
  dm.TreeAfterScroll();
  return result;
}

}  // namespace fssreg
