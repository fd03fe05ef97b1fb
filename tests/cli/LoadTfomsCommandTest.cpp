/*
 * Runs a fund program directory and an insurer program directory side by side. The fund's
 * `export-smo1` and `export-smo2` write person and case files into a shared folder, and
 * `load-tfoms` loads them into the insurer's copy. The tests compare the insurer's `list` lines
 * with the fund's values, then load the same files again and expect every record refused with the
 * list left unchanged. A further test checks file name and presence errors and wrong usage. `Fund`
 * and `Insurer` run a command in their own directory, and `LineWith` picks the single list line
 * that holds a key.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "fixtures/CliRun.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"
#include "util/Date.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::RunCli;

// Splits on '\n'; text that ends with a newline adds no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The only line of `output` that holds `key`; fails the test when there is not exactly one.
std::string LineWith(const std::string& output, const std::string& key) {
  std::vector<std::string> found;
  for (const std::string& line : Lines(output))
    if (line.find(key) != std::string::npos) found.push_back(line);
  EXPECT_EQ(found.size(), 1u) << key << " in\n" << output;
  // When nothing matched, an empty string is returned, so the caller's check fails along with the
  // count check above.
  return found.empty() ? std::string() : found[0];
}

// The fund's copy writes SMO file #1 and #2, the insurer 2778's copy loads
// both and lists the persons and cases with the values the fund sent.
class TfomsToSmoRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cases 501 and 502 carry the insurer 2778's ogrn and are checked, 503 belongs to insurer
    // 2779, and 504 is not checked.
    fund.RunSql(
        "insert into lpu (lpu_id, name, fname, ogrn, adress_j, phone_n) values (1, 'ГБ №2', "
        "'Городская больница №2', '1027800061234', 'Учебный пер., д. 5', '(812) 511-22-41')@"
        "insert into smo (smo_id, name, ogrn) values ('2778', 'Надежда-Мед', '1037800123455')@"
        "insert into smo (smo_id, name, ogrn) values ('2779', 'Северная защита', '1027800234566')@"
        "insert into enter_fss (id, fam, im, ot, dr, d_ins, data_ns, months, years) values "
        "(101, 'ПЕТРОВ', 'ИВАН', 'ИЛЬИЧ', '1960-01-02', '2013-07-10', '2013-06-20', 7, 2013)@"
        "insert into enter_fss (id, fam, im, ot, dr, d_ins, data_ns, months, years) values "
        "(102, 'СИДОРОВА', 'АННА', 'ОЛЕГОВНА', '1971-05-06', '2013-07-11', '2013-06-21', 7, 2013)@"
        "insert into enter_fss (id, fam, im, ot, dr, d_ins, data_ns, months, years) values "
        "(103, 'КУЗНЕЦОВ', 'ОЛЕГ', 'ПЕТРОВИЧ', '1980-09-10', '2013-07-12', '2013-06-22', 7, 2013)@"
        "insert into medp (id, n_pp, s_pol, n_pol, l_ogrn, type_h, kod_d, data_nl, data_ol, sum_l, s_ogrn, "
        "fss_check, sudl, nudl, dudl, vudl, months, years) values (501, 101, '78', '7800001234567890', "
        "'1027800061234', '1', 'S72.0', '2013-07-01', '2013-07-15', 12345.50, '1037800123455', 1, '40 03', "
        "'123456', '2003-05-14', 'ОВД Кировского района', 7, 2013)@"
        "insert into medp (id, n_pp, n_pol, l_ogrn, kod_d, data_nl, sum_l, s_ogrn, fss_check, months, years) "
        "values (502, 102, '7800009876543210', '1027800061234', 'T21.3', '2013-07-03', 800, '1037800123455', "
        "1, "
        "7, 2013)@"
        "insert into medp (id, n_pp, l_ogrn, s_ogrn, fss_check, months, years) values "
        "(503, 103, '1027800061234', '1027800234566', 1, 7, 2013)@"
        "insert into medp (id, n_pp, l_ogrn, s_ogrn, fss_check, months, years) values "
        "(504, 101, '1027800061234', '1037800123455', 0, 7, 2013)@");
    // The insurer holds the same hospital ogrn under a different name, and the list shows the
    // insurer's own name.
    insurer.RunSql(
        "insert into smo (smo_id, name, ogrn) values ('2778', 'Надежда-Мед', '1037800123455')@"
        "insert into lpu (lpu_id, name, ogrn) values (1, 'ГБУЗ Городская больница №2', '1027800061234')@");
  }

  CliResult Fund(std::vector<std::string> args) { return At(fund, std::move(args)); }
  CliResult Insurer(std::vector<std::string> args) { return At(insurer, std::move(args)); }
  // Puts `--home` of the given directory in front of the command.
  static CliResult At(const test::TestProgramDir& home, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home.Path()});
    return RunCli(args);
  }
  // The case file name uses the current month padded to two digits and then the year minus 2000,
  // so month 7 of 2013 gives "0713", the same form as fss_0713.
  std::string CasesFile() const {
    const Date today = Date::Today();
    char period[16];
    std::snprintf(period, sizeof period, "%02d%d", today.Month(), today.Year() - 2000);
    return out.File(std::string("medp_2778_fss_") + period + ".dbf");
  }

  test::TestProgramDir fund{"TFOMS"};
  test::TestProgramDir insurer{"SMO_2778"};
  test::TempDir out;
};

TEST_F(TfomsToSmoRoundTrip, TheInsurersCopyListsThePersonsAndCasesAsTheFundSentThem) {
  // The person file is asked for by month and year, while the case file takes no period and is
  // named by the current month.
  const CliResult persons =
      Fund({"export-smo1", "--dir", out.Path().string(), "--month", "7", "--year", "2013"});
  ASSERT_EQ(persons.exitCode, 0) << persons.output;
  const CliResult cases = Fund({"export-smo2", "--dir", out.Path().string()});
  ASSERT_EQ(cases.exitCode, 0) << cases.output;

  // Each file is loaded by its own run, and each must report only success.
  for (const std::string& file : {out.File("fss_0713.dbf"), CasesFile()}) {
    const CliResult load = Insurer({"load-tfoms", file});
    EXPECT_EQ(load.exitCode, 0) << load.output;
    EXPECT_EQ(load.output, "Информация: Успешно загружено!\n");
  }

  // The insurer's copy lists the loaded rows under the current month and year.
  const Date today = Date::Today();
  const CliResult list =
      Insurer({"list", "--year", std::to_string(today.Year()), "--month", std::to_string(today.Month())});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  // The persons with a case of this insurer; the third person is the other insurer's.
  EXPECT_NE(list.output.find("Enter_smo: 2\n"), std::string::npos) << list.output;
  EXPECT_EQ(
      LineWith(list.output, "N_PP=101 | FAM"),
      "N_PP=101 | FAM=ПЕТРОВ | IM=ИВАН | OT=ИЛЬИЧ | DATA_NS=20.06.2013 | D_INS=10.07.2013 | DR=02.01.1960");
  EXPECT_NE(LineWith(list.output, "N_PP=102 | FAM").find("FAM=СИДОРОВА | IM=АННА | OT=ОЛЕГОВНА"),
            std::string::npos);

  // The list shows the insurer's hospital name, not the fund's.
  const std::string first = LineWith(list.output, "N_ID=501");
  for (const char* value : {"N_PP=101", "S_POL=78 |", "N_POL=7800001234567890", "L_OGRN=1027800061234",
                            "TYPE_H= |", "KOD_D=S72.0", "DATA_NL=01.07.2013", "DATA_OL=15.07.2013",
                            "SUM_L=12345.50", "SUDL=40 03 |", "NUDL=123456 |", "DUDL=14.05.2003",
                            "VUDL=ОВД Кировского района", "NAME_LPU=ГБУЗ Городская больница №2"})
    EXPECT_NE(first.find(value), std::string::npos) << value << " in " << first;
  // Values the fund left empty: empty texts, and dates as day zero.
  const std::string second = LineWith(list.output, "N_ID=502");
  for (const char* value : {"N_PP=102", "S_POL= |", "SUM_L=800.00", "DATA_OL=30.12.1899", "DUDL=30.12.1899",
                            "SUDL= |", "VUDL= |"})
    EXPECT_NE(second.find(value), std::string::npos) << value << " in " << second;
  // The other insurer's case and the unchecked case were never sent to this insurer.
  EXPECT_EQ(list.output.find("N_ID=503"), std::string::npos);
  EXPECT_EQ(list.output.find("N_ID=504"), std::string::npos);

  // The same files again: every record is refused, the lines on standard output, nothing changes.
  const CliResult again = Insurer({"load-tfoms", CasesFile()});
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_EQ(again.output,
            "Обнаружены некорректные записи:\n"
            "   - запись с номером 101/501 уже существует в базе\n"
            "   - запись с номером 102/502 уже существует в базе\n");
  const CliResult personsAgain = Insurer({"load-tfoms", out.File("fss_0713.dbf")});
  EXPECT_EQ(personsAgain.exitCode, 1);
  // The 13 lines are taken to be the header and the error lines for the refused persons.
  EXPECT_EQ(Lines(personsAgain.output).size(), 13u) << personsAgain.output;
  // find returning 0 means the output starts with the header and the first person's block.
  EXPECT_EQ(personsAgain.output.find("Обнаружены некорректные записи:\n--------- ПЕТРОВ И.И. ---------\n"
                                     "  -   уже присутствует в регистре\n"),
            0u)
      << personsAgain.output;
  const CliResult listAgain =
      Insurer({"list", "--year", std::to_string(today.Year()), "--month", std::to_string(today.Month())});
  // The repeated loads left the list exactly as it was.
  EXPECT_EQ(listAgain.output, list.output);
}

TEST_F(TfomsToSmoRoundTrip, RefusalsAndWrongUsage) {
  // The file name is checked before the file is looked for, so a name of the wrong form gives the
  // name error even though no such file exists.
  const CliResult wrongName = Insurer({"load-tfoms", out.File("answer.dbf")});
  EXPECT_EQ(wrongName.exitCode, 1);
  EXPECT_EQ(wrongName.output, "Ошибка: Имя файла " + out.File("answer.dbf") + " не соответствует формату\n");

  // The name has the right form, but nothing was exported in this test, so the file is missing.
  const CliResult missing = Insurer({"load-tfoms", out.File("fss_0713.dbf")});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.output, "Ошибка: Cannot find file " + out.File("fss_0713.dbf") + "\n");

  // No file, two files, or a period option all give exit code 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"load-tfoms"}, std::vector<std::string>{"load-tfoms", "a", "b"},
        std::vector<std::string>{"load-tfoms", "--month", "1", "fss_0113.dbf"}}) {
    const CliResult usage = Insurer(args);
    EXPECT_EQ(usage.exitCode, 2) << usage.output;
  }
}

}  // namespace
}  // namespace fssreg
