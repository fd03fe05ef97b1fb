/*
 * Checks export-smo2, which writes one file per insurer (2778 and 2779), each named from today's
 * month and year. The fund register holds one confirmed case of 2778 and none of 2779, so the
 * first run reports counts of 1 and 0 and still creates both files. A second run without --yes
 * declines both overwrite questions, leaves the files and prints a summary with zero counts. A
 * --yes run replaces them. The refusal test expects one error per insurer for a missing folder,
 * followed by the summary and status 1, and status 2 for usage errors.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"
#include "util/Date.h"

namespace fssreg {
namespace {

using test::RunCli;

// The file of `code` as an export today names it.
std::string TodaysFile(const test::TempDir& dir, const std::string& code) {
  const Date today = Date::Today();
  char period[16];
  // %02d pads the month and the year minus 2000 gives two digits: July 2013 gives period "0713"
  // and a file named medp_2778_fss_0713.dbf.
  std::snprintf(period, sizeof period, "%02d%d", today.Month(), today.Year() - 2000);
  return dir.File("medp_" + code + "_fss_" + period + ".dbf");
}

// The fund's register with one provider, the two insurers and one confirmed case of 2778.
void FillFundRegister(const test::TestProgramDir& home) {
  // The case's l_ogrn and s_ogrn match the ogrn of provider 1 and insurer 2778, and fss_check is
  // 1, which ties the case to insurer 2778.
  home.RunSql(
      "insert into lpu (lpu_id, name, fname, ogrn) values (1, 'ГБ №2', 'Городская больница №2', "
      "'1027800061234')@"
      "insert into smo (smo_id, name, ogrn) values ('2778', 'Надежда-Мед', '1037800123455')@"
      "insert into smo (smo_id, name, ogrn) values ('2779', 'Северная защита', '1027800234566')@"
      "insert into enter_fss (id, fam, im, ot, months, years) values (101, 'ПЕТРОВ', 'ИВАН', 'ИЛЬИЧ', 7, "
      "2013)@"
      "insert into medp (id, n_pp, l_ogrn, s_ogrn, fss_check, months, years) values (501, 101, "
      "'1027800061234', '1037800123455', 1, 7, 2013)@");
}

TEST(ExportSmo2Command, WritesBothInsurersFilesAndAsksBeforeReplacingThem) {
  test::TestProgramDir home;
  FillFundRegister(home);
  test::TempDir out;
  const std::vector<std::string> command = {"--home", home.Path(), "export-smo2", "--dir",
                                            out.Path().string()};
  // "%1" holds the first insurer's count; the second insurer's count is always 0 in these runs.
  const std::string summary = "Информация: Успешно выгружено: \nИрбис: " + TodaysFile(out, "2778") +
                              " Записей: %1\nКедр:            " + TodaysFile(out, "2779") + " Записей: 0\n";
  // Replaces the single "%1" in a copy, so `summary` stays reusable for every expected text.
  auto withCount = [&summary](const char* count) {
    std::string text = summary;
    return text.replace(text.find("%1"), 2, count);
  };

  const auto first = RunCli(command);
  EXPECT_EQ(first.exitCode, 0) << first.output;
  EXPECT_EQ(first.output, withCount("1"));
  // The insurer with no cases still gets a file.
  EXPECT_TRUE(std::filesystem::exists(TodaysFile(out, "2779")));

  // Both files are there: without --yes both questions are declined and the files stay.
  const auto declined = RunCli(command);
  EXPECT_EQ(declined.exitCode, 1) << declined.output;
  const std::string question = "Внимание: Table exists.  Do you want to overwrite? [Отмена]\n";
  // One question per existing file, both declined, then the summary with 0 for each insurer; the
  // declined run still exits with 1.
  EXPECT_EQ(declined.output, question + question + withCount("0"));

  std::vector<std::string> yes = command;
  yes.insert(yes.begin(), "--yes");
  const auto replaced = RunCli(yes);
  EXPECT_EQ(replaced.exitCode, 0) << replaced.output;
  // find rather than equality lets other lines come before the summary in the --yes run.
  EXPECT_NE(replaced.output.find(withCount("0")), std::string::npos) << replaced.output;
}

TEST(ExportSmo2Command, RefusalsAndWrongUsage) {
  test::TestProgramDir home;
  test::TempDir scratch;
  const auto missing = RunCli({"--home", home.Path(), "export-smo2", "--dir", scratch.File("missing")});
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  // A position of 0 means the output begins with two identical errors, one per insurer, followed
  // by the summary heading.
  EXPECT_EQ(missing.output.find("Ошибка: Выгрузка в указанный каталог не возможна\n"
                                "Ошибка: Выгрузка в указанный каталог не возможна\n"
                                "Информация: Успешно выгружено: "),
            0u)
      << missing.output;

  // No arguments, an extra positional argument and --dir without a value are each usage errors
  // with status 2.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"--dir", scratch.Path().string(), "extra"},
        std::vector<std::string>{"--dir"}}) {
    std::vector<std::string> command = {"--home", home.Path(), "export-smo2"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto result = RunCli(command);
    EXPECT_EQ(result.exitCode, 2) << result.output;
  }
}

}  // namespace
}  // namespace fssreg
