/*
 * Runs "search-cases", which looks for the register's persons in a year's hospital and polyclinic
 * databases and records the cases it finds. The fixture builds a 2013 tree with one person, one
 * stay and one polyclinic record, and writes FSS.ini with that year's section. The tests check
 * that a second search records nothing new and that bad years, a missing section or an unreachable
 * database record nothing.
 */
#include <gtest/gtest.h>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TreatmentYear.h"

namespace fssreg {
namespace {

using test::RunCli;

// A fund's program directory with one registered person and the 2013 treatment databases
// holding a stay and a record of that person.
class SearchCasesCommand : public ::testing::Test {
 protected:
  // The stay begins the day after the person's data_ns, and the polyclinic record is dated in
  // April under a different LPU ogrn than the seeded lpu.
  SearchCasesCommand() {
    home.RunSql(
        "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '1027800000011')@"
        "execute procedure build_tree(2013)@"
        "insert into enter_fss (fam, im, ot, dr, data_ns, months, years)"
        " values ('ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ', '1970-05-01', '2013-03-10', 3, 2013)@");
    test::HospitalStay stay;
    stay.family = "ИВАНОВ";
    stay.name = "ИВАН";
    stay.father = "ИВАНОВИЧ";
    stay.dr = Date::FromYmd(1970, 5, 1);
    stay.startd = Date::FromYmd(2013, 3, 11);
    stay.finish = Date::FromYmd(2013, 3, 20);
    year.hospital.AddStay(stay);
    test::PolyclinicRecord record;
    record.fam = "Иванов";
    record.im = "Иван";
    record.ot = "Иванович";
    record.dr = stay.dr;
    record.dZa = record.dPUsl = Date::FromYmd(2013, 4, 2);
    record.lpuOgrn = "1027800000022";
    year.polyclinic.AddRecord(record);
    year.Close();  // the command is another process
    // FSS.ini is written after the databases are closed, so the child process finds that year's
    // section.
    WriteIni(year.IniSection());
  }
  // Every call writes the same Options lines, register path and TFOMS mode, followed by the given
  // year sections, replacing the file.
  void WriteIni(const std::string& sections) {
    home.WriteIni("[Options]\nFSSDb=" + home.RegisterPath() + "\nRunMode=TFOMS\n" + sections);
  }
  test::CliResult Search(const std::string& year) {
    return RunCli({"--home", home.Path(), "search-cases", "--year", year});
  }

  test::TestProgramDir home;
  // Declared after home, so it is built after the program directory.
  test::TreatmentYear year{2013};
};

TEST_F(SearchCasesCommand, RecordsTheCasesOnceAndPrintsTheSummary) {
  const test::CliResult first = Search("2013");
  EXPECT_EQ(first.exitCode, 0) << first.output;
  // The stay and the polyclinic record make the two cases of the one person.
  EXPECT_EQ(first.output, "persons searched: 1, cases recorded: 2\n");

  const test::CliResult second = Search("2013");
  EXPECT_EQ(second.exitCode, 0) << second.output;
  // A second search over the same year records 0, so cases already recorded are not added again.
  EXPECT_EQ(second.output, "persons searched: 1, cases recorded: 0\n");

  // The person is listed for March 2013, the month of their enter_fss row.
  const test::CliResult list = RunCli({"--home", home.Path(), "list", "--year", "2013", "--month", "3"});
  EXPECT_NE(list.output.find("Enter_fss: 1\n"), std::string::npos) << list.output;
}

TEST_F(SearchCasesCommand, BadInputGetsItsMessageAndChangesNothing) {
  struct Case {
    std::string year;
    std::string sections;
    int exitCode;
    std::string output;  // empty: only the exit code is checked
  };
  // 2008, 3001 and "год" are rejected as usage errors with 2; a year without an ini section and a
  // StacDB path to a missing file fail with 1.
  const Case cases[] = {
      {"2008", year.IniSection(), 2, ""},
      {"3001", year.IniSection(), 2, ""},
      {"год", year.IniSection(), 2, ""},
      {"2014", year.IniSection(), 1, "Ошибка: В файле настроек отсутствует секция, отвечающая за 2014 год\n"},
      {"2013", "[2013]\nStacDB=" + year.File("missing.fdb") + "\nPolDB=" + year.polyclinic.Path() + "\n", 1,
       "Ошибка: Ошибка подключения к базе: " + year.File("missing.fdb") + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year + " " + c.sections);
    // The ini is rewritten for each case, so each run sees only its own sections.
    WriteIni(c.sections);
    const test::CliResult result = Search(c.year);
    EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
    if (!c.output.empty()) EXPECT_EQ(result.output, c.output);
  }
  const test::CliResult list = RunCli({"--home", home.Path(), "list", "--year", "2013"});
  EXPECT_NE(list.output.find("Enter_fss: 0\n"), std::string::npos) << list.output;  // no case, nobody listed
}

}  // namespace
}  // namespace fssreg
