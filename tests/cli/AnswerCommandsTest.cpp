// The insurer's commands end to end: match-services, tick-service, edit-case and export-answer
// on an insurer's register with real treatment databases, the answer pair read by dbfdump.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "fixtures/CliRun.h"
#include "fixtures/InsurerRegister.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TreatmentYear.h"
#include "smo/ExportAnswer.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

using test::CliResult;
using test::RunCli;

// Shorthand for a Date from year, month and day.
Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// An insurer's register (RunMode=SMO_2778) with one person and one 2013 treatment year. The year
// holds one hospital stay and one polyclinic record for that person. The fixture also adds one
// case with its sum, invoice number and invoice date cleared, so export-answer first refuses it.
class AnswerCommandsTest : public ::testing::Test {
 protected:
  AnswerCommandsTest() {
    reg.AddPerson(1, "ИВАНОВ", "ПЁТР", "ИВАНОВИЧ", D(1970, 3, 5));
    year.hospital.AddLpu(1, test::kCaseLpuOgrn);
    test::HospitalStay stay;
    stay.family = "ИВАНОВ", stay.name = "ПЁТР", stay.father = "ИВАНОВИЧ", stay.dr = D(1970, 3, 5);
    stay.startd = D(2013, 5, 11), stay.finish = D(2013, 5, 18);
    // At scale 4, 95000000 is 9500.0000 and 5000000 is 500.0000; matching later reports the stay
    // at COST=9000.00.
    stay.cost = Decimal(95000000, 4), stay.onechCost = Decimal(5000000, 4);  // 9500 less 500
    year.hospital.AddStay(stay);
    test::PolyclinicRecord record;
    record.fam = "Иванов", record.im = "Пётр", record.ot = "Иванович", record.dr = D(1970, 3, 5);
    // The polyclinic record's 350.25 must stay out of the answer, because only the stay gets
    // ticked.
    record.dZa = D(2013, 5, 19), record.dPUsl = D(2013, 5, 20), record.summ = 350.25;
    record.lpuOgrn = test::kCaseLpuOgrn;
    year.polyclinic.AddRecord(record);
    // The year's databases are closed before the ini section that names them is written.
    year.Close();
    // The ini points FSSDb at the module's register and adds the treatment year's section, so the
    // command line run with --home finds both.
    module.dir.WriteIni("[Options]\nFSSDb=" + module.dir.RegisterPath() + "\nRunMode=SMO_2778\n" +
                        year.IniSection());
    test::InsurerCase c;
    // With no sum, no number and no date, the case lacks fields that the export needs.
    c.sumS.reset();
    c.nSt.clear();
    c.dSt = Date();
    caseId = reg.AddCase(c);
  }

  CliResult Cli(std::vector<std::string> args) {
    // Every command runs on the fixture's home folder; the option goes before the command's own
    // arguments.
    args.insert(args.begin(), {"--home", module.dir.Path()});
    return RunCli(args);
  }
  // dbfdump prints in the DOS code page, so its text is turned into UTF-8 before comparison. A
  // pipe that fails to open yields empty text.
  std::string Dump(const std::string& name) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("dbfdump -m -r '" + out.File(name) + "'").c_str(), "r"),
                                               pclose);
    std::string dump;
    char buffer[1024];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) dump += buffer;
    return ToUtf8(dump, CodePage::Cp866);
  }
  std::string Value(const char* sql) {
    fb::Query q(module.dm.FSS_t_read, sql);
    q.Open();
    return q.IsEmpty() ? "<none>" : q.FieldAt(0).AsText();
  }

  test::TestDataModule module{"SMO_2778"};
  test::InsurerRegister reg{module.dm.FSS_t_write};
  test::TreatmentYear year{2013};
  test::TempDir out;
  std::int64_t caseId = 0;
};

TEST_F(AnswerCommandsTest, TheAnswerPairCarriesTheTickedServiceAndTheEditedCase) {
  const CliResult matched = Cli({"match-services", "--case", std::to_string(caseId)});
  ASSERT_EQ(matched.exitCode, 0) << matched.output;
  // Both treatment records are found for the case, and the stay is named КС at 9000.00.
  EXPECT_NE(matched.output.find("findedusl1: 2\n"), std::string::npos) << matched.output;
  EXPECT_NE(matched.output.find("NAIM=КС"), std::string::npos) << matched.output;
  EXPECT_NE(matched.output.find("COST=9000.00"), std::string::npos) << matched.output;

  // vidpom '1' picks the hospital stay among the found services.
  const std::string stayId = Value("select id from findeduslug where vidpom='1'");
  const CliResult ticked = Cli({"tick-service", "--service", stayId, "--on"});
  ASSERT_EQ(ticked.exitCode, 0) << ticked.output;
  EXPECT_EQ(Value("select sum(selected) from findeduslug"), "1");

  // Incomplete: the check names the case and nothing is written.
  const CliResult early = Cli({"export-answer", "--dir", out.Path().string()});
  EXPECT_EQ(early.exitCode, 1);
  EXPECT_NE(early.output.find("Заполнены не все поля необходимые для выгрузки:"), std::string::npos)
      << early.output;

  // The sum is given with a decimal comma and the date as dd.mm.yyyy; the dump shows them as
  // 9000.00 and 20130601.
  const CliResult edited = Cli({"edit-case", "--case", std::to_string(caseId), "--sum-s", "9000,00",
                                "--invoice", "77", "--invoice-date", "01.06.2013"});
  ASSERT_EQ(edited.exitCode, 0) << edited.output;
  // 31 February is no date, so the field is rejected and the command exits 1.
  const CliResult wrong =
      Cli({"edit-case", "--case", std::to_string(caseId), "--invoice-date", "31.02.2013"});
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.output.find("'31.02.2013' не является допустимым значением поля"), std::string::npos)
      << wrong.output;

  const CliResult exported = Cli({"export-answer", "--dir", out.Path().string()});
  ASSERT_EQ(exported.exitCode, 0) << exported.output;
  EXPECT_NE(exported.output.find("успешно выгружено 1 записи(ей)"), std::string::npos) << exported.output;
  // Both answer files are named by the insurer's code and today's date.
  const std::string cases = Dump(AnswerCaseFileName("2778", Date::Today()));
  EXPECT_NE(cases.find("N_ST: 77"), std::string::npos) << cases;
  EXPECT_NE(cases.find("D_ST: 20130601"), std::string::npos) << cases;
  EXPECT_NE(cases.find("SUM_S: 9000.00"), std::string::npos) << cases;
  const std::string services = Dump(AnswerServiceFileName("2778", Date::Today()));
  EXPECT_NE(services.find("COST: 9000.00"), std::string::npos) << services;
  EXPECT_NE(services.find("STARTD: 20130511"), std::string::npos) << services;
  // The polyclinic sum is absent because that service was never ticked.
  EXPECT_EQ(services.find("350.25"), std::string::npos) << services;  // not ticked
  EXPECT_EQ(services.find("Record: 1"), std::string::npos) << services;

  // Taking the answer mark off asks first; --no keeps the case sent.
  const CliResult kept = Cli({"--no", "edit-case", "--case", std::to_string(caseId), "--answer", "0"});
  EXPECT_EQ(kept.exitCode, 1);
  EXPECT_NE(Value("select oms_upload from medp"), "<none>");
  EXPECT_NE(Value("select oms_upload from medp"), "");
  const CliResult cleared = Cli({"--yes", "edit-case", "--case", std::to_string(caseId), "--answer", "0"});
  ASSERT_EQ(cleared.exitCode, 0) << cleared.output;
  // coalesce turns a null oms_upload into the text 'null', since concatenating a null would give
  // null; the expected "null0" means oms_upload is null and oms_upload2 is 0.
  EXPECT_EQ(Value("select coalesce(cast(oms_upload as varchar(10)), 'null') || oms_upload2 from medp"),
            "null0");
}

}  // namespace
}  // namespace fssreg
