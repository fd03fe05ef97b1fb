#include "tfoms/LpuResolver.h"

#include <filesystem>

#include "core/LpuTables.h"
#include "core/TextHelpers.h"
#include "core/Ui.h"
#include "dbf/DbfError.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// Binds the table to its file in `dir`, creating the file empty when absent;
// the table is left closed.
void BindTable(DbfTable& table, const std::string& dir, const char* file,
               const std::vector<std::string>& fields) {
  BindLpuTable(table, dir, file);
  std::error_code ec;
  if (std::filesystem::exists(table.FilePath(), ec)) return;
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetCreateFields(fields);
  creator.CreateTable();
  table.Close();
}

// lpu.fname, the longer of the two names find_lpu looks in.
constexpr size_t kLongestRegisterName = 150;

}  // namespace

LpuResolver::LpuResolver(fb::Transaction& read, std::string programDir, Ui& ui)
    // The organisation whose short or full name contains the name. A file's
    // text is matched literally (a '%' or '_' in it is no wildcard), and up to
    // the longer column's width.
    : findLpu_(read,
               "select lpu_id from lpu l\n"
               " where position(cast(:name as varchar(150)) in l.name)>0 or\n"
               "       position(cast(:name as varchar(150)) in l.fname)>0"),
      qLPUdict_(read, "select l.fname from lpu l where l.lpu_id=:id"),
      programDir_(std::move(programDir)),
      ui_(ui) {}

LpuResolver::~LpuResolver() = default;

std::optional<int> LpuResolver::Resolve(const std::string& monaim) {
  // A file writes the same few names again and again, the same way each time.
  if (const auto known = foundByText_.find(monaim); known != foundByText_.end()) return known->second;
  const std::string name0 = Trim(monaim);
  // An empty name would match every organisation of the register.
  if (name0.empty()) return std::nullopt;
  const std::string name1 = SymbTrans(name0, kToRus, ui_);
  if (const std::optional<int> found = FindInRegister(name1)) {
    foundByText_.emplace(monaim, *found);
    return found;
  }
  if (!tablesPrepared_) PrepareTables();
  return ResolveThroughDictionary(name0);
}

std::optional<int> LpuResolver::FindInRegister(const std::string& name) {
  // A name longer than the register's columns cannot be contained in them.
  if (CharCount(name) > kLongestRegisterName) return std::nullopt;
  // A file names the same few organisations again and again: each name is
  // looked up in the register once per load.
  if (const auto known = registerIds_.find(name); known != registerIds_.end()) return known->second;
  findLpu_.Close();
  findLpu_.SetParam("name", name);
  findLpu_.Open();
  std::optional<int> id;
  if (!findLpu_.IsEmpty()) id = static_cast<int>(findLpu_.FieldByName("lpu_id").AsInt());
  findLpu_.Close();
  registerIds_.emplace(name, id);
  return id;
}

void LpuResolver::PrepareTables() {
  dictionary_ = std::make_unique<DbfTable>();
  badNames_ = std::make_unique<DbfTable>();
  BindTable(*dictionary_, programDir_, kLpuDictionaryFile, kLpuDictionaryFields);
  BindTable(*badNames_, programDir_, kLpuBadNameFile, kLpuBadNameFields);
  dictionary_->Open();
  // The bad-name list belongs to one load at a time: taken exclusively and
  // emptied once; when another program holds it, it is only added to.
  badNames_->SetExclusive(true);
  try {
    badNames_->Open();
    badNames_->EmptyTable();
    badNamesExclusive_ = true;
  } catch (const DbfError&) {
    badNames_->Close();
    ui_.Message(MessageIcon::Error, kTitleError,
                "Не удалось получить монопольный доступ к таблице - " + badNames_->FilePath());
    badNamesExclusive_ = false;
    // Only an exclusive list is written to; a shared one is merely kept open.
    badNames_->SetExclusive(false);
    try {
      badNames_->Open();
    } catch (const DbfError&) {
    }
  }
  tablesPrepared_ = true;
}

std::optional<std::string> LpuResolver::DictionaryId(const std::string& name) {
  DbfField& nameField = dictionary_->FieldByName(kLpuNameField);
  DbfField& idField = dictionary_->FieldByName(kLpuIdField);
  const std::string key = LpuDictionaryKey(name, nameField.Def().width);
  for (dictionary_->First(); !dictionary_->Eof(); dictionary_->Next())
    if (LpuDictionaryKey(nameField.AsText(), nameField.Def().width) == key) return LpuDictionaryId(idField);
  return std::nullopt;
}

std::optional<int> LpuResolver::ResolveThroughDictionary(const std::string& name0) {
  const std::optional<std::string> id = DictionaryId(name0);
  const std::optional<int> lpuId = id ? LpuRegisterId(*id) : std::nullopt;
  if (lpuId && badNamesExclusive_) {
    qLPUdict_.Close();
    qLPUdict_.SetParam("id", *lpuId);
    qLPUdict_.Open();
    // An ID the register does not know names no organisation: the case stays
    // unresolved and its person gets the error lines, whether or not the name
    // was converted.
    if (qLPUdict_.IsEmpty()) return std::nullopt;
    badNames_->Append();
    badNames_->FieldByName(kLpuNameField).SetText(qLPUdict_.FieldByName("fname").AsText());
    badNames_->FieldByName(kLpuBadNameField).SetText(name0);
    badNames_->Post();
    return lpuId;
  }
  if (!id) {
    dictionary_->Append();
    dictionary_->FieldByName(kLpuNameField).SetText(name0);
    dictionary_->Post();
  }
  return std::nullopt;
}

}  // namespace fssreg
