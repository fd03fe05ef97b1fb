#include "smo/ExportAnswer.h"

#include <cstdio>
#include <iterator>
#include <optional>

#include "core/ExchangeFile.h"
#include "core/ExportDispatcher.h"
#include "core/TDM.h"
#include "core/TextHelpers.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "reports/PrintAnswer.h"
#include "util/CodePage.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

// checkSMO: the marked cases that lack a value the fund needs.
constexpr const char* kCheckSmoSql =
    "select e.fam,e.im,e.ot,e.dr,mn.name,e.years,\n"
    "       l.name as lpu_name,m.data_nl,m.data_ol,m.kod_d from medp m\n"
    "join enter_smo e on e.n_pp=m.n_pp\n"
    "left join months mn on m.months=mn.id\n"
    "left join lpu l on l.ogrn=m.l_ogrn\n"
    " where (m.oms_upload2=1) and (m.smo_upload is null) and \n"
    "(\n"
    "  (m.sum_s is null and m.lpu_remove=0) or\n"
    "  (m.type_h is null and m.lpu_remove=0) or\n"
    "  (m.data_nl is null and m.lpu_remove=0) or\n"
    "  (m.data_ol is null and m.lpu_remove=0) or\n"
    "  (m.kod_d is null and m.lpu_remove=0) or\n"
    "  (m.d_st is null)\n"
    ")\n"
    "order by e.fam,e.im,e.ot,e.dr";

// uploadOMS: one row per ticked service of each due case, one row with empty service columns
// for a due case without one; the rows of a case are adjacent.
constexpr const char* kUploadOmsSql =
    "select m.id,m.n_id,m.n_st,m.d_st,m.sum_s, m.lpu_remove,m.s_pol,m.n_pol,m.data_nl,\n"
    "       m.data_ol,m.kod_d,m.type_h, f.id f_id, f.vidpom, f.startd, f.finish, f.diag,\n"
    "       f.cost, f.lpu_id, f.selected from medp m\n"
    "left join findeduslug f on (f.medp_id=m.id and f.selected=1)\n"
    "where (m.oms_upload is null) and m.oms_upload2=1\n"
    "order by m.id";

constexpr const char* kIncomplete = "Заполнены не все поля необходимые для выгрузки:";
constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";
constexpr const char* kWritten = "В файл %s \n\rуспешно выгружено %d записи(ей)";

// How a column of uploadOMS goes into its field: every value through its type, never as a null.
enum class Fill {
  AsStored,    // a null number as 0, a null text as blanks
  DateOrZero,  // a null date as 30.12.1899
};

struct Column {
  const char* name;
  Fill fill;
};

// The columns of uploadOMS in the order of each file's fields.
constexpr Column kCaseColumns[] = {
    {"N_ID", Fill::AsStored},      {"N_ST", Fill::AsStored},       {"D_ST", Fill::DateOrZero},
    {"SUM_S", Fill::AsStored},     {"LPU_REMOVE", Fill::AsStored}, {"S_POL", Fill::AsStored},
    {"N_POL", Fill::AsStored},     {"TYPE_H", Fill::AsStored},     {"DATA_NL", Fill::DateOrZero},
    {"DATA_OL", Fill::DateOrZero}, {"KOD_D", Fill::AsStored},
};
constexpr Column kServiceColumns[] = {
    {"N_ID", Fill::AsStored},     {"VIDPOM", Fill::AsStored},   {"STARTD", Fill::DateOrZero},
    {"FINISH", Fill::DateOrZero}, {"DIAG", Fill::AsStored},     {"COST", Fill::AsStored},
    {"LPU_ID", Fill::AsStored},   {"SELECTED", Fill::AsStored},
};

// One answer file being written: its table and the query columns of its fields.
template <std::size_t N>
class AnswerTable {
 public:
  AnswerTable(const ExchangeFile& file, const std::vector<std::string>& fields, const Column (&columns)[N])
      : columns_(columns) {
    table_.SetDatabaseName(file.Dir());
    table_.SetTableName(file.TempName());
    DbfTableCreator creator;
    creator.SetDBFTable(&table_);
    creator.SetDBFType(DbfType::DBaseIII);
    creator.SetAutoOverwrite(true);  // the question about the final name has been asked
    creator.SetCreateFields(fields);
    creator.CreateTable();
  }

  void Append(const fb::Query& row) {
    if (index_[0] < 0)
      for (std::size_t i = 0; i < N; ++i) index_[i] = row.FieldIndex(columns_[i].name);
    table_.Append();
    for (std::size_t i = 0; i < N; ++i) {
      const Value& value = row.FieldAt(index_[i]);
      DbfField& field = table_.Field(i);
      if (columns_[i].fill == Fill::DateOrZero)
        field.SetDate(value.IsNull() ? Date::Zero() : value.AsDate());
      else
        field.SetValue(value);
    }
    table_.Post();
  }

  void Finish() {
    table_.FlushTable();
    table_.Close();
  }

 private:
  const Column (&columns_)[N];
  int index_[N] = {-1};
  DbfTable table_;
};

std::string FirstChar(const std::string& text) { return CharPrefix(text, 1); }

std::string DateText(const Value& value) { return value.IsNull() ? std::string() : value.AsDate().ToDmy(); }

// The error-list line of an incomplete case.
std::string IncompleteLine(const fb::Query& row) {
  auto text = [&](const char* field) { return row.FieldByName(field).AsText(); };
  return " - " + PadRight(text("FAM") + " " + FirstChar(text("IM")) + "." + FirstChar(text("OT")), 20) +
         ". " + PadRight(text("NAME"), 7) + " " + text("YEARS") + "г." + PadRight(text("LPU_NAME"), 50) +
         DateText(row.FieldByName("DATA_NL")) + " " + DateText(row.FieldByName("DATA_OL")) + " " +
         text("KOD_D");
}

// Refused with the message already shown.
WorkflowResult Refused() {
  WorkflowResult refused;
  refused.outcome = Outcome::Refused;
  return refused;
}

ExportAnswerResult Ended(WorkflowResult result) {
  ExportAnswerResult ended;
  static_cast<WorkflowResult&>(ended) = std::move(result);
  return ended;
}

using CaseTable = AnswerTable<std::size(kCaseColumns)>;
using ServiceTable = AnswerTable<std::size(kServiceColumns)>;

// Writes the due cases into both files and fills `result`. A case record is written at the first
// row of each case (the rows of a case are adjacent; a case is told by its key).
void WriteAnswer(TDM& dm, Ui& ui, CaseTable& opl, ServiceTable& oplUsl, ExportAnswerResult& result) {
  fb::Query uploadOMS(dm.FSS_t_read, kUploadOmsSql);
  uploadOMS.SetOneWay(true);
  for (uploadOMS.Open(); !uploadOMS.Eof(); uploadOMS.Next()) {
    oplUsl.Append(uploadOMS);
    ++result.records;
    const std::int64_t id = uploadOMS.FieldByName("ID").AsInt();
    if (result.ids.empty() || result.ids.back() != id) {
      opl.Append(uploadOMS);
      result.ids.push_back(id);
    }
    ui.ProcessEvents();
  }
  uploadOMS.Close();
  oplUsl.Finish();
  opl.Finish();
}

}  // namespace

WorkflowResult CheckExportAnswer(TDM& dm, Ui& ui) {
  fb::Query checkSMO(dm.FSS_t_read, kCheckSmoSql);
  checkSMO.Open();
  if (checkSMO.IsEmpty()) return WorkflowResult();
  WorkflowResult result;
  result.outcome = Outcome::Refused;
  result.errors.Add(kIncomplete);
  result.errors.AddBlank();
  for (; !checkSMO.Eof(); checkSMO.Next()) {
    result.errors.Add(IncompleteLine(checkSMO));
    ui.ProcessEvents();
  }
  return result;
}

std::optional<ExportAnswerInput> AskExportAnswer(ExportDispatcher& dispatcher) {
  const std::optional<ExportParams> params = dispatcher.Ask(3);
  if (!params) return std::nullopt;
  return ExportAnswerInput{params->dir[3], params->print, {}};
}

ExportAnswerResult RunExportAnswer(TDM& dm, Ui& ui, const ExportAnswerInput& input) {
  WorkflowResult check = CheckExportAnswer(dm, ui);
  if (check.outcome != Outcome::Done) return Ended(std::move(check));

  const Date today = ExchangeToday();
  const std::string& code = dm.GetRunMode().SmoCode();
  ExchangeFile caseFile(input.dir, AnswerCaseFileName(code, today));
  ExchangeFile serviceFile(input.dir, AnswerServiceFileName(code, today));
  // An empty or missing directory must not turn into files at the root or beside the program.
  if (!DirectoryExists(input.dir)) {
    ui.Message(MessageIcon::Error, kTitleError, kCannotWriteThere);
    return Ended(Refused());
  }
  // Both questions before anything is written: a declined second file leaves the first as it was.
  if (!caseFile.MayReplace(ui) || !serviceFile.MayReplace(ui)) return Ended(WorkflowResult::Cancelled());

  // Declared after the files: a table is closed before its unfinished file is removed.
  std::optional<CaseTable> opl;
  std::optional<ServiceTable> oplUsl;
  try {
    opl.emplace(caseFile, AnswerCaseFieldList(), kCaseColumns);
    oplUsl.emplace(serviceFile, AnswerServiceFieldList(), kServiceColumns);
  } catch (const DbfError&) {
    ui.Message(MessageIcon::Error, kTitleError, kCannotWriteThere);
    return Ended(Refused());
  }

  ExportAnswerResult result;
  try {
    WriteAnswer(dm, ui, *opl, *oplUsl, result);
    // The files take their names inside the stamping's unit: a failure of either leaves neither.
    dm.MarkCases("oms_upload", result.ids, [&] {
      caseFile.Complete();
      serviceFile.Complete();
    });
  } catch (const DbfError& error) {
    return Ended(WorkflowResult::Failed(error.what()));
  } catch (const fb::DbError& error) {
    return Ended(WorkflowResult::Failed(error.what()));
  }
  const std::int64_t records = result.records;
  std::vector<std::int64_t> ids = std::move(result.ids);
  result =
      Ended(WorkflowResult::Done(FormatMessage(kWritten, {caseFile.FinalPath(), std::to_string(records)})));
  result.records = records;
  result.ids = std::move(ids);
  result.files = {caseFile.FinalPath(), serviceFile.FinalPath()};
  return result;
}

std::optional<WorkflowResult> PrintExportedAnswer(TDM& dm, Ui& ui, const ExportAnswerInput& input,
                                                  const ExportAnswerResult& exported) {
  if (!input.print || exported.outcome != Outcome::Done || exported.ids.empty()) return std::nullopt;
  reports::PrintAnswerInput print = reports::AskPrintAnswer(dm, exported.ids);
  if (!input.report.empty()) {
    print.outPath = input.report;
    print.open = false;
  }
  return reports::RunPrintAnswer(dm, ui, print);
}

const std::vector<std::string>& AnswerCaseFieldList() {
  static const std::vector<std::string> fields = {
      "N_ID;N;11;0",  "N_ST;C;10;0",  "D_ST;D;0;0",    "SUM_S;N;15;2",  "LPU_REMOVE;N;1;0", "S_POL;C;16;0",
      "N_POL;C;16;0", "TYPE_H;C;1;0", "DATA_NL;D;0;0", "DATA_OL;D;0;0", "KOD_D;C;7;0"};
  return fields;
}

const std::vector<std::string>& AnswerServiceFieldList() {
  static const std::vector<std::string> fields = {"N_ID;N;11;0",  "VIDPOM;N;3;0",  "STARTD;D;0;0",
                                                  "FINISH;D;0;0", "DIAG;C;7;0",    "COST;N;15;2",
                                                  "LPU_ID;N;3;0", "SELECTED;N;1;0"};
  return fields;
}

std::string AnswerPeriod(Date today) {
  char month[12];
  std::snprintf(month, sizeof month, "%02d", today.Month() == 1 ? 1 : today.Month() - 1);
  return month + std::to_string(today.Year() - 2000);
}

std::string AnswerCaseFileName(const std::string& code, Date today) {
  return "opl_" + code + "_" + AnswerPeriod(today) + ".dbf";
}

std::string AnswerServiceFileName(const std::string& code, Date today) {
  return "OplUsl_" + code + "_" + AnswerPeriod(today) + ".dbf";
}

}  // namespace fssreg
