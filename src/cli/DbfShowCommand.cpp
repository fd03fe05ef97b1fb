// fssreg-cli dbf-show FILE [--limit N] [--deleted] [--codepage 866|1251]
//                          [--index FILE.ntx [--seek VALUE...]]:
// what a table file holds, as the DBF layer reads it: the header, the fields
// and the records, one per line, fields separated by '|'. Deleted records are
// counted and, with --deleted, listed with a '*' before them. Text is decoded
// from the code page that --codepage or the header's language driver names,
// else from the DOS code page. With --index the records come in key order,
// each after its record number; with --seek the command seeks the values as
// FindKey does and shows what it found and the records a following next
// visits while the key still begins with the search key.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/CliCommand.h"
#include "dbf/DbfClock.h"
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

bool IsOption(const std::string& arg) { return arg.size() > 2 && arg.rfind("--", 0) == 0; }

// Takes every "--seek" with the values after it, up to the next option, out
// of `args`: "--seek A B" and "--seek A --seek B" both seek A, B.
std::vector<std::string> TakeSeekValues(std::vector<std::string>& args) {
  std::vector<std::string> values, rest;
  bool seeking = false;
  for (const std::string& arg : args) {
    if (arg == "--seek") {
      seeking = true;
      continue;
    }
    if (IsOption(arg)) seeking = false;
    (seeking ? values : rest).push_back(arg);
  }
  const bool asked = std::find(args.begin(), args.end(), "--seek") != args.end();
  if (asked && values.empty()) throw UsageError("--seek needs a value");
  args = std::move(rest);
  return values;
}

// The code page the text is decoded from, and why.
struct TextCodePage {
  CodePage codePage = CodePage::Cp866;
  std::string source;
};

TextCodePage ChooseCodePage(const std::optional<std::string>& option, const DbfHeader& header) {
  if (option) {
    if (*option == "866") return {CodePage::Cp866, "--codepage"};
    if (*option == "1251") return {CodePage::Cp1251, "--codepage"};
    throw UsageError("--codepage needs 866 or 1251, not '" + *option + "'");
  }
  const unsigned char driver = header.LanguageDriver();
  if (const auto named = header.LanguageDriverCodePage()) return {*named, "language driver " + Hex(driver)};
  if (driver == 0) return {CodePage::Cp866, "no language driver"};
  return {CodePage::Cp866, "language driver " + Hex(driver) + " names neither 866 nor 1251"};
}

std::string CodePageName(CodePage codePage) { return codePage == CodePage::Cp866 ? "866" : "1251"; }

// The header as the file has it, read before the table is opened with its code page.
DbfHeader PeekHeader(DbfTable& table) {
  table.Open();
  DbfHeader header = table.Header();
  table.Close();
  return header;
}

std::string UpdateDate(const DbfHeader& h) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", h.UpdateDay(), h.UpdateMonth(),
                h.UpdateYear(DbfClock::Now().year));
  return buf;
}

// Records flagged deleted: the physical count less the live ones.
uint32_t DeletedCount(DbfTable& table) {
  const uint32_t all = table.RecordCount();
  table.SetExactCount(true);
  const uint32_t live = table.RecordCount();
  table.SetExactCount(false);
  return all - live;
}

void PrintHeader(DbfTable& table, const TextCodePage& text, bool listDeleted, std::ostream& out) {
  const DbfHeader& h = table.Header();
  out << "File: " << table.FilePath() << "\n"
      << "Version: " << Hex(h.Version()) << "\n"
      << "Date: " << UpdateDate(h) << "\n"
      << "Code page: " << CodePageName(text.codePage) << " (" << text.source << ")\n"
      << "Records: " << table.RecordCount();
  if (h.RecordCount() != table.RecordCount()) out << " (header: " << h.RecordCount() << ")";
  const uint32_t deleted = DeletedCount(table);
  out << "\n"
      << "Deleted: " << deleted << (deleted && !listDeleted ? " (listed with --deleted)" : "") << "\n"
      << "Header length: " << table.HeaderLength() << "\n"
      << "Record length: " << table.RecordLength() << "\n";
}

void PrintFields(DbfTable& table, std::ostream& out) {
  out << "Fields:\n";
  for (const auto& def : table.FieldDefs())
    out << "  " << def.name << " " << def.type << " " << def.width << " " << def.decimals << "\n";
}

// One record; while deleted records are listed, each line starts with the
// record's flag: '*' for a deleted one, a blank for a live one.
void PrintRecord(DbfTable& table, bool withNumber, std::ostream& out) {
  if (table.UseDeleted()) out << (table.IsDeleted() ? "* " : "  ");
  if (withNumber) out << "#" << table.RecNo() << " ";
  for (size_t i = 0; i < table.FieldCount(); ++i) out << (i ? "|" : "") << table.Field(i).AsText();
  out << "\n";
}

// The records in the table's current order, at most `limit` (0: all).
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
  std::vector<std::string> rest = ctx.args;
  const auto seek = TakeSeekValues(rest);
  CliArgs args(rest);
  const int limit = args.IntOption("--limit", 0);
  const auto index = args.Option("--index");
  const auto codePageOption = args.Option("--codepage");
  const bool listDeleted = args.Flag("--deleted");
  const auto positional = args.Positional();
  if (positional.size() != 1)
    throw UsageError(seek.empty() ? "dbf-show needs the path of one table file"
                                  : "dbf-show needs the path of one table file, before --seek "
                                    "(the values of --seek run to the next option)");
  if (!seek.empty() && !index) throw UsageError("--seek needs --index");
  const std::filesystem::path path(positional[0]);
  DbfTable table;
  table.SetDatabaseName(path.parent_path().string());
  table.SetTableName(path.filename().string());
  table.SetReadOnly(true);
  const TextCodePage text = ChooseCodePage(codePageOption, PeekHeader(table));
  table.SetTranslateASCII(text.codePage == CodePage::Cp866);
  table.SetUseDeleted(listDeleted);
  if (index) {
    table.AddIndexFile(*index);
    table.SetIndexName(std::filesystem::path(*index).stem().string());
  }
  table.Open();
  PrintHeader(table, text, listDeleted, std::cout);
  PrintFields(table, std::cout);
  if (index) PrintIndex(*table.SelectedIndex(), std::cout);
  if (!seek.empty())
    PrintSeek(table, seek, limit, std::cout);
  else
    PrintRecords(table, limit, std::cout);
  return 0;
}

CliRegistration registration(
    {"dbf-show", "FILE [--limit N] [--deleted] [--codepage 866|1251] [--index FILE.ntx [--seek VALUE...]]",
     "prints a DBF file's header, fields and live records (fields separated by |), with --deleted the "
     "deleted ones too, marked *; text from the code page of --codepage or of the header's language driver, "
     "else 866; in key order with --index; --seek VALUE... shows what FindKey finds",
     Run});

}  // namespace
}  // namespace fssreg::cli
