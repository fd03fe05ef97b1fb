/*
 * Runs `load-answer` on a fund directory that holds one person, one case 17 at hospital 1 and a
 * matching stay in a treatment-year hospital database whose settings are appended to the settings
 * file. `Answer` writes a pair of answer files into the incoming folder, a service file and a case
 * file, and `Load` passes only the case file. The tests check that a service whose last day
 * differs from the stay is refused with exit code 1 and a listed line, while a matching one loads.
 * They also check that anything other than exactly one file is wrong usage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/AnswerPairFiles.h"
#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TreatmentYear.h"

namespace fssreg {
namespace {

using test::RunCli;

// Shorthand for Date::FromYmd, used for every date in these tests.
Date D(int year, int month, int day) { return Date::FromYmd(year, month, day); }

// The fund's program directory with one case of Ivanov at hospital 1, its stay in the 2013
// hospital database, and an insurer's answer on it.
class LoadAnswerCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    // Statements are separated by '@'. The medp row ties case 17 to person 5 through n_pp and to
    // hospital 1 through its ogrn.
    home_.RunSql(
        "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '1027800000011')@"
        "insert into enter_fss (id, fam, im, ot, dr, months, years) values (5, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ', "
        "'1970-05-01', 3, 2013)@"
        "insert into medp (id, n_pp, l_ogrn, months, years) values (17, 5, '1027800000011', 3, 2013)@");
    test::HospitalStay stay;
    stay.family = "ИВАНОВ";
    stay.name = "ИВАН";
    stay.father = "ИВАНОВИЧ";
    stay.dr = D(1970, 5, 1);
    stay.startd = D(2013, 3, 2);
    stay.finish = D(2013, 3, 9);
    // Decimal(1234500, 4) is taken as the value 123.4500, four decimal places.
    stay.cost = Decimal(1234500, 4);
    year_.hospital.AddStay(stay);
    // The year is closed after its stay is added, and only then is its settings section appended
    // to the settings file.
    year_.Close();
    home_.WriteIni("[Options]\nFSSDb=" + home_.RegisterPath() + "\nRunMode=TFOMS\n" + year_.IniSection());
  }

  // The answer on case 17 with one service of the stay's days, the last day `finish`.
  void Answer(Date finish) {
    test::AnswerServiceRecord service;
    service.nId = 17;
    service.startd = D(2013, 3, 2);
    service.finish = finish;
    service.diag = "S72.0";
    service.cost = Decimal(10000, 2);
    service.lpuId = 1;
    // `Load` names only the case file; the service file is written next to it under the same
    // suffix.
    test::WriteAnswerServiceFile(incoming_.File("OplUsl_2778_0313.dbf"), {service});
    test::AnswerCaseRecord answer;
    answer.nId = 17;
    test::WriteAnswerCaseFile(incoming_.File("opl_2778_0313.dbf"), {answer});
  }
  test::CliResult Load() {
    return RunCli({"--home", home_.Path(), "load-answer", incoming_.File("opl_2778_0313.dbf")});
  }

  test::TestProgramDir home_;
  test::TreatmentYear year_{2013};
  test::TempDir incoming_;
};

TEST_F(LoadAnswerCommand, TakesTheAnswerAndListsWhatItRefuses) {
  Answer(D(2013, 3, 10));  // a day later than the stay: found nowhere
  test::CliResult run = Load();
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("   - запись с номером 17 не найдена в реестрах мед.помощи\n"), std::string::npos)
      << run.output;

  // Writing again replaces both files, now with the stay's own last day, so the same case is
  // found.
  Answer(D(2013, 3, 9));
  run = Load();
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Успешно загружено!"), std::string::npos) << run.output;
}

TEST_F(LoadAnswerCommand, NeedsTheAnswerFile) {
  // Both no file and two files give exit code 2.
  for (const std::vector<std::string>& files : {std::vector<std::string>{}, {"a.dbf", "b.dbf"}}) {
    std::vector<std::string> args = {"--home", home_.Path(), "load-answer"};
    args.insert(args.end(), files.begin(), files.end());
    const test::CliResult run = RunCli(args);
    EXPECT_EQ(run.exitCode, 2) << run.output;
  }
}

}  // namespace
}  // namespace fssreg
