/*
 * dbf-show is run on tables written by the program's own DBF classes, with the header date fixed
 * through DbfClock. Single bytes are then patched to flag a record deleted or to set the header's
 * year and language driver. Other tests use a table written by shapelib and NTX indexes built over
 * a logical field or over the register's name fields. Each test compares the command's printed
 * header, fields, records or index order with exact text.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "dbf/DbfClock.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fixtures/CliRun.h"
#include "fixtures/NtxWriter.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/TestPaths.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

using test::RunCli;

// Creates dir/name with the fields and one row per entry of `rows` (values by
// field, empty: left blank); text stored in the DOS code page, or in the
// Windows one when `windowsText`.
void WriteTable(const std::string& dir, const std::string& name, const std::vector<std::string>& fields,
                const std::vector<std::vector<std::string>>& rows, bool windowsText = false) {
  // The folder and the file name are set apart; translation to the DOS code page is on unless
  // Windows text is asked for.
  DbfTable table;
  table.SetDatabaseName(dir);
  table.SetTableName(name);
  table.SetTranslateASCII(!windowsText);
  DbfTableCreator creator;
  creator.SetDBFTable(&table);
  creator.SetAutoOverwrite(true);
  // Each field is given as name;type;length;decimals.
  creator.SetCreateFields(fields);
  creator.CreateTable();
  for (const auto& row : rows) {
    table.Append();
    for (size_t i = 0; i < row.size(); ++i)
      if (!row[i].empty()) table.Field(i).SetText(row[i]);
    table.Post();
  }
}

void PatchByte(const std::string& path, size_t offset, unsigned char value) {
  // Opening for both input and output changes one byte in place without truncating the file.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(static_cast<std::streamoff>(offset));
  f.put(static_cast<char>(value));
}

// Searching for "\n" + start finds only whole lines, so the first line of output never matches; no
// match gives "", and a last line without a newline runs to the end.
std::string Line(const std::string& output, const std::string& start) {
  const size_t at = output.find("\n" + start);
  if (at == std::string::npos) return "";
  return output.substr(at + 1, output.find('\n', at + 1) - at - 1);
}

TEST(DbfShowCommand, PrintsHeaderFieldsAndRecordsAndCountsDeletedOnes) {
  test::TempDir dir;
  // A fixed clock makes the header date 14.03.2013; it is reset once the table is written.
  DbfClock::Set([] { return DbfTime{2013, 3, 14, 10, 0, 0, 0}; });
  WriteTable(dir.Path().string(), "fss_0313.dbf",
             {"N_PP;N;11;0", "FAM;C;40;0", "SUM_L;N;15;2", "DR;D;0;0", "OK;L;1;0"},
             {{"1", "Иванов", "10.5", "05.03.1980", "T"},
              {"2", "Петрова", "21", "", "F"},
              {"3", "Сидоров", "31.5", "07.03.1980", "F"}});
  DbfClock::Set(nullptr);
  // The header is 32 bytes, plus 32 for each of 5 fields, plus 1, which is 193. A record is 1 flag
  // byte plus 11+40+15+8+1, which is 76. The second record therefore starts at 193+76, and its
  // first byte is the flag.
  PatchByte(dir.File("fss_0313.dbf"), 193 + 76, '*');  // the second record's deletion flag

  const auto shown = RunCli({"dbf-show", dir.File("fss_0313.dbf")});
  EXPECT_EQ(shown.exitCode, 0);
  // The flagged record 2 is counted but not listed. Numbers show the field's decimals (10.5 as
  // 10.50), the date field's length 0 is shown as 8, and logicals print as True or False.
  EXPECT_EQ(shown.output, "File: " + dir.File("fss_0313.dbf") +
                              "\n"
                              "Version: 0x03\n"
                              "Date: 14.03.2013\n"
                              "Code page: 866 (no language driver)\n"
                              "Records: 3\n"
                              "Deleted: 1 (listed with --deleted)\n"
                              "Header length: 193\n"
                              "Record length: 76\n"
                              "Fields:\n"
                              "  N_PP N 11 0\n"
                              "  FAM C 40 0\n"
                              "  SUM_L N 15 2\n"
                              "  DR D 8 0\n"
                              "  OK L 1 0\n"
                              "Data:\n"
                              "1|Иванов|10.50|05.03.1980|True\n"
                              "3|Сидоров|31.50|07.03.1980|False\n");

  const auto all = RunCli({"dbf-show", dir.File("fss_0313.dbf"), "--deleted"});
  EXPECT_EQ(all.exitCode, 0);
  EXPECT_EQ(Line(all.output, "Deleted:"), "Deleted: 1");
  // With --deleted every row gets a two-character mark, "* " for a deleted one.
  EXPECT_EQ(all.output.substr(all.output.find("Data:")),
            "Data:\n"
            "  1|Иванов|10.50|05.03.1980|True\n"
            "* 2|Петрова|21.00||False\n"
            "  3|Сидоров|31.50|07.03.1980|False\n");

  const auto limited = RunCli({"dbf-show", dir.File("fss_0313.dbf"), "--limit", "1"});
  EXPECT_EQ(limited.output.substr(limited.output.find("Data:")), "Data:\n1|Иванов|10.50|05.03.1980|True\n");

  const auto missing = RunCli({"dbf-show", dir.File("missing.dbf")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_NE(missing.output.find("Cannot find file " + dir.File("missing.dbf")), std::string::npos)
      << missing.output;
  // A missing file argument and an unsupported code page are usage errors, exit code 2.
  EXPECT_EQ(RunCli({"dbf-show"}).exitCode, 2);
  EXPECT_EQ(RunCli({"dbf-show", dir.File("fss_0313.dbf"), "--codepage", "1252"}).exitCode, 2);
}

// The header's year byte counts years since 1900 in files of xBase systems
// and holds the year modulo 100 in ours; the language driver (byte 29) names
// the code page of the text, and --codepage overrides it.
TEST(DbfShowCommand, ShowsTheFullDateAndDecodesTextFromTheNamedCodePage) {
  // The year byte and driver byte to patch in, the text's code page, extra options, and the date
  // and code page line expected.
  struct Case {
    const char* what;
    unsigned char yearByte;
    unsigned char driver;
    bool windowsText;
    std::vector<std::string> options;
    std::string date;
    std::string codePage;
  };
  // Year bytes 126, 95 and 120 read as 2026, 1995 and 2020, while 13 in our files reads as 2013.
  // Drivers 0xC9 and 0x57 give 1251, and 0x26 and 0x65 give 866. The unknown 0x03 falls back to
  // 866, and --codepage wins over any driver.
  const Case cases[] = {
      {"ours", 13, 0x00, false, {}, "14.03.2013", "866 (no language driver)"},
      {"an xBase system in 2026", 126, 0x00, false, {}, "14.03.2026", "866 (no language driver)"},
      {"an xBase system in 1995", 95, 0x26, false, {}, "14.03.1995", "866 (language driver 0x26)"},
      {"FoxPro, DOS code page", 120, 0x65, false, {}, "14.03.2020", "866 (language driver 0x65)"},
      {"Windows code page", 126, 0xC9, true, {}, "14.03.2026", "1251 (language driver 0xC9)"},
      {"the Windows ANSI code page", 126, 0x57, true, {}, "14.03.2026", "1251 (language driver 0x57)"},
      {"an unknown driver",
       13,
       0x03,
       false,
       {},
       "14.03.2013",
       "866 (language driver 0x03 names neither 866 nor 1251)"},
      {"chosen for a file without driver",
       13,
       0x00,
       true,
       {"--codepage", "1251"},
       "14.03.2013",
       "1251 (--codepage)"},
      {"chosen against the driver", 13, 0xC9, false, {"--codepage", "866"}, "14.03.2013", "866 (--codepage)"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DbfClock::Set([] { return DbfTime{2013, 3, 14, 10, 0, 0, 0}; });
    // The same row is stored in 866 or 1251 as the case says, so it prints correctly only when the
    // reported code page is the one used.
    WriteTable(dir.Path().string(), "lpu.dbf", {"NAME;C;30;0"}, {{"Городская больница №1"}}, c.windowsText);
    DbfClock::Set(nullptr);
    // Byte 1 of the header is the year, byte 29 the language driver.
    PatchByte(dir.File("lpu.dbf"), 1, c.yearByte);
    PatchByte(dir.File("lpu.dbf"), 29, c.driver);
    std::vector<std::string> args = {"dbf-show", dir.File("lpu.dbf")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto r = RunCli(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Line(r.output, "Date:"), "Date: " + c.date);
    EXPECT_EQ(Line(r.output, "Code page:"), "Code page: " + c.codePage);
    EXPECT_EQ(r.output.substr(r.output.find("Data:")), "Data:\nГородская больница №1\n");
  }
}

// A table written by shapelib, an independent xBase writer: its header names
// the Windows code page and the year since 1900.
TEST(DbfShowCommand, ReadsATableOfShapelibInItsCodePage) {
  test::TempDir dir;
  const std::string path = dir.File("lpu.dbf");
  // shapelib's tools are on the PATH's /usr/bin, not beside ours.
  ASSERT_EQ(test::RunProgram("/usr/bin/dbfcreate", {path, "-s", "NAME", "30", "-n", "ID", "9", "0"}).exitCode,
            0);
  // dbfadd gets the name already in CP1251, so the file holds Windows bytes as its driver 0x57
  // says.
  ASSERT_EQ(test::RunProgram("/usr/bin/dbfadd", {path, Utf8ToCp1251("ГБУЗ «Больница №2»"), "17"}).exitCode,
            0);
  const auto r = RunCli({"dbf-show", path});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  // The date and driver expected are the ones in the header shapelib writes.
  EXPECT_EQ(Line(r.output, "Date:"), "Date: 26.07.1995");
  EXPECT_EQ(Line(r.output, "Code page:"), "Code page: 1251 (language driver 0x57)");
  EXPECT_NE(r.output.find("\nГБУЗ «Больница №2»|17\n"), std::string::npos) << r.output;
}

// An index over a logical field, as xBase systems build them: the keys are T and F.
TEST(DbfShowCommand, ListsAndSeeksAnIndexOverALogicalField) {
  test::TempDir dir;
  // Record D leaves OK blank; the listing below shows it as False and orders it among the F keys.
  WriteTable(dir.Path().string(), "flags.dbf", {"CODE;C;6;0", "OK;L;1;0"},
             {{"A", "T"}, {"B", "F"}, {"C", "T"}, {"D", ""}});
  test::NtxWriter::BuildForTable(dir.File("flags.dbf"), dir.File("ok.ntx"), "OK");
  const auto listed = RunCli({"dbf-show", dir.File("flags.dbf"), "--index", dir.File("ok.ntx")});
  EXPECT_EQ(listed.exitCode, 0) << listed.output;
  EXPECT_EQ(Line(listed.output, "Key size:"), "Key size: 1");
  EXPECT_EQ(listed.output.substr(listed.output.find("Data:")),
            "Data:\n#2 B|False\n#4 D|False\n#1 A|True\n#3 C|True\n");
  const auto seek = RunCli({"dbf-show", dir.File("flags.dbf"), "--index", dir.File("ok.ntx"), "--seek", "T"});
  EXPECT_EQ(seek.exitCode, 0) << seek.output;
  // A seek reports the first record with the key and lists every record that has it.
  EXPECT_EQ(seek.output.substr(seek.output.find("Search key:")),
            "Search key: \"T\"\nFound: record 1\n#1 A|True\n#3 C|True\n");
}

TEST(DbfShowIndexCommand, ListsInKeyOrderAndShowsWhatASeekFinds) {
  test::TempDir dir;
  test::RegisterFixture reg(dir.Path().string());
  // Records 2 and 3 share surname, name, patronymic and birth date; record 4 differs in name only.
  reg.polis = {{"Петров", "Пётр", "Петрович", "07.07.1977", "C9"},
               {"Иванов", "Иван", "Иванович", "05.03.1980", "C1"},
               {"Иванов", "Иван", "Иванович", "05.03.1980", "C2"},
               {"Иванов", "Игорь", "Иванович", "01.01.1990", "C3"}};
  reg.Write();
  const std::string table = reg.File("polis.dbf"), index = reg.File("polisfioy.ntx");
  const auto listed = RunCli({"dbf-show", table, "--index", index});
  EXPECT_EQ(listed.exitCode, 0) << listed.output;
  const size_t c1 = listed.output.find("#2 Иванов"), c3 = listed.output.find("#4 Иванов"),
               c9 = listed.output.find("#1 Петров");
  // Key order puts the Ivanovs before Petrov, although Petrov is record 1.
  EXPECT_TRUE(c1 != std::string::npos && c1 < c3 && c3 < c9) << listed.output;

  // The four values make one compound key, with the birth date as yyyymmdd; record 2 is found
  // first, and record 3 with the same key follows it.
  const auto seek = RunCli({"dbf-show", table, "--index", index, "--seek", "Иванов", "--seek", "Иван",
                            "--seek", "Иванович", "--seek", "19800305"});
  EXPECT_EQ(seek.exitCode, 0) << seek.output;
  EXPECT_NE(seek.output.find("Found: record 2"), std::string::npos) << seek.output;
  EXPECT_NE(seek.output.find("#3 Иванов"), std::string::npos) << seek.output;
  EXPECT_EQ(seek.output.find("#4 "), std::string::npos) << seek.output;  // another key: not shown

  // The values may also follow one --seek, up to the next option.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"dbf-show", table, "--index", index, "--seek", "Иванов", "Иван", "Иванович",
                                 "19800305"},
        std::vector<std::string>{"dbf-show", table, "--seek", "Иванов", "Иван", "Иванович", "19800305",
                                 "--index", index}}) {
    const auto oneSeek = RunCli(args);
    EXPECT_EQ(oneSeek.exitCode, 0) << oneSeek.output;
    EXPECT_EQ(oneSeek.output, seek.output);
  }
  // --seek with no value, or the table named after the options, is a usage error with exit code 2.
  const auto noValue = RunCli({"dbf-show", table, "--index", index, "--seek"});
  EXPECT_EQ(noValue.exitCode, 2) << noValue.output;
  const auto fileLast = RunCli({"dbf-show", "--index", index, "--seek", "Иванов", table});
  EXPECT_EQ(fileLast.exitCode, 2) << fileLast.output;
  EXPECT_NE(fileLast.output.find("before --seek"), std::string::npos) << fileLast.output;

  const auto missed = RunCli({"dbf-show", table, "--index", index, "--seek", "Сидоров"});
  // A key that no record has is reported as "Found: no".
  EXPECT_NE(missed.output.find("Found: no"), std::string::npos) << missed.output;
}

}  // namespace
}  // namespace fssreg
