#include "tfoms/ExportSmo1.h"

#include <cstdint>
#include <cstdio>

#include "core/DbErrorText.h"
#include "core/ExchangeFile.h"
#include "core/ExportDispatcher.h"
#include "core/IdLists.h"
#include "core/TDM.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/WriteUnit.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

// ExportSMO1: every person of the period not sent yet, in register order.
constexpr const char* kExportSMO1Sql =
    "select e.id,e.fam,e.im,e.ot,e.dr,e.d_ins,e.data_ns from enter_fss e\n"
    "where e.months=:month and e.years=:year and e.upload=0\n"
    "order by e.id";

// setUpload: marks the persons of the list in the slot as sent.
constexpr const char* kSetUploadSql =
    "update enter_fss \n"
    " set upload=1\n"
    "where id in @@id_str@";

constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";

// The columns of ExportSMO1 in the order of the file's fields.
constexpr const char* kColumns[] = {"ID", "FAM", "IM", "OT", "DR", "D_INS", "DATA_NS"};

// Writes the persons of the period into the file created under `name` in
// `dir`; returns their ids in file order.
std::vector<std::int64_t> WriteRows(TDM& dm, Ui& ui, const std::string& dir, const std::string& name,
                                    int month, int year) {
  DbfTable smo1;
  smo1.SetDatabaseName(dir);
  smo1.SetTableName(name);
  DbfTableCreator crhdsSMO1;
  crhdsSMO1.SetDBFTable(&smo1);
  crhdsSMO1.SetDBFType(DbfType::DBaseIII);
  crhdsSMO1.SetAutoOverwrite(true);
  crhdsSMO1.SetCreateFields(ExportSmo1FieldList());
  crhdsSMO1.CreateTable();

  fb::Query exportSMO1(dm.FSS_t_read, kExportSMO1Sql);
  exportSMO1.SetParam("month", month);
  exportSMO1.SetParam("year", year);
  exportSMO1.Open();
  int columns[std::size(kColumns)];
  DbfField* fields[std::size(kColumns)];
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    columns[i] = exportSMO1.FieldIndex(kColumns[i]);
    fields[i] = &smo1.Field(i);
  }
  std::vector<std::int64_t> ids;
  for (; !exportSMO1.Eof(); exportSMO1.Next()) {
    smo1.Append();
    for (std::size_t i = 0; i < std::size(kColumns); ++i) fields[i]->SetValue(exportSMO1.FieldAt(columns[i]));
    smo1.Post();
    ids.push_back(exportSMO1.FieldAt(columns[0]).AsInt());
    ui.ProcessEvents();
  }
  exportSMO1.Close();
  smo1.FlushTable();
  smo1.Close();
  return ids;
}

// Sets upload = 1 on `ids` in one unit; raises fb::DbError (nothing marked) when the database refuses.
void MarkAsSent(TDM& dm, const std::vector<std::int64_t>& ids) {
  if (ids.empty()) return;
  fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
  fb::Query setUpload(dm.FSS_t_write, kSetUploadSql);
  for (const std::string& idList : IdLists(ids)) {
    setUpload.SetSlot("id_str", idList);
    setUpload.Execute();
  }
  unit.Commit();
}

}  // namespace

std::optional<ExportSmo1Input> AskExportSmo1(ExportDispatcher& dispatcher) {
  const std::optional<ExportParams> params = dispatcher.Ask(0);
  if (!params) return std::nullopt;
  return ExportSmo1Input{params->dir[0], params->month, params->year};
}

WorkflowResult RunExportSmo1(TDM& dm, Ui& ui, const ExportSmo1Input& input) {
  // An empty or missing directory must not turn into a file at the root or
  // beside the program: only an existing directory takes the file.
  if (!DirectoryExists(input.dir)) return WorkflowResult::Refused(kCannotWriteThere);
  ExchangeFile file(input.dir, ExportSmo1FileName(input.month, input.year));
  // The persons of an earlier file of the month are marked as sent already:
  // replacing it unasked would lose them for the insurers.
  if (!file.MayReplace(ui)) return WorkflowResult::Cancelled();

  std::vector<std::int64_t> ids;
  try {
    ids = WriteRows(dm, ui, file.Dir(), file.TempName(), input.month, input.year);
    file.Complete();
  } catch (const DbfError&) {
    return WorkflowResult::Refused(kCannotWriteThere);
  }
  try {
    MarkAsSent(dm, ids);
  } catch (const fb::DbError& error) {
    return WorkflowResult::Failed(DbErrorText(error));
  }
  WorkflowResult result = WorkflowResult::Done(FormatMessage("Успешно выгружено %s записей\n\rФайл: %s",
                                                             {std::to_string(ids.size()), file.FinalPath()}));
  result.records = static_cast<std::int64_t>(ids.size());
  result.files.push_back(file.FinalPath());
  return result;
}

const std::vector<std::string>& ExportSmo1FieldList() {
  static const std::vector<std::string> fields = {"N_PP;N;11;0", "FAM;C;40;0",  "IM;C;40;0",    "OT;C;40;0",
                                                  "DR;D;0;0",    "D_INS;D;0;0", "DATA_NS;D;0;0"};
  return fields;
}

std::string ExportSmo1FileName(int month, int year) {
  char monthText[4];
  std::snprintf(monthText, sizeof monthText, "%02d", month);
  return "fss_" + std::string(monthText) + std::to_string(year % 2000) + ".dbf";
}

}  // namespace fssreg
