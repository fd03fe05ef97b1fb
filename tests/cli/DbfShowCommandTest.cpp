#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "dbf/DbfClock.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

// Runs fssreg-cli with `args`; returns the exit code and fills `out` with standard output.
int RunCli(const std::string& args, std::string& out) {
  const std::string cli = (test::BinDir() / "fssreg-cli").string();
  FILE* p = popen((cli + " " + args + " 2>&1").c_str(), "r");
  char buf[4096];
  size_t n;
  out.clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int status = pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DbfShowCommand, PrintsHeaderFieldsAndLiveRecords) {
  test::TempDir dir;
  DbfClock::Set([] { return DbfTime{2013, 3, 14, 10, 0, 0, 0}; });
  {
    DbfTable table;
    table.SetDatabaseName(dir.Path().string());
    table.SetTableName("fss_0313.dbf");
    DbfTableCreator creator;
    creator.SetDBFTable(&table);
    creator.SetCreateFields({"N_PP;N;11;0", "FAM;C;40;0", "SUM_L;N;15;2", "DR;D;0;0", "OK;L;1;0"});
    creator.CreateTable();
    const char* names[] = {"Иванов", "Петрова", "Сидоров"};
    for (int i = 0; i < 3; ++i) {
      table.Append();
      table.FieldByName("N_PP").SetInt(i + 1);
      table.FieldByName("FAM").SetText(names[i]);
      table.FieldByName("SUM_L").SetDouble(10.5 * (i + 1));
      if (i != 1) table.FieldByName("DR").SetDate(Date::FromYmd(1980, 3, 5 + i));
      table.FieldByName("OK").SetBool(i == 0);
      table.Post();
    }
  }
  DbfClock::Set(nullptr);
  // Flag the second record deleted: it is counted but not shown.
  {
    std::fstream f(dir.File("fss_0313.dbf"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(193 + 76);  // the second record's deletion flag
    f.put('*');
  }
  std::string out;
  EXPECT_EQ(RunCli("dbf-show " + dir.File("fss_0313.dbf"), out), 0);
  EXPECT_EQ(out, "File: " + dir.File("fss_0313.dbf") +
                     "\n"
                     "Version: 0x03\n"
                     "Date: 14.03.13\n"
                     "Records: 3\n"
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

  EXPECT_EQ(RunCli("dbf-show " + dir.File("fss_0313.dbf") + " --limit 1", out), 0);
  EXPECT_EQ(out.substr(out.find("Data:")), "Data:\n1|Иванов|10.50|05.03.1980|True\n");

  EXPECT_EQ(RunCli("dbf-show " + dir.File("missing.dbf"), out), 1);
  EXPECT_NE(out.find("Cannot find file " + dir.File("missing.dbf")), std::string::npos) << out;
  EXPECT_EQ(RunCli("dbf-show", out), 2);
}

}  // namespace
}  // namespace fssreg
