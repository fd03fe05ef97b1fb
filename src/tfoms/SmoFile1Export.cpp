/*
 * Writes SMO file #1 from the register and then flags the exported persons in the database. Run
 * first checks the target directory, then WriteRows creates the DBF table and copies the rows of
 * the read transaction into it, and finally MarkAsSent sets the upload flag on the collected ids
 * through the write transaction. Each stage reports its outcome through a message box on the
 * shared Ui. PageExport wraps a fresh export object in a callback for the dispatcher, so no state
 * is kept between runs.
 */
#include "tfoms/SmoFile1Export.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/Transaction.h"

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

// Uses the error_code overload, so an unreadable or invalid path yields false instead of throwing.
bool IsDirectory(const std::string& dir) {
  std::error_code error;
  return !dir.empty() && std::filesystem::is_directory(dir, error);
}

// Replaces the first two "%s" in order, so the pattern must contain two of them. For example, 3
// and "D:\out\fss_0713.dbf" give "Успешно выгружено 3 записей" plus the file line.
std::string Format(const char* pattern, const std::string& first, const std::string& second) {
  std::string text = pattern;
  text.replace(text.find("%s"), 2, first);
  text.replace(text.find("%s"), 2, second);
  return text;
}

}  // namespace

const std::vector<std::string>& SmoFile1Export::FieldList() {
  static const std::vector<std::string> fields = {"N_PP;N;11;0", "FAM;C;40;0",  "IM;C;40;0",    "OT;C;40;0",
                                                  "DR;D;0;0",    "D_INS;D;0;0", "DATA_NS;D;0;0"};
  return fields;
}

SmoFile1Export::SmoFile1Export(fb::Transaction& readTransaction, fb::Transaction& writeTransaction, Ui& ui)
    : read_(readTransaction), write_(writeTransaction), ui_(ui) {}

bool SmoFile1Export::Run(const std::string& dir, int month, int year) {
  const std::string fileName = FileName(month, year);
  // An empty or missing directory must not turn into a file at the root or
  // beside the program: only an existing directory takes the file.
  if (!IsDirectory(dir)) {
    ui_.Message(MessageIcon::Error, kTitleError, kCannotWriteThere);
    return false;
  }
  // The ids are only filled once the whole file has been written, so a DbfError leaves nothing to
  // mark.
  std::vector<std::int64_t> ids;
  // A DbfError here gets the same message as a missing directory. Query errors are not caught and
  // propagate out of Run.
  try {
    ids = WriteRows(dir, fileName, month, year);
  } catch (const DbfError&) {
    ui_.Message(MessageIcon::Error, kTitleError, kCannotWriteThere);
    return false;
  }
  // The file already exists at this point, so a failed marking leaves it on disk while the
  // database stays unmarked.
  try {
    MarkAsSent(ids);
  } catch (const fb::DbError& error) {
    ui_.Message(MessageIcon::Error, kTitleError, error.what());
    return false;
  }
  ui_.Message(MessageIcon::Information, kTitleInformation,
              Format("Успешно выгружено %s записей\n\rФайл: %s", std::to_string(ids.size()),
                     FullFileName(dir, fileName)));
  return true;
}

ExportDispatcher::PageExport SmoFile1Export::PageExport(fb::Transaction& readTransaction,
                                                        fb::Transaction& writeTransaction, Ui& ui) {
  return [&readTransaction, &writeTransaction, &ui](const ExportParams& params) {
    // Takes the first directory of the dialog. Run's result is dropped because Run has already
    // told the user the outcome.
    SmoFile1Export(readTransaction, writeTransaction, ui).Run(params.dir[0], params.month, params.year);
  };
}

std::vector<std::int64_t> SmoFile1Export::WriteRows(const std::string& dir, const std::string& fileName,
                                                    int month, int year) {
  DbfTable smo1;
  smo1.SetDatabaseName(dir);
  smo1.SetTableName(fileName);
  DbfTableCreator crhdsSMO1;
  crhdsSMO1.SetDBFTable(&smo1);
  crhdsSMO1.SetDBFType(DbfType::DBaseIII);
  // Allows the table to be created again over a file of the same name, for example when a month is
  // exported twice.
  crhdsSMO1.SetAutoOverwrite(true);
  crhdsSMO1.SetCreateFields(FieldList());
  crhdsSMO1.CreateTable();

  fb::Query exportSMO1(read_, kExportSMO1Sql);
  exportSMO1.SetParam("month", month);
  exportSMO1.SetParam("year", year);
  exportSMO1.Open();
  // Query columns are looked up by name once, outside the row loop. DBF fields are taken by
  // position i, so the order of kColumns must match FieldList: ID goes into N_PP, FAM into FAM,
  // and so on.
  int columns[std::size(kColumns)];
  DbfField* fields[std::size(kColumns)];
  for (std::size_t i = 0; i < std::size(kColumns); ++i) {
    columns[i] = exportSMO1.FieldIndex(kColumns[i]);
    fields[i] = &smo1.Field(i);
  }
  std::vector<std::int64_t> ids;
  // Each row is appended and posted before the cursor moves on, and its id is kept in file order
  // for the later marking.
  for (; !exportSMO1.Eof(); exportSMO1.Next()) {
    smo1.Append();
    for (std::size_t i = 0; i < std::size(kColumns); ++i) fields[i]->SetValue(exportSMO1.FieldAt(columns[i]));
    smo1.Post();
    ids.push_back(exportSMO1.FieldAt(columns[0]).AsInt());
    // Keeps the window responsive while a large period is written.
    ui_.ProcessEvents();
  }
  exportSMO1.Close();
  // Flushes before closing so the rows are on disk before the database is touched.
  smo1.FlushTable();
  smo1.Close();
  return ids;
}

void SmoFile1Export::MarkAsSent(const std::vector<std::int64_t>& ids) {
  // With nothing exported, no transaction is started and nothing is committed.
  if (ids.empty()) return;
  // Pending work on the shared write transaction is committed first, so the marking runs in a
  // transaction of its own.
  if (write_.IsActive()) write_.Commit();
  write_.Start();
  try {
    fb::Query setUpload(write_, kSetUploadSql);
    // Each list holds at most kMaxIdsPerStatement ids, so 2,500 ids become three executions of the
    // same statement inside one transaction.
    for (const std::string& idList : IdLists(ids, kMaxIdsPerStatement)) {
      setUpload.SetSlot("id_str", idList);
      setUpload.Execute();
    }
    write_.Commit();
  } catch (const fb::DbError&) {
    if (write_.IsActive()) write_.Rollback();
    throw;
  }
}

std::string SmoFile1Export::FileName(int month, int year) {
  char monthText[4];
  std::snprintf(monthText, sizeof monthText, "%02d", month);
  return "fss_" + std::string(monthText) + std::to_string(year % 2000) + ".dbf";
}

std::string SmoFile1Export::FullFileName(const std::string& dir, const std::string& fileName) {
  constexpr char kSeparator = std::filesystem::path::preferred_separator;
  // Either the platform separator or '/' counts as a trailing separator, so "D:/out/" does not get
  // a second one.
  const bool endsWithSeparator = !dir.empty() && (dir.back() == kSeparator || dir.back() == '/');
  return endsWithSeparator ? dir + fileName : dir + kSeparator + fileName;
}

std::vector<std::string> SmoFile1Export::IdLists(const std::vector<std::int64_t>& ids,
                                                 std::size_t maxPerList) {
  std::vector<std::string> lists;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // A new list opens every maxPerList ids, and the previous one is closed first. With ids 5, 6,
    // 7 and maxPerList 2 the result is "(5,6)" and "(7)".
    if (i % maxPerList == 0) {
      if (!lists.empty()) lists.back() += ')';
      lists.emplace_back("(");
    } else {
      lists.back() += ',';
    }
    lists.back() += std::to_string(ids[i]);
  }
  // Closes the last list. Empty input gives no lists at all.
  if (!lists.empty()) lists.back() += ')';
  return lists;
}

}  // namespace fssreg
