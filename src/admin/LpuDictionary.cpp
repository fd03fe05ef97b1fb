/*
 * Reads and edits the organisation dictionary file kept beside the configuration file, matching
 * its rows to the register's organisations. Read loads the register's organisations into a list
 * sorted by lpu_id, then reads every dictionary row and resolves its ID by a binary search of that
 * list. SetId reads first and checks the name and ID. It then takes the file exclusively, collects
 * the matching record numbers and writes the ID into each. Finally it reads everything again, so
 * Entries shows the change. Fields checks the layout before either path touches a field.
 */
#include "admin/LpuDictionary.h"

#include <algorithm>
#include <filesystem>

#include "core/LpuTables.h"
#include "core/TDM.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "fb/Query.h"
#include "util/MessageFormat.h"
#include "util/Text.h"

namespace fssreg {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUnreadableText = "Не удалось прочитать словарь организаций %s: %s";
constexpr const char* kUnchangedText = "\n\rСловарь не изменён";
constexpr const char* kAbsentText =
    "Словаря организаций %s ещё нет: его создаёт загрузка файла №1 ФСС, встретив неизвестное наименование";
constexpr const char* kUnknownIdText = "Организации с кодом \"%s\" нет в регистре: код не записан в словарь";
constexpr const char* kUnknownNameText = "Наименования \"%s\" нет в словаре организаций";
constexpr const char* kBusyText =
    "Словарь организаций %s занят другой программой (идёт загрузка файла №1 ФСС?) или закрыт для записи.\n\r"
    "Словарь не изменён: повторите позже";
constexpr const char* kNarrowIdText = "Код \"%s\" не помещается в поле ID словаря организаций %s";
constexpr const char* kWriteFailedText = "Не удалось записать код в словарь организаций %s: %s";

// The dictionary's two fields, checked to be what the load reads: NAME a
// character field, ID a character or (older installations) a numeric one.
struct DictFields {
  DbfField& name;
  DbfField& id;
};

// The DbfError thrown here is reported by both callers as an unreadable file, so a dictionary of
// another layout is never written.
DictFields Fields(DbfTable& table) {
  DbfField& name = table.FieldByName(kLpuNameField);
  DbfField& id = table.FieldByName(kLpuIdField);
  if (name.Def().type != 'C') throw DbfError("поле NAME не символьное");
  if (id.Def().type != 'C' && id.Def().type != 'N') throw DbfError("поле ID не символьное и не числовое");
  return {name, id};
}

// A character ID receives the decimal digits, e.g. 57 as "57"; a numeric ID receives the number
// itself.
void WriteId(DbfField& field, const std::optional<int>& lpuId) {
  if (!lpuId)
    field.SetBlank();  // not filled in, also in a numeric field
  else if (field.Def().type == 'C')
    field.SetText(std::to_string(*lpuId));
  else
    field.SetInt(*lpuId);
}

}  // namespace

LpuDictionary::LpuDictionary(TDM& dm)
    : dm_(dm),
      dir_(fs::path(dm.GetConfig().Path()).parent_path().string()),
      path_((fs::path(dir_) / kLpuDictionaryFile).string()) {}

void LpuDictionary::ReadOrganisations() {
  // Ordered by lpu_id because FindOrganisation binary-searches the list; an empty or blank short
  // name falls back to fname.
  fb::Query lpu(dm_.FSS_t_read,
                "select l.lpu_id, coalesce(nullif(trim(l.name),''), l.fname) from lpu l\n"
                "order by l.lpu_id");
  organisations_.clear();
  for (lpu.Open(); !lpu.Eof(); lpu.Next())
    organisations_.push_back({static_cast<int>(lpu.FieldAt(0).AsInt()), lpu.FieldAt(1).AsText()});
}

const LpuOrganisation* LpuDictionary::FindOrganisation(int lpuId) const {
  const auto it = std::lower_bound(organisations_.begin(), organisations_.end(), lpuId,
                                   [](const LpuOrganisation& o, int id) { return o.id < id; });
  // lower_bound gives the first id not below lpuId, so equality is checked: with ids 3 and 7, a
  // search for 5 lands on 7 and yields null.
  return it != organisations_.end() && it->id == lpuId ? &*it : nullptr;
}

WorkflowResult LpuDictionary::Read() {
  // Cleared first and filled only at the end from a local vector, so a failed read leaves Entries
  // empty rather than half read.
  entries_.clear();
  ReadOrganisations();
  std::error_code ec;
  if (!fs::exists(path_, ec)) return {};
  std::vector<LpuDictEntry> entries;
  try {
    DbfTable table;
    BindLpuTable(table, dir_, kLpuDictionaryFile);
    table.SetReadOnly(true);
    table.Open();
    const DictFields fields = Fields(table);
    for (table.First(); !table.Eof(); table.Next()) {
      LpuDictEntry& entry = entries.emplace_back();
      entry.name = Trim(fields.name.AsText());
      entry.id = LpuDictionaryId(fields.id);
      const std::optional<int> lpuId = LpuRegisterId(entry.id);
      // An ID that does not parse, or names no register organisation, leaves lpuId empty and
      // lpuName blank.
      if (const LpuOrganisation* organisation = lpuId ? FindOrganisation(*lpuId) : nullptr) {
        entry.lpuId = lpuId;
        entry.lpuName = organisation->name;
      }
    }
  } catch (const DbfError& e) {
    return WorkflowResult::Failed(FormatMessage(kUnreadableText, {path_, e.what()}));
  }
  entries_ = std::move(entries);
  WorkflowResult result;
  result.records = static_cast<std::int64_t>(entries_.size());
  return result;
}

WorkflowResult LpuDictionary::SetId(const std::string& name, const std::string& id) {
  // Read first: a damaged file is reported as damaged, not as busy.
  WorkflowResult read = Read();
  if (read.outcome != Outcome::Done) {
    read.message->text += kUnchangedText;
    return read;
  }
  const std::string typed = Trim(id);
  std::optional<int> lpuId;
  // An empty ID skips these checks and leaves lpuId empty, which WriteId turns into a blank field.
  if (!typed.empty()) {
    lpuId = LpuRegisterId(typed);
    if (!lpuId || !FindOrganisation(*lpuId))
      return WorkflowResult::Refused(FormatMessage(kUnknownIdText, {typed}));
  }
  std::error_code ec;
  if (!fs::exists(path_, ec)) return WorkflowResult::Refused(FormatMessage(kAbsentText, {path_}));

  // Only while no load holds the file: a load reads the dictionary as it was when it began.
  DbfTable table;
  BindLpuTable(table, dir_, kLpuDictionaryFile);
  // Opening fails while another program holds the file, which is reported as busy rather than
  // unreadable.
  table.SetExclusive(true);
  try {
    table.Open();
  } catch (const DbfError&) {
    return WorkflowResult::Refused(FormatMessage(kBusyText, {path_}));
  }
  std::vector<uint32_t> rows;
  std::optional<DictFields> fields;
  try {
    fields.emplace(Fields(table));
    const uint32_t width = fields->name.Def().width;
    const std::string key = LpuDictionaryKey(name, width);
    // Record numbers are collected first and edited afterwards, so the edits do not disturb the
    // scan. Both sides pass through LpuDictionaryKey with the same NAME width.
    for (table.First(); !table.Eof(); table.Next())
      if (LpuDictionaryKey(fields->name.AsText(), width) == key) rows.push_back(table.RecNo());
  } catch (const DbfError& e) {
    return WorkflowResult::Failed(FormatMessage(kUnreadableText, {path_, e.what()}) + kUnchangedText);
  }
  if (rows.empty()) return WorkflowResult::Refused(FormatMessage(kUnknownNameText, {Trim(name)}));
  // Checked before any row is touched: with an ID field of width 3, the ID 1234 has four digits
  // and is refused.
  if (lpuId && std::to_string(*lpuId).size() > fields->id.Def().width)
    return WorkflowResult::Refused(FormatMessage(kNarrowIdText, {typed, path_}));
  try {
    for (uint32_t recNo : rows) {
      table.GoToRecord(recNo);
      table.Edit();
      WriteId(fields->id, lpuId);
      table.Post();
    }
    table.Close();
  } catch (const DbfError& e) {
    return WorkflowResult::Failed(FormatMessage(kWriteFailedText, {path_, e.what()}));
  }
  // Read again so that Entries shows the written IDs; records then counts the rows changed instead
  // of the rows read.
  WorkflowResult result = Read();
  if (result.outcome == Outcome::Done) result.records = static_cast<std::int64_t>(rows.size());
  return result;
}

}  // namespace fssreg
