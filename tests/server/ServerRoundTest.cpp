#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/CliRun.h"
#include "fixtures/FirebirdServer.h"
#include "fixtures/Fss1Workspace.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TreatmentYear.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::CliResult;

constexpr int kPersons = 3;

// The file in `dir` whose name begins with `prefix`; empty when there is none.
std::string FileStartingWith(const fs::path& dir, const std::string& prefix) {
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path().string();
  return {};
}

// The command-line workflows of both copies, with every register and treatment
// database on a Firebird server: the fund loads FSS file #1, searches the
// treatment databases, sends the upload file, takes FSS's answer in and writes
// both files for the insurer; the insurer's copy, on a register made on the
// server by create-register, loads them.
class ServerRound : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::FirebirdServer::Installed()) GTEST_SKIP() << test::FirebirdServer::kNotInstalled;
    server_.emplace();
  }
  CliResult Fund(std::vector<std::string> args) { return At(fund_.Home().Path(), std::move(args)); }
  CliResult Insurer(std::vector<std::string> args) { return At(insurer_.Path(), std::move(args)); }
  static CliResult At(const std::string& home, std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", home});
    return test::RunCli(args);
  }

  std::optional<test::FirebirdServer> server_;
  test::Fss1Workspace fund_{kPersons};
  test::TestProgramDir insurer_{"SMO_2778"};
  test::TreatmentYear year_{2013};
  test::TempDir out_;
};

TEST_F(ServerRound, TheFundsAndTheInsurersCommandsWorkOnRegistersOnTheServer) {
  const std::string fundRegister = server_->Serve(fund_.Home());
  const auto count = [&](const std::string& sql) { return test::CountOn(fundRegister, sql); };

  CliResult run = Fund({"load-fss1", fund_.FssFile()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(count("select count(*) from enter_fss"), kPersons);
  EXPECT_EQ(count("select count(*) from medp"), kPersons);

  // The first person's stay in the hospital database, which is on the server as well.
  test::HospitalStay stay;
  stay.family = "ИВАНОВ";
  stay.name = "ИВАН";
  stay.father = "ИВАНОВИЧ";
  stay.dr = Date::FromYmd(1950, 1, 1);
  stay.startd = Date::FromYmd(2013, 3, 5);
  stay.finish = Date::FromYmd(2013, 3, 15);
  year_.hospital.AddStay(stay);
  year_.Close();
  fund_.Home().WriteIni("[Options]\nFSSDb=" + fundRegister + "\nRunMode=TFOMS\n[2013]\nStacDB=" +
                        server_->ConnectionString(year_.hospital.Path()) +
                        "\nPolDB=" + server_->ConnectionString(year_.polyclinic.Path()) + "\n");
  run = Fund({"search-cases", "--year", "2013"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(run.output, "persons searched: 3, cases recorded: 1\n");
  const int64_t cases = count("select count(*) from medp");
  EXPECT_EQ(cases, kPersons + 1);

  run = Fund({"export-fss", "--dir", out_.Path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(count("select count(*) from medp where fss_upload is null"), 0);
  const std::string upload = FileStartingWith(out_.Path(), "RS99000");
  ASSERT_FALSE(upload.empty());
  const std::string answer = out_.File("PR99000130401.dbf");
  ASSERT_EQ(test::RunProgram("fssreg-play-fss", {upload, answer}).exitCode, 0);
  run = Fund({"load-fss2", answer});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(count("select count(*) from medp where fss_check = 1"), cases);

  run = Fund({"export-smo1", "--dir", out_.Path().string(), "--month", "3", "--year", "2013"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(count("select count(*) from enter_fss where upload = 1"), kPersons);
  run = Fund({"export-smo2", "--dir", out_.Path().string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_EQ(count("select count(*) from medp where smo_upload is not null"), cases);

  // The insurer's register is made on the server by the program itself.
  const std::string insurerRegister = server_->ConnectionString(server_->DataFile("smo.fdb"));
  run = test::RunCli({"create-register", insurerRegister});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  test::RunSqlOn(insurerRegister,
                 "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@"
                 "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '1027700000001')@");
  insurer_.WriteIni("[Options]\nFSSDb=" + insurerRegister + "\nRunMode=SMO_2778\n");
  for (const std::string prefix : {"fss_0313", "medp_2778_fss_"}) {
    const std::string file = FileStartingWith(out_.Path(), prefix);
    ASSERT_FALSE(file.empty()) << prefix;
    run = Insurer({"load-tfoms", file});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "Информация: Успешно загружено!\n");
  }
  EXPECT_EQ(test::CountOn(insurerRegister, "select count(*) from enter_smo"), kPersons);
  EXPECT_EQ(test::CountOn(insurerRegister, "select count(*) from medp"), cases);
}

}  // namespace
}  // namespace fssreg
