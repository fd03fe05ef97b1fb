#include "tfoms/ExportSmo2.h"

#include <cstdint>
#include <cstdio>

#include "core/DbErrorText.h"
#include "core/ExchangeFile.h"
#include "core/ExportDispatcher.h"
#include "core/TDM.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "util/MessageFormat.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// ExportSMO2: the confirmed cases of one insurer not sent yet, with their
// provider. Inner joins: a case whose insurer or provider the reference tables
// lack is never exported.
constexpr const char* kExportSMO2Sql =
    "select e.id as n_pp,m.id,m.s_pol,m.n_pol,m.l_ogrn,m.type_h,\n"
    "       m.kod_d,m.data_nl,m.data_ol,m.sum_l,m.sudl,m.nudl,m.dudl,\n"
    "       m.vudl,l.fname name,l.adress_j,l.phone_n from enter_fss e\n"
    " join medp m on e.id=m.n_pp\n"
    " join smo s on m.s_ogrn=s.ogrn\n"
    " join lpu l on m.l_ogrn=l.ogrn\n"
    "where m.fss_check=1 and m.smo_upload is null and s.smo_id=:polis";

constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";
constexpr const char* kSummary =
    "Успешно выгружено: \n\rИрбис: %s Записей: %d\n\rКедр:            %s Записей: %d";

// The two insurers the command exports, in this order; the summary names them Ирбис and Кедр.
constexpr const char* kInsurerCodes[] = {"2778", "2779"};

// How a column of ExportSMO2 goes into its field.
enum class Fill {
  AsStored,    // the value as the register holds it (a null number as 0, a null text as blanks)
  Trimmed,     // text with blanks removed at both ends
  DateOrZero,  // a date; a null date as 30.12.1899
};

struct Column {
  const char* name;
  Fill fill;
};

// The columns of ExportSMO2 in the order of the file's fields.
constexpr Column kColumns[] = {
    {"N_PP", Fill::AsStored},    {"ID", Fill::AsStored},        {"S_POL", Fill::AsStored},
    {"N_POL", Fill::AsStored},   {"L_OGRN", Fill::AsStored},    {"TYPE_H", Fill::AsStored},
    {"KOD_D", Fill::AsStored},   {"DATA_NL", Fill::DateOrZero}, {"DATA_OL", Fill::DateOrZero},
    {"SUM_L", Fill::AsStored},   {"SUDL", Fill::Trimmed},       {"NUDL", Fill::Trimmed},
    {"DUDL", Fill::DateOrZero},  {"VUDL", Fill::Trimmed},       {"NAME", Fill::Trimmed},
    {"ADRESS_J", Fill::Trimmed}, {"PHONE_N", Fill::Trimmed},
};
constexpr std::size_t kIdColumn = 1;

void SetField(DbfField& field, const Value& value, Fill fill) {
  switch (fill) {
    case Fill::AsStored:
      return field.SetValue(value);
    case Fill::Trimmed:
      return field.SetText(Trim(value.AsText()));
    case Fill::DateOrZero:
      return field.SetDate(value.IsNull() ? Date::Zero() : value.AsDate());
  }
}

// How the export step of one insurer ended.
enum class Step { Written, Declined, CannotCreate };

struct StepResult {
  Step step = Step::Written;
  std::string path;  // the file's full name, also when it was not written
  std::int64_t count = 0;
};

// Writes the file of insurer `code` into `dir` and marks its cases as sent.
// Raises DbfError or fb::DbError when writing or marking fails (the file is
// removed and nothing is marked).
StepResult ExportStep(TDM& dm, Ui& ui, const std::string& dir, const std::string& code) {
  ExchangeFile file(dir, ExportSmo2FileName(code, ExchangeToday()));
  StepResult result;
  result.path = file.FinalPath();
  // An empty or missing directory must not turn into a file at the root or beside the program.
  if (!DirectoryExists(dir)) {
    ui.Message(MessageIcon::Error, kTitleError, kCannotWriteThere);
    result.step = Step::CannotCreate;
    return result;
  }
  // The cases of an earlier file are marked as sent: replacing it unasked would lose them for the insurer.
  if (!file.MayReplace(ui)) {
    result.step = Step::Declined;
    return result;
  }

  fb::Query exportSMO2(dm.FSS_t_read, kExportSMO2Sql);
  exportSMO2.SetParam("polis", code);
  exportSMO2.Open();

  DbfTable medpDBF;
  medpDBF.SetDatabaseName(file.Dir());
  medpDBF.SetTableName(file.TempName());
  DbfTableCreator crhdsMedpDBF;
  crhdsMedpDBF.SetDBFTable(&medpDBF);
  crhdsMedpDBF.SetDBFType(DbfType::DBaseIII);
  crhdsMedpDBF.SetAutoOverwrite(true);  // the question about the final name was asked above
  crhdsMedpDBF.SetCreateFields(ExportSmo2FieldList());
  try {
    crhdsMedpDBF.CreateTable();
  } catch (const DbfError&) {
    ui.Message(MessageIcon::Error, kTitleError, kCannotWriteThere);
    result.step = Step::CannotCreate;
    return result;
  }

  int columns[std::size(kColumns)];
  DbfField* fields[std::size(kColumns)];
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    columns[i] = exportSMO2.FieldIndex(kColumns[i].name);
    fields[i] = &medpDBF.Field(i);
  }
  std::vector<std::int64_t> ids;
  for (; !exportSMO2.Eof(); exportSMO2.Next()) {
    medpDBF.Append();
    for (std::size_t i = 0; i < std::size(kColumns); ++i)
      SetField(*fields[i], exportSMO2.FieldAt(columns[i]), kColumns[i].fill);
    medpDBF.Post();
    ids.push_back(exportSMO2.FieldAt(columns[kIdColumn]).AsInt());
    ui.ProcessEvents();
  }
  exportSMO2.Close();
  medpDBF.FlushTable();
  medpDBF.Close();
  // The file takes its name inside the marking's unit: a failure of either leaves neither.
  dm.MarkCases("smo_upload", ids, [&file] { file.Complete(); });
  result.count = static_cast<std::int64_t>(ids.size());
  return result;
}

}  // namespace

std::optional<ExportSmo2Input> AskExportSmo2(ExportDispatcher& dispatcher) {
  const std::optional<ExportParams> params = dispatcher.Ask(2);
  if (!params) return std::nullopt;
  return ExportSmo2Input{params->dir[2]};
}

WorkflowResult RunExportSmo2(TDM& dm, Ui& ui, const ExportSmo2Input& input) {
  std::vector<StepResult> steps;
  try {
    for (const char* code : kInsurerCodes) steps.push_back(ExportStep(dm, ui, input.dir, code));
  } catch (const DbfError& error) {
    return WorkflowResult::Failed(error.what());
  } catch (const fb::DbError& error) {
    return WorkflowResult::Failed(DbErrorText(error));
  }

  WorkflowResult result =
      WorkflowResult::Done(FormatMessage(kSummary, {steps[0].path, std::to_string(steps[0].count),
                                                    steps[1].path, std::to_string(steps[1].count)}));
  for (const StepResult& step : steps) {
    if (step.step == Step::CannotCreate) result.outcome = Outcome::Refused;
    if (step.step == Step::Declined && result.outcome == Outcome::Done) result.outcome = Outcome::Cancelled;
    if (step.step != Step::Written) continue;
    result.records += step.count;
    result.files.push_back(step.path);
  }
  return result;
}

const std::vector<std::string>& ExportSmo2FieldList() {
  static const std::vector<std::string> fields = {
      "N_PP;N;11;0",     "N_ID;N;11;0",     "S_POL;C;16;0",  "N_POL;C;16;0",  "L_OGRN;C;15;0",
      "TYPE_H;C;1;0",    "KOD_D;C;7;0",     "DATA_NL;D;8;0", "DATA_OL;D;8;0", "SUM_L;N;15;2",
      "SUDL;C;10;0",     "NUDL;C;10;0",     "DUDL;D;8;0",    "VUDL;C;150;0",  "LPU_NAIM;C;150;0",
      "LPU_ADR;C;200;0", "LPU_PHONE;C;40;0"};
  return fields;
}

std::string ExportSmo2FileName(const std::string& code, Date today) {
  char month[4];
  std::snprintf(month, sizeof month, "%02d", today.Month());
  return "medp_" + code + "_fss_" + month + std::to_string(today.Year() - 2000) + ".dbf";
}

}  // namespace fssreg
