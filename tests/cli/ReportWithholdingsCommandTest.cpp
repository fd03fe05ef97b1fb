/*
 * Runs "report-withholdings" on one insurer's two April 2013 cases. Each of the three kinds writes
 * its own workbook, and the checks cover the period, insurer and argument errors, a missing
 * template and a folder that cannot be written to. Args puts the home and command arguments in
 * front of each run's options.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/WorkbookReader.h"

namespace fssreg {
namespace {

using test::RunCli;

// One insurer's two cases answered in April 2013: a withholding and a provider's refusal.
constexpr const char* kAnsweredCases =
    "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '111')@"
    "insert into smo (smo_id, name, ogrn) values ('2778', 'СК Здоровье', '777')@"
    "insert into enter_fss (id, fam, im, ot) values (1, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ')@"
    "insert into medp (n_pp, s_ogrn, l_ogrn, fss_check, type_h, sum_l, sum_s, d_st, smo_upload, lpu_remove, "
    "months, years) values (1, '777', '111', 1, '1', 100, 90, '2013-04-10', '2013-03-20', 0, 3, 2013)@"
    "insert into medp (n_pp, s_ogrn, l_ogrn, fss_check, type_h, sum_l, sum_s, d_st, smo_upload, lpu_remove, "
    "months, years) values (1, '777', '111', 1, '5', 50, 50, '2013-04-11', '2013-03-20', 1, 3, 2013)@";

// options is taken by value, so a braced list can be passed straight in.
std::vector<std::string> Args(const test::TestProgramDir& home, std::vector<std::string> options) {
  std::vector<std::string> args{"--home", home.Path(), "report-withholdings"};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

TEST(ReportWithholdingsCommand, EachKindWritesItsReport) {
  const test::TestProgramDir home("TFOMS");
  home.RunSql(kAnsweredCases);
  home.AddTemplates();
  // Each kind has the end of its success message, a cell of its workbook and the value that cell
  // must hold.
  const struct {
    const char* kind;
    const char* saved;  // the end of the message
    const char* cell;
    const char* value;
  } kinds[] = {
      {"lpu", "медицинских организаций: 1", "F7", "90"},
      {"persons", "случаев: 1", "I5", "90"},
      {"refusals", "случаев: 1", "I5", "50"},
  };
  // Each kind writes its own file, so a workbook left by an earlier kind cannot satisfy a later
  // check.
  for (const auto& k : kinds) {
    const std::string out = home.Path() + "/" + k.kind + ".xlsx";
    // Both cases have d_st in April, so --from 4 --to 4 covers them.
    const auto result = RunCli(Args(home, {"--kind", k.kind, "--year", "2013", "--from", "4", "--to", "4",
                                           "--smo", "2778", "--out", out}));
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(result.output.find("Информация: Отчёт сохранён в файл " + out + ", " + k.saved),
              std::string::npos)
        << result.output;
    // The persons report shows the first case's sum_s of 90, and the refusals report shows the
    // second case's 50, the one with lpu_remove = 1.
    EXPECT_EQ(test::ReadWithOpenpyxl(out).At(k.cell).value, k.value) << k.kind;
  }
}

TEST(ReportWithholdingsCommand, NothingFoundAnUnknownInsurerAndWrongUsage) {
  const test::TestProgramDir home("TFOMS");
  home.RunSql(kAnsweredCases);
  home.AddTemplates();
  const std::string out = home.Path() + "/out.xlsx";
  // Each run gives options, the expected exit code and a fragment of the output.
  const struct {
    std::vector<std::string> options;
    int exitCode;
    const char* output;
  } runs[] = {
      {{"--kind", "persons", "--year", "2013", "--from", "5", "--to", "12", "--smo", "2778", "--out", out},
       0,
       "Информация: За выбранный период не найдено ни одного удержания"},
      {{"--kind", "lpu", "--year", "2013", "--from", "1", "--to", "12", "--smo", "9999", "--out", out},
       1,
       "Страховая медицинская организация с кодом 9999 не найдена в справочнике СМО"},
      {{"--kind", "lpu", "--year", "2013", "--from", "3", "--to", "2", "--smo", "2778", "--out", out},
       2,
       "--from must not be a month after --to"},
      {{"--kind", "all", "--year", "2013", "--from", "1", "--to", "2", "--smo", "2778", "--out", out},
       2,
       "--kind must be lpu, persons or refusals"},
      {{"--kind", "lpu", "--year", "2013", "--from", "0", "--to", "2", "--smo", "2778", "--out", out},
       2,
       "--from must be a month"},
      {{"--kind", "lpu", "--year", "2009", "--from", "1", "--to", "2", "--smo", "2778", "--out", out},
       2,
       "--year must be a year from 2010 to 3010"},
  };
  for (const auto& run : runs) {
    const auto result = RunCli(Args(home, run.options));
    EXPECT_EQ(result.exitCode, run.exitCode) << result.output;
    EXPECT_NE(result.output.find(run.output), std::string::npos) << result.output;
    // No run here may create the output file, the exit 0 run included.
    EXPECT_FALSE(std::filesystem::exists(out));
  }
}

TEST(ReportWithholdingsCommand, AMissingTemplateAndAnUnwritableFolderLeaveNoWorkbook) {
  const test::TestProgramDir home("TFOMS");
  home.RunSql(kAnsweredCases);
  const std::string out = home.Path() + "/out.xlsx";
  // No templates yet, so the lpu kind fails with exit 1 naming t5.xltx and leaves no workbook.
  auto result = RunCli(Args(
      home, {"--kind", "lpu", "--year", "2013", "--from", "4", "--to", "4", "--smo", "2778", "--out", out}));
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.output.find("Не найден файл-шаблон t5.xltx"), std::string::npos) << result.output;
  EXPECT_FALSE(std::filesystem::exists(out));

  home.AddTemplates();
  // A plain file stands where the output's folder should be, so saving fails with exit 1 and names
  // the path.
  const std::string file = home.Path() + "/file";
  std::ofstream(file) << "a file where the reports folder should be";
  result = RunCli(Args(home, {"--kind", "persons", "--year", "2013", "--from", "4", "--to", "4", "--smo",
                              "2778", "--out", file + "/out.xlsx"}));
  EXPECT_EQ(result.exitCode, 1) << result.output;
  EXPECT_NE(result.output.find("Не удалось сохранить отчёт в файл " + file + "/out.xlsx"), std::string::npos)
      << result.output;
}

}  // namespace
}  // namespace fssreg
