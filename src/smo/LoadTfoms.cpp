#include "smo/LoadTfoms.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/DbErrorText.h"
#include "core/TDM.h"
#include "core/Ui.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fb/DbError.h"
#include "fb/StoredProc.h"
#include "fb/WriteUnit.h"
#include "util/CodePage.h"
#include "util/MessageFormat.h"
#include "util/Text.h"

namespace fssreg {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWrongName = "Имя файла %s не соответствует формату";
constexpr const char* kWrongStructure = "Неверная структура файла %s. Загрузка не возможна!";
constexpr const char* kLoaded = "Успешно загружено!";
// "fss_mmyy.dbf"
constexpr std::size_t kSmo1NameLength = 12;

struct DeclaredField {
  const char* name;
  DbfFieldKind kind;
};

// The fields the load reads from SMO file #1 (table FSS); the file may have more.
constexpr DeclaredField kSmo1Fields[] = {
    {"N_PP", DbfFieldKind::LargeInt}, {"FAM", DbfFieldKind::String}, {"IM", DbfFieldKind::String},
    {"OT", DbfFieldKind::String},     {"DR", DbfFieldKind::Date},    {"D_INS", DbfFieldKind::Date},
    {"DATA_NS", DbfFieldKind::Date},
};

// The fields the load reads from SMO file #2 (table MedpSMO).
constexpr DeclaredField kSmo2Fields[] = {
    {"N_PP", DbfFieldKind::LargeInt},    {"N_ID", DbfFieldKind::LargeInt},
    {"S_POL", DbfFieldKind::String},     {"N_POL", DbfFieldKind::String},
    {"L_OGRN", DbfFieldKind::String},    {"TYPE_H", DbfFieldKind::String},
    {"KOD_D", DbfFieldKind::String},     {"DATA_NL", DbfFieldKind::Date},
    {"DATA_OL", DbfFieldKind::Date},     {"SUM_L", DbfFieldKind::Float},
    {"SUDL", DbfFieldKind::String},      {"NUDL", DbfFieldKind::String},
    {"DUDL", DbfFieldKind::Date},        {"VUDL", DbfFieldKind::String},
    {"LPU_NAIM", DbfFieldKind::String},  {"LPU_ADR", DbfFieldKind::String},
    {"LPU_PHONE", DbfFieldKind::String},
};

// Opens the exchange file `path` for reading with its declared fields.
template <std::size_t N>
void OpenTable(DbfTable& table, const std::string& path, const DeclaredField (&fields)[N]) {
  table.SetDatabaseName(fs::path(path).parent_path().string());
  table.SetTableName(fs::path(path).filename().string());
  for (const DeclaredField& field : fields) table.DeclareField(field.name, field.kind);
  table.Open();
}

// The first character of a trimmed name, as the error lines abbreviate first names.
std::string Initial(const std::string& name) { return CharPrefix(Trim(name), 1); }

// SMO file #1: the persons, each through LOAD_SMO_1, after the period tree has
// the file's year. Done with the record count, or the refusal.
WorkflowResult LoadSmo1(TDM& dm, Ui& ui, const std::string& path, const std::string& name) {
  if (CharCount(name) != kSmo1NameLength) return WorkflowResult::Refused(FormatMessage(kWrongName, {name}));
  const std::string monthText = CharSub(name, 4, 2);
  const std::string yearText = CharSub(name, 6, 2);
  for (const std::string* text : {&monthText, &yearText})
    if (!ParseDigits(*text)) return WorkflowResult::Failed("'" + *text + "' is not a valid integer value");
  const int month = *ParseDigits(monthText);
  const int year = 2000 + *ParseDigits(yearText);

  // Inside the load's unit: a load rolled back takes its tree rows back too.
  fb::StoredProc buildTree(dm.FSS_t_write, "BUILD_TREE");
  buildTree.SetParam("N_YEAR", year);
  buildTree.Execute();

  DbfTable fss;
  OpenTable(fss, path, kSmo1Fields);
  fb::StoredProc loadSmo1(dm.FSS_t_write, "LOAD_SMO_1");
  const std::vector<std::string>& inputs = loadSmo1.InputNames();
  WorkflowResult result;
  for (; !fss.Eof(); fss.Next()) {
    for (const DeclaredField& field : kSmo1Fields) {
      if (std::find(inputs.begin(), inputs.end(), field.name) == inputs.end())
        return WorkflowResult::Refused(FormatMessage(kWrongStructure, {fss.TableName()}));
      loadSmo1.SetParam(field.name, fss.FieldByName(field.name).AsValue());
    }
    loadSmo1.SetParam("MONTHS", month);
    loadSmo1.SetParam("YEARS", year);
    loadSmo1.Execute();
    if (loadSmo1.Output("err1").AsText() == "1") {
      // Every rejected person is listed: the remaining records are still passed on.
      result.outcome = Outcome::Refused;
      result.errors.Add("--------- " + Trim(fss.FieldByName("FAM").AsText()) + " " +
                        Initial(fss.FieldByName("IM").AsText()) + "." +
                        Initial(fss.FieldByName("OT").AsText()) + ". ---------");
      result.errors.Add("  -   уже присутствует в регистре");
      result.errors.Add("--------------------------------");
      result.errors.AddBlank();
    }
    ui.ProcessEvents();
  }
  result.records = fss.RecordCount();
  return result;
}

// SMO file #2: the cases, each through LOAD_SMO2, every value converted by its
// type (a blank text as an empty text, a blank number as 0, a blank date as
// 30.12.1899). Done with the record count, or the refusal.
WorkflowResult LoadSmo2(TDM& dm, Ui& ui, const std::string& path, const std::string& name) {
  const std::string trimmed = Trim(name);
  const std::optional<int> month = ParseDigits(CharSub(trimmed, 14, 2));
  const std::optional<int> yearInCentury = ParseDigits(CharSub(trimmed, 16, 2));
  if (!month || !yearInCentury) {
    WorkflowResult refused = WorkflowResult::Refused(FormatMessage(kWrongName, {name}));
    refused.message->icon = MessageIcon::Warning;
    refused.message->title = kTitleWarning;
    return refused;
  }
  const int year = 2000 + *yearInCentury;

  DbfTable medpSMO;
  OpenTable(medpSMO, path, kSmo2Fields);
  auto text = [&medpSMO](const char* field) { return Value(medpSMO.FieldByName(field).AsText()); };
  auto date = [&medpSMO](const char* field) {
    const Date value = medpSMO.FieldByName(field).AsDate();
    return Value(value.IsNull() ? Date::Zero() : value);
  };
  fb::StoredProc loadSmo2(dm.FSS_t_write, "LOAD_SMO2");
  WorkflowResult result;
  for (; !medpSMO.Eof(); medpSMO.Next()) {
    const std::int64_t nPp = medpSMO.FieldByName("N_PP").AsInt64();
    const std::int64_t nId = medpSMO.FieldByName("N_ID").AsInt64();
    loadSmo2.SetParam("N_PP", nPp);
    loadSmo2.SetParam("N_ID", nId);
    for (const char* field : {"S_POL", "N_POL", "L_OGRN", "KOD_D", "SUDL", "NUDL", "VUDL"})
      loadSmo2.SetParam(field, text(field));
    for (const char* field : {"DATA_NL", "DATA_OL", "DUDL"}) loadSmo2.SetParam(field, date(field));
    loadSmo2.SetParam("SUM_L", medpSMO.FieldByName("SUM_L").AsDouble());
    loadSmo2.SetParam("PHONE", text("LPU_PHONE"));
    loadSmo2.SetParam("MONTHS", *month);
    loadSmo2.SetParam("YEARS", year);
    loadSmo2.Execute();
    if (loadSmo2.Output("err").AsText() == "1") {
      result.outcome = Outcome::Refused;
      if (loadSmo2.Output("err1").AsText() == "1")
        result.errors.Add("   - в реестре не найдена запись с номером " + std::to_string(nPp));
      if (loadSmo2.Output("err2").AsText() == "1")
        result.errors.Add("   - запись с номером " + std::to_string(nPp) + "/" + std::to_string(nId) +
                          " уже существует в базе");
    }
    ui.ProcessEvents();
  }
  result.records = medpSMO.RecordCount();
  return result;
}

}  // namespace

std::optional<LoadTfomsInput> AskLoadTfoms(TDM& dm, Ui& ui) {
  const std::optional<std::string> chosen =
      ui.OpenFile("Файлы ТФОМС (fss_mmyy.dbf;medp_xxxx_fss_mmyy.dbf)|fss_*.dbf;medp_" +
                  dm.GetRunMode().SmoCode() + "*.dbf");
  if (!chosen) return std::nullopt;
  return LoadTfomsInput{*chosen};
}

WorkflowResult RunLoadTfoms(TDM& dm, Ui& ui, const LoadTfomsInput& input) {
  const std::string name = fs::path(input.file).filename().string();
  const std::string upperName = UpperCase(name);
  const bool smo1 = CharPrefix(upperName, 3) == "FSS";
  if (!smo1 && CharPrefix(upperName, 4) != "MEDP")
    return WorkflowResult::Refused(FormatMessage(kWrongName, {input.file}));

  WorkflowResult result;
  try {
    // The whole file is one unit: it stays only when the register took every record.
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
    result = smo1 ? LoadSmo1(dm, ui, input.file, name) : LoadSmo2(dm, ui, input.file, name);
    if (result.outcome == Outcome::Done) {
      unit.Commit();
      result.message = ResultMessage{MessageIcon::Information, kTitleInformation, kLoaded};
    }
  } catch (const DbfError& error) {
    result = WorkflowResult::Failed(error.what());
  } catch (const fb::DbError& error) {
    result = WorkflowResult::Failed(DbErrorText(error));
  }
  // The tree may have a new year, the lists new persons and cases.
  dm.Tree.Close();
  dm.Tree.Open();
  dm.Tree.FetchAll();
  dm.TreeAfterScroll();
  return result;
}

}  // namespace fssreg
