#include "tfoms/ExportFss.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "core/DbErrorText.h"
#include "core/ExchangeFile.h"
#include "core/ExportDispatcher.h"
#include "core/ProgressGauge.h"
#include "core/TDM.h"
#include "dbf/DbfError.h"
#include "dbf/DbfFieldCodec.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "util/MessageFormat.h"

namespace fssreg {

namespace {

// UPLOAD2FSS: the cases due for the file, with the file's columns.
constexpr const char* kUpload2FssSql = "select * from upload2fss";

constexpr const char* kCannotWriteThere = "Выгрузка в указанный каталог не возможна";
constexpr const char* kNothingToExport = "Не найдено ни одной записи для выгрузки";
constexpr const char* kDoesNotFit = "Выгрузка не выполнена: случай %s не помещается в файл (%s)";
constexpr const char* kExported = "В файл %s \n\rуспешно выгружено %d записи(ей)";

// The medp date column that records the sending.
constexpr const char* kSentColumn = "fss_upload";

// One field of the file, in file order. `fromView`: filled from the view
// column of the same name; every other field is an address part that stays
// empty in every record.
struct FileField {
  const char* name;
  char type;
  int width;  // 0 for dates: the creator stores them with 8
  int decimals;
  bool fromView;
};

constexpr FileField kFields[] = {
    {"N_PP", 'N', 5, 0, true},         // the case number medp.id, which FSS file #2 answers by
    {"FAM", 'C', 40, 0, true},         // surname
    {"IM", 'C', 40, 0, true},          // first name
    {"OT", 'C', 40, 0, true},          // patronymic
    {"W", 'C', 1, 0, true},            // sex
    {"DR", 'D', 0, 0, true},           // birth date
    {"S_POL", 'C', 16, 0, true},       // policy series
    {"N_POL", 'C', 16, 0, true},       // policy number
    {"DAT_N", 'D', 0, 0, true},        // policy date
    {"L_OGRN", 'C', 15, 0, true},      // the provider: OGRN
    {"L_NAMEF", 'C', 150, 0, true},    //   full name
    {"L_POST", 'C', 6, 0, true},       //   postcode
    {"L_J", 'C', 200, 0, true},        //   legal address
    {"SUBJ_1", 'C', 20, 0, false},     //   legal address in parts (1)
    {"RAYON_1", 'C', 20, 0, false},    //
    {"GORPG_1", 'C', 20, 0, false},    //
    {"GOR_PG4_1", 'C', 20, 0, false},  //
    {"ULICA_1", 'C', 20, 0, false},    //
    {"DOM_1", 'C', 10, 0, false},      //
    {"INDEX_1", 'C', 6, 0, false},     //
    {"L_POST_ID", 'C', 6, 0, true},    //   postcode of the address
    {"L_ADRES", 'C', 200, 0, true},    //   address
    {"SUBJ_2", 'C', 20, 0, false},     //   address in parts (2)
    {"RAYON_2", 'C', 20, 0, false},    //
    {"GORPG_2", 'C', 20, 0, false},    //
    {"GOR_PG4_2", 'C', 20, 0, false},  //
    {"ULICA_2", 'C', 20, 0, false},    //
    {"DOM_2", 'C', 10, 0, false},      //
    {"INDEX_2", 'C', 6, 0, false},     //
    {"L_TEL", 'C', 40, 0, true},       //   phone
    {"DATA_NS", 'D', 0, 0, true},      // date of the accident
    {"DATA_NL", 'D', 0, 0, true},      // first day of the treatment
    {"DATA_OL", 'D', 0, 0, true},      // last day of the treatment
    {"KOD_D", 'C', 7, 0, true},        // diagnosis
    {"S_ALL", 'N', 11, 2, true},       // sum claimed
    {"S_OGRN", 'C', 15, 0, true},      // the insurer: OGRN
    {"INN", 'C', 12, 0, true},         //   taxpayer number
    {"S_NAMEF", 'C', 150, 0, true},    //   full name
    {"S_POST", 'C', 6, 0, true},       //   postcode
    {"S_J", 'C', 200, 0, true},        //   legal address
    {"SUBJ_3", 'C', 20, 0, false},     //   legal address in parts (3)
    {"RAYON_3", 'C', 20, 0, false},    //
    {"GORPG_3", 'C', 20, 0, false},    //
    {"GOR_PG4_3", 'C', 20, 0, false},  //
    {"ULICA_3", 'C', 20, 0, false},    //
    {"DOM_3", 'C', 10, 0, false},      //
    {"INDEX_3", 'C', 6, 0, false},     //
    {"S_POST_ID", 'C', 6, 0, true},    //   postcode of the address
    {"S_ADRES", 'C', 200, 0, true},    //   address
    {"SUBJ_4", 'C', 20, 0, false},     //   address in parts (4)
    {"RAYON_4", 'C', 20, 0, false},    //
    {"GORPG_4", 'C', 20, 0, false},    //
    {"GOR_PG4_4", 'C', 20, 0, false},  //
    {"ULICA_4", 'C', 20, 0, false},    //
    {"DOM_4", 'C', 10, 0, false},      //
    {"INDEX_4", 'C', 6, 0, false},     //
    {"S_TEL", 'C', 40, 0, true},       //   phone
};
static_assert(std::size(kFields) == 57);

// A view column the file takes: where it is in the view and in the file. The
// first is N_PP, the case number.
struct Column {
  int viewIndex;
  std::size_t fileIndex;
};

// The view's columns of the file's fields, found by name; a view without one
// of them is refused with the name of the column it lacks.
std::vector<Column> ViewColumns(const fb::Query& view) {
  std::vector<Column> columns;
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    if (!kFields[i].fromView) continue;
    const int viewIndex = view.FieldIndex(kFields[i].name);
    if (viewIndex < 0) throw fb::DbError(std::string("upload2fss has no column ") + kFields[i].name);
    columns.push_back({viewIndex, i});
  }
  return columns;
}

// Tries every value of every row on a scratch record with the file's own
// field encoding: the message naming the first case that the file cannot
// hold (a number wider than its field), nullopt when every case fits.
std::optional<std::string> CaseThatDoesNotFit(fb::Query& view, const std::vector<Column>& columns) {
  const std::vector<DbfFieldDef> defs = DbfTableCreator::ParseDefinitionList(ExportFssFieldList());
  std::string scratch(defs.back().offset + defs.back().width, ' ');
  std::vector<DbfFieldCodec> codecs;
  for (const Column& c : columns) codecs.emplace_back(defs[c.fileIndex], true, "RS99000");
  for (int row = 0; row < view.RecordCount(); ++row) {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      try {
        codecs[i].WriteValue(scratch.data(), view.Cell(row, columns[i].viewIndex));
      } catch (const DbfError& e) {
        return FormatMessage(kDoesNotFit, {view.Cell(row, columns.front().viewIndex).AsText(), e.what()});
      }
    }
  }
  return std::nullopt;
}

// Writes every row of the view into a new table `name` in `dir`; returns the
// case numbers in file order. Raises DbfError when the file cannot be written.
std::vector<std::int64_t> WriteRows(Ui& ui, fb::Query& view, const std::vector<Column>& columns,
                                    const std::string& dir, const std::string& name) {
  DbfTable rs99000;
  rs99000.SetDatabaseName(dir);
  rs99000.SetTableName(name);
  DbfTableCreator crhdsRS99000;
  crhdsRS99000.SetDBFTable(&rs99000);
  crhdsRS99000.SetDBFType(DbfType::DBaseIII);
  crhdsRS99000.SetAutoOverwrite(true);  // the temporary file of a run that broke off
  crhdsRS99000.SetCreateFields(ExportFssFieldList());
  crhdsRS99000.CreateTable();

  std::vector<DbfField*> fields;
  for (const Column& c : columns) fields.push_back(&rs99000.Field(c.fileIndex));
  const int rows = view.RecordCount();
  ProgressGauge progress(ui, rows);
  std::vector<std::int64_t> ids;
  for (int row = 0; row < rows; ++row) {
    rs99000.Append();
    for (std::size_t i = 0; i < columns.size(); ++i)
      fields[i]->SetValue(view.Cell(row, columns[i].viewIndex));
    rs99000.Post();
    ids.push_back(view.Cell(row, columns.front().viewIndex).AsInt());
    progress.Step(row + 1);
    ui.ProcessEvents();
  }
  rs99000.FlushTable();
  rs99000.Close();
  return ids;
}

}  // namespace

std::optional<ExportFssInput> AskExportFss(ExportDispatcher& dispatcher) {
  const std::optional<ExportParams> params = dispatcher.Ask(1);
  if (!params) return std::nullopt;
  return ExportFssInput{params->dir[1]};
}

WorkflowResult RunExportFss(TDM& dm, Ui& ui, const ExportFssInput& input) {
  if (!DirectoryExists(input.dir)) return WorkflowResult::Refused(kCannotWriteThere);
  ExchangeFile file(input.dir, ExportFssFileName(ExchangeToday()));

  fb::Query UPLOAD2FSS(dm.FSS_t_read, kUpload2FssSql);
  UPLOAD2FSS.Open();
  UPLOAD2FSS.FetchAll();
  if (UPLOAD2FSS.IsEmpty()) {
    WorkflowResult nothing = WorkflowResult::Refused(kNothingToExport);
    nothing.message->icon = MessageIcon::Information;
    nothing.message->title = kTitleInformation;
    return nothing;
  }
  const std::vector<Column> columns = ViewColumns(UPLOAD2FSS);
  // A case that does not fit would break the file off half-way: refused before anything is written.
  if (const auto refusal = CaseThatDoesNotFit(UPLOAD2FSS, columns)) return WorkflowResult::Refused(*refusal);
  // The cases of an earlier file of the day are marked as sent already:
  // replacing it unasked would lose them for FSS.
  if (!file.MayReplace(ui)) return WorkflowResult::Cancelled();

  std::vector<std::int64_t> ids;
  try {
    ids = WriteRows(ui, UPLOAD2FSS, columns, file.Dir(), file.TempName());
  } catch (const DbfError&) {
    return WorkflowResult::Refused(kCannotWriteThere);
  }
  UPLOAD2FSS.Close();

  // The file gets its name inside the marking unit: either both happen or neither.
  bool named = false;
  try {
    dm.MarkCases(kSentColumn, ids, [&] {
      file.Complete();
      named = true;
    });
  } catch (const DbfError&) {
    return WorkflowResult::Refused(kCannotWriteThere);
  } catch (const fb::DbError& error) {
    std::error_code ignored;
    if (named) std::filesystem::remove(file.FinalPath(), ignored);  // the commit itself was refused
    return WorkflowResult::Failed(DbErrorText(error));
  }
  WorkflowResult result =
      WorkflowResult::Done(FormatMessage(kExported, {file.FinalPath(), std::to_string(ids.size())}));
  result.records = static_cast<std::int64_t>(ids.size());
  result.files.push_back(file.FinalPath());
  return result;
}

const std::vector<std::string>& ExportFssFieldList() {
  static const std::vector<std::string> list = [] {
    std::vector<std::string> lines;
    for (const FileField& f : kFields)
      lines.push_back(std::string(f.name) + ";" + f.type + ";" + std::to_string(f.width) + ";" +
                      std::to_string(f.decimals));
    return lines;
  }();
  return list;
}

std::string ExportFssFileName(const Date& day) {
  char monthDay[8];
  std::snprintf(monthDay, sizeof monthDay, "%02d%02d", day.Month(), day.Day());
  return "RS99000" + std::to_string(day.Year() - 2000) + monthDay + ".dbf";
}

}  // namespace fssreg
