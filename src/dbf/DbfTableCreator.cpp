/*
 * Turns a list of "NAME;T;width;decimals" lines into field descriptors and writes a new, empty
 * table file from them at the bound DbfTable's path. CreateTable checks that the table is bound,
 * closed and named, and asks before replacing an existing file. It parses the whole list before
 * touching the disk, then writes header, descriptors, terminator and end-of-file byte in one
 * write. It adds a one-block memo file when any M, B or G field exists, and finally opens the
 * table.
 */
#include "dbf/DbfTableCreator.h"

#include <filesystem>
#include <optional>
#include <set>

#include "dbf/DbfClock.h"
#include "dbf/DbfError.h"
#include "dbf/DbfFile.h"
#include "dbf/DbfHeader.h"
#include "dbf/DbfTable.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

constexpr size_t kMaxNameChars = 10;
constexpr uint32_t kMaxRecordLength = 0xFFFF;
constexpr size_t kMemoBlockSize = 512;

// An integer part of a definition line: optional leading blanks, a sign, digits.
std::optional<long> ParseInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  // A sign with nothing after it reaches the end check below and fails, as does an empty or
  // all-blank part.
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  if (i == s.size()) return std::nullopt;
  long value = 0;
  for (; i < s.size(); ++i) {
    // Stopping above a million before multiplying keeps the long from overflowing; any such value
    // is far beyond every allowed width.
    if (s[i] < '0' || s[i] > '9' || value > 1000000) return std::nullopt;
    value = value * 10 + (s[i] - '0');
  }
  return negative ? -value : value;
}

std::optional<DbfFieldDef> ParseLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const size_t p1 = line.find(';');
  if (p1 == std::string_view::npos || p1 == 0) return std::nullopt;
  const size_t p2 = line.find(';', p1 + 1);
  // The type part must be exactly one character, and the name before the first ';' must not be
  // empty.
  if (p2 == std::string_view::npos || p2 - p1 - 1 != 1) return std::nullopt;
  const size_t p3 = line.find(';', p2 + 1);
  if (p3 == std::string_view::npos) return std::nullopt;
  const auto width = ParseInt(line.substr(p2 + 1, p3 - p2 - 1));
  // Decimals are read from at most three characters and are required for every type. For example,
  // "AMT;N;10;2" gives width 10 and decimals 2, while "AMT;N;10;" fails.
  const auto decimals = ParseInt(line.substr(p3 + 1, 3));
  if (!width || !decimals) return std::nullopt;

  DbfFieldDef def;
  def.name = CharPrefix(UpperCase(line.substr(0, p1)), kMaxNameChars);
  def.type = static_cast<char>(std::toupper(static_cast<unsigned char>(line[p1 + 1])));
  switch (def.type) {
    case 'C':
      // Width up to 65535: its high byte goes where other types keep the decimals.
      if (*width < 1 || *width > 0xFFFF) return std::nullopt;
      def.width = static_cast<uint32_t>(*width);
      break;
    case 'N':
    case 'F':
      if (*width < 1 || *width > 0xFF || *decimals < 0 || *decimals > 0xFF) return std::nullopt;
      def.width = static_cast<uint32_t>(*width);
      def.decimals = static_cast<uint32_t>(*decimals);
      break;
    // D, L and memo types take fixed widths; the given width must still parse but is ignored.
    case 'D':
      def.width = 8;
      break;
    case 'L':
      def.width = 1;
      break;
    case 'M':
    case 'B':
    case 'G':
      def.width = 10;
      break;
    default:
      return std::nullopt;
  }
  return def;
}

bool IsMemo(const DbfFieldDef& def) { return def.type == 'M' || def.type == 'B' || def.type == 'G'; }

}  // namespace

std::vector<DbfFieldDef> DbfTableCreator::ParseDefinitionList(const std::vector<std::string>& lines) {
  if (lines.empty()) throw DbfError("Field list is invalid");
  std::vector<DbfFieldDef> defs;
  std::set<std::string> names;
  // Starts at 1 for the deletion flag. "NAME;C;20;0" then "AMT;N;10;2" gives offsets 1 and 21 and
  // a record length of 31.
  uint32_t recordLength = 1;
  for (const auto& line : lines) {
    auto def = ParseLine(line);
    // Names are compared as stored (upper case, cut to 10 characters): two
    // names that differ only after the tenth character would collide in the file.
    if (!def || !names.insert(def->name).second) throw DbfError("Field list is invalid");
    def->offset = recordLength;
    recordLength += def->width;
    if (recordLength > kMaxRecordLength) throw DbfError("Field list is invalid");
    defs.push_back(*def);
  }
  // One descriptor-sized block per field plus the main header, plus the terminator byte, must fit
  // the 16-bit header-length field.
  if (dbf::kHeaderSize * (defs.size() + 1) + 1 > 0xFFFF) throw DbfError("Field list is invalid");
  return defs;
}

unsigned char DbfTableCreator::VersionByte(bool hasMemo) const {
  if (!hasMemo) return dbf::kVersionDBase3;
  switch (type_) {
    case DbfType::DBaseIV:
      return dbf::kVersionDBase4Memo;
    case DbfType::FoxPro2:
      return dbf::kVersionFoxPro2Memo;
    default:
      return dbf::kVersionDBase3Memo;
  }
}

bool DbfTableCreator::CreateTable() {
  if (!table_) throw DbfError("A table is not assigned to this object");
  if (table_->Active()) throw DbfError("Cannot perform this operation on an open table");
  if (table_->TableName().empty()) throw DbfError("Table name missing");
  const std::string path = table_->FilePath();
  std::error_code ec;
  // A failed existence check counts as no file. Declining returns before parsing, so nothing is
  // written.
  if (std::filesystem::exists(path, ec) && !autoOverwrite_ && !(asker_ && asker_(kOverwriteQuestion)))
    return false;
  const std::vector<DbfFieldDef> defs = ParseDefinitionList(createFields_);

  bool hasMemo = false;
  // Recomputes the sum ParseDefinitionList already capped at 0xFFFF, so the 16-bit casts below
  // cannot truncate.
  uint32_t recordLength = 1;
  for (const auto& def : defs) {
    hasMemo = hasMemo || IsMemo(def);
    recordLength += def.width;
  }
  const size_t headerLength = dbf::kHeaderSize * (defs.size() + 1) + 1;
  DbfHeader header;
  header.SetVersion(VersionByte(hasMemo));
  header.SetDate(DbfClock::Now());
  header.SetRecordCount(0);
  header.SetHeaderLength(static_cast<uint16_t>(headerLength));
  header.SetRecordLength(static_cast<uint16_t>(recordLength));

  std::string bytes(header.Bytes().begin(), header.Bytes().end());
  for (const auto& def : defs) {
    const auto descriptor = def.Encode(table_->TranslateASCII());
    bytes.append(descriptor.begin(), descriptor.end());
  }
  bytes.push_back(static_cast<char>(dbf::kHeaderTerminator));
  // The end-of-file byte follows the terminator directly, matching a record count of zero.
  bytes.push_back(static_cast<char>(dbf::kEndOfFile));

  DbfFile file;
  if (!file.Create(path)) throw DbfError("Could not create file %s", {path});
  if (!file.WriteAt(0, bytes.data(), bytes.size())) throw DbfError("Error writing to %s", {path});
  file.Close();
  if (hasMemo) {
    // An empty memo file: one header block whose first word is the next free block.
    const std::string memoPath = std::filesystem::path(path).replace_extension(".DBT").string();
    std::string block(kMemoBlockSize, '\0');
    // Next free block is 1, the one after this header block.
    block[0] = 1;
    DbfFile memo;
    if (!memo.Create(memoPath)) throw DbfError("Could not create file %s", {memoPath});
    if (!memo.WriteAt(0, block.data(), block.size())) throw DbfError("Error writing to %s", {memoPath});
  }
  table_->Open();
  return true;
}

}  // namespace fssreg
