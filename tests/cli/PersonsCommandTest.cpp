/*
 * Checks that "persons" lists every person of enter_fss with their cases and the SUM_L total, and
 * that --find narrows the list by surname without regard to case.
 */
#include <gtest/gtest.h>

#include "fixtures/CliRun.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::RunCli;

TEST(PersonsCommand, PrintsEveryPersonWithTheCasesAndTheirSum) {
  test::TestProgramDir dir("TFOMS");
  dir.RunSql(
      "insert into enter_fss (id, fam, im, ot, kod_t, months, years) values (7, 'ЯКОВЛЕВ', 'ЯКОВ', "
      "'ЯКОВЛЕВИЧ', 2, 1, 2013)@"
      "insert into enter_fss (id, fam, im, ot, kod_t, months, years) values (8, 'АБРАМОВ', 'АБРАМ', "
      "'АБРАМОВИЧ', 2, 1, 2013)@"
      "insert into medp (id, n_pp, data_ol, sum_l, fss_check, months, years) values (1, 7, '2013-03-01', "
      "100.50, 1, 1, 2013)@"
      "insert into medp (id, n_pp, data_ol, sum_l, months, years) values (2, 7, '2013-01-01', 200, 1, "
      "2013)@");
  const test::CliResult all = RunCli({"--home", dir.Path(), "persons"});
  EXPECT_EQ(all.exitCode, 0);
  // The output starts with person 8 (АБРАМОВ), who has no cases and a 0.00 total, ahead of person
  // 7 (ЯКОВЛЕВ), so the order follows the surname, not the id.
  EXPECT_EQ(
      all.output.find(
          "ID=8 | FIO=АБРАМОВ А.А. | DR= | D_INS= | DATA_NS=\n    Итого SUM_L=0.00\nID=7 | FIO=ЯКОВЛЕВ Я.Я."),
      0u)
      << all.output;
  // The case dated 2013-01-01 is printed as dd.mm.yyyy, with its empty KOD_D and its sum to two
  // decimals.
  EXPECT_NE(all.output.find("DATA_OL=01.01.2013 | KOD_D= | SUM_L=200.00"), std::string::npos) << all.output;
  // Both of person 7's cases count whether or not fss_check is set: 100.50 + 200 = 300.50.
  EXPECT_NE(all.output.find("    Итого SUM_L=300.50\nЛиц: 2\n"), std::string::npos) << all.output;

  const test::CliResult found = RunCli({"--home", dir.Path(), "persons", "--find", "яковлев"});
  // rfind with position 0 checks that the output starts with person 7.
  EXPECT_EQ(found.output.rfind("ID=7 | FIO=ЯКОВЛЕВ Я.Я.", 0), 0u) << found.output;
  EXPECT_NE(found.output.find("Лиц: 1\n"), std::string::npos);
}

}  // namespace
}  // namespace fssreg
