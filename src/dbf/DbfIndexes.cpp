#include "dbf/DbfIndexes.h"

#include <algorithm>
#include <filesystem>

#include "dbf/DbfError.h"
#include "dbf/DbfFieldCodec.h"
#include "dbf/DbfTable.h"
#include "util/Text.h"

namespace fssreg {
namespace {

std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

}  // namespace

std::string DbfIndexes::ResolvePath(const DbfTable& table, const std::string& name) const {
  std::filesystem::path path(name);
  if (!path.has_extension()) path += ".ndx";
  if (!path.has_parent_path() && !table.DatabaseName().empty())
    path = std::filesystem::path(table.DatabaseName()) / path;
  return path.string();
}

void DbfIndexes::AddFile(const DbfTable& table, const std::string& name) {
  const std::string path = Normal(ResolvePath(table, name));
  for (const auto& listed : files_)
    if (Normal(ResolvePath(table, listed)) == path) throw DbfError("Index file %s already open", {path});
  files_.push_back(name);
}

void DbfIndexes::ClearFiles() {
  files_.clear();
  attached_.clear();
  selected_ = nullptr;
}

void DbfIndexes::SetIndexName(std::string name) { indexName_ = Trim(name); }

void DbfIndexes::Attach(DbfTable& table) {
  table_ = &table;
  fields_.clear();
  codecs_.clear();
  const std::string label = table.TableLabel();
  for (const auto& def : table.FieldDefs()) {
    fields_.push_back({def.name, def.type, def.offset, def.width, static_cast<int>(def.decimals)});
    codecs_.emplace_back(def, table.TranslateASCII(), label);
  }
  blank_ = table.BlankRecord();
  const std::string& blank = blank_;
  const auto share = table.Exclusive() ? DbfFile::Share::Exclusive : DbfFile::Share::Shared;
  for (size_t i = attached_.size(); i < files_.size(); ++i)
    attached_.push_back(std::make_unique<NtxIndex>(ResolvePath(table, files_[i]), fields_, blank, share));
  Select(table);
}

void DbfIndexes::Select(DbfTable& table) {
  selected_ = nullptr;
  if (!indexName_.empty()) {
    const auto it = std::find_if(attached_.begin(), attached_.end(), [&](const auto& index) {
      return EqualsIgnoreCase(index->TagName(), indexName_);
    });
    if (it == attached_.end()) throw DbfError("Cannot find index tag %s", {indexName_});
    selected_ = it->get();
  }
  table.SetOrder(selected_ ? this : nullptr);
  table.First();
}

void DbfIndexes::Release(DbfTable& table) {
  table.SetOrder(nullptr);
  attached_.clear();
  selected_ = nullptr;
  table_ = nullptr;
}

uint32_t DbfIndexes::First() { return selected_->First() ? EntryRecord() : 0; }

uint32_t DbfIndexes::Next(uint32_t) { return selected_->Next() ? EntryRecord() : 0; }

// An index of another table, or of this one before it was cut short (an
// interrupted copy), names records the file does not hold: walking on past
// them would quietly lose every entry after.
uint32_t DbfIndexes::EntryRecord() const {
  const uint32_t recNo = selected_->RecordNumber();
  if (!table_->HasRecord(recNo))
    throw DbfError("Index file %s does not match table %s: record %d is not in the table",
                   {selected_->Path(), table_->FilePath(), std::to_string(recNo)});
  return recNo;
}

// The values go into a blank scratch record, field by field in the order the
// key expression first names them, by the same rules as field writes (text
// into the DOS code page when the table translates); the key expression over
// that record, normalised, is the search key.
void DbfIndexes::BuildSearchKey(const std::vector<Value>& values, std::string& scratch,
                                std::string& key) const {
  if (!selected_) throw DbfError("No index is assigned for Find operation");
  const auto& references = selected_->KeyExpression().FieldReferences();
  scratch.assign(blank_);
  for (size_t i = 0; i < values.size() && i < references.size(); ++i) {
    const DbfFieldCodec& codec = codecs_[references[i]];
    if (const auto* text = std::get_if<std::string>(&values[i].Raw()))
      codec.WriteText(scratch.data(), *text);  // no copy of the text
    else
      codec.WriteText(scratch.data(), values[i].AsText());
  }
  selected_->BuildKey(scratch, key);
}

std::string DbfIndexes::SearchKey(const std::vector<Value>& values) const {
  std::string scratch, key;
  BuildSearchKey(values, scratch, key);
  return key;
}

bool DbfIndexes::FindKey(DbfTable& table, const std::vector<Value>& values) {
  if (!selected_) throw DbfError("No index is assigned for Find operation");
  if (table.RecNo() == 0) return false;
  BuildSearchKey(values, scratch_, searchKey_);
  const std::string_view key = searchKey_;
  const uint32_t remembered = table.RecNo();
  selected_->SavePosition();
  bool found = selected_->Seek(key) && selected_->CurrentMatches(key);
  bool moved = false;
  while (found) {
    table.GoToRecord(EntryRecord());
    moved = true;
    if (table.UseDeleted() || !table.IsDeleted()) break;
    found = selected_->Next() && selected_->CurrentMatches(key);
  }
  if (!found) {
    selected_->RestorePosition();
    if (moved) table.GoToRecord(remembered);
  }
  return found;
}

}  // namespace fssreg
