// fssreg-cli dbf-show FILE [--limit N]: what a table file holds, as the DBF
// layer reads it: the header, the fields and the live records, one per line,
// fields separated by '|'.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "cli/CliCommand.h"
#include "dbf/DbfTable.h"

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

// The live records in the table's current order, at most `limit` (0: all).
void PrintRecords(DbfTable& table, int limit, std::ostream& out) {
  out << "Data:\n";
  int shown = 0;
  for (table.First(); !table.Eof() && (limit <= 0 || shown < limit); table.Next(), ++shown) {
    for (size_t i = 0; i < table.FieldCount(); ++i) out << (i ? "|" : "") << table.Field(i).AsText();
    out << "\n";
  }
}

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const int limit = args.IntOption("--limit", 0);
  const auto positional = args.Positional();
  if (positional.size() != 1) throw UsageError("dbf-show needs the path of one table file");
  const std::filesystem::path path(positional[0]);
  DbfTable table;
  table.SetDatabaseName(path.parent_path().string());
  table.SetTableName(path.filename().string());
  table.SetReadOnly(true);
  table.Open();
  PrintHeader(table, std::cout);
  PrintFields(table, std::cout);
  PrintRecords(table, limit, std::cout);
  return 0;
}

CliRegistration registration({"dbf-show", "FILE [--limit N]",
                              "prints a DBF file's header, fields and live records (fields separated by |)",
                              Run});

}  // namespace
}  // namespace fssreg::cli
