// fssreg-cli dbf-show FILE [--limit N] [--index FILE.ntx [--seek VALUE ...]]:
// what a table file holds, as the DBF layer reads it: the header, the fields
// and the live records, one per line, fields separated by '|'. With --index
// the records come in key order, each after its record number; with --seek
// the command seeks the values as FindKey does and shows what it found and
// the records a following next visits while the key still begins with the
// search key.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/CliCommand.h"
#include "dbf/DbfTable.h"
#include "dbf/NtxIndex.h"
#include "util/CodePage.h"

namespace fssreg::cli {
namespace {

std::string Hex(unsigned value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", value);
  return buf;
}

std::string TwoDigits(unsigned value) { return (value < 10 ? "0" : "") + std::to_string(value); }

void PrintHeader(DbfTable& table, std::ostream& out) {
  const DbfHeader& h = table.Header();
  const auto& b = h.Bytes();
  out << "File: " << table.FilePath() << "\n"
      << "Version: " << Hex(h.Version()) << "\n"
      << "Date: " << TwoDigits(b[dbf::kOffDay]) << "." << TwoDigits(b[dbf::kOffMonth]) << "."
      << TwoDigits(b[dbf::kOffYear]) << "\n"
      << "Records: " << table.RecordCount();
  if (h.RecordCount() != table.RecordCount()) out << " (header: " << h.RecordCount() << ")";
  out << "\n"
      << "Header length: " << table.HeaderLength() << "\n"
      << "Record length: " << table.RecordLength() << "\n";
}

void PrintFields(DbfTable& table, std::ostream& out) {
  out << "Fields:\n";
  for (const auto& def : table.FieldDefs())
    out << "  " << def.name << " " << def.type << " " << def.width << " " << def.decimals << "\n";
}

void PrintRecord(DbfTable& table, bool withNumber, std::ostream& out) {
  if (withNumber) out << "#" << table.RecNo() << " ";
  for (size_t i = 0; i < table.FieldCount(); ++i) out << (i ? "|" : "") << table.Field(i).AsText();
  out << "\n";
}

// The live records in the table's current order, at most `limit` (0: all).
void PrintRecords(DbfTable& table, int limit, std::ostream& out) {
  out << "Data:\n";
  const bool indexed = table.SelectedIndex() != nullptr;
  int shown = 0;
  for (table.First(); !table.Eof() && (limit <= 0 || shown < limit); table.Next(), ++shown)
    PrintRecord(table, indexed, out);
}

void PrintIndex(const NtxIndex& index, std::ostream& out) {
  out << "Index: " << index.Path() << "\n"
      << "Tag: " << index.TagName() << "\n"
      << "Key expression: " << index.KeyExpression().Text() << "\n"
      << "Key size: " << index.KeySize() << (index.Descending() ? ", descending" : "") << "\n";
}

// FindKey with the values, then the entries that still begin with the search key.
void PrintSeek(DbfTable& table, const std::vector<std::string>& texts, int limit, std::ostream& out) {
  const std::vector<Value> values(texts.begin(), texts.end());
  const std::string key = table.SearchKey(values);
  out << "Search key: \"" << ToUtf8(key, table.TranslateASCII() ? CodePage::Cp866 : CodePage::Cp1251)
      << "\"\n";
  if (!table.FindKey(values)) {
    out << "Found: no\n";
    return;
  }
  out << "Found: record " << table.RecNo() << "\n";
  int shown = 0;
  do {
    PrintRecord(table, true, out);
    table.Next();
  } while (!table.Eof() && table.SelectedIndex()->CurrentMatches(key) && (limit <= 0 || ++shown < limit));
}

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int limit = args.IntOption("--limit", 0);
  const auto index = args.Option("--index");
  const auto seek = args.Options("--seek");
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("dbf-show needs the path of one table file");
  if (!seek.empty() && !index) throw UsageError("--seek needs --index");
  const std::filesystem::path path(positional[0]);
  DbfTable table;
  table.SetDatabaseName(path.parent_path().string());
  table.SetTableName(path.filename().string());
  table.SetReadOnly(true);
  if (index) {
    table.AddIndexFile(*index);
    table.SetIndexName(std::filesystem::path(*index).stem().string());
  }
  table.Open();
  PrintHeader(table, std::cout);
  PrintFields(table, std::cout);
  if (index) PrintIndex(*table.SelectedIndex(), std::cout);
  if (!seek.empty())
    PrintSeek(table, seek, limit, std::cout);
  else
    PrintRecords(table, limit, std::cout);
  return 0;
}

CliRegistration registration({"dbf-show", "FILE [--limit N] [--index FILE.ntx [--seek VALUE ...]]",
                              "prints a DBF file's header, fields and live records (fields separated by |), "
                              "in key order with --index; --seek shows what FindKey finds",
                              Run});

}  // namespace
}  // namespace fssreg::cli
