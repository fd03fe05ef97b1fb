#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "ServedFund.h"
#include "fixtures/FirebirdServer.h"

namespace fssreg {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr int kCases = 4000;
constexpr const char* kConflict =
    "Данные регистра изменяет другая копия программы. Изменения этой команды отменены, повторите её позже.";

// Two copies of the program on one register on a server. One copy's load is
// stopped inside its write unit while the other copy works: the write
// transaction does not wait, so a conflict fails at once, the losing command
// reports it and stores nothing, and the held load still ends whole.
class TwoCopies : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (test::FirebirdServer::Installed()) server_ = new test::FirebirdServer;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (!server_) GTEST_SKIP() << test::FirebirdServer::kNotInstalled;
    fund_ = std::make_unique<test::ServedFund>(*server_, kCases + 10);
  }

  // Holds a load of FSS file #2 that gives every one of the kCases cases the comment "A".
  std::unique_ptr<test::ChildProcess> HoldLoad() {
    return fund_->StartAndHoldItsUnit({"load-fss2", fund_->Answer("PR99000130801.dbf", 1, kCases, "A")});
  }
  // Runs the other copy's command while the load is held; it must end within
  // seconds, as the held load cannot go on (a command that waited would never end).
  test::CliResult Meanwhile(std::vector<std::string> args) {
    args.insert(args.begin(), {"--home", fund_->Home()});
    test::ChildProcess command((test::BinDir() / "fssreg-cli").string(), args);
    const std::optional<int> exitCode = command.WaitFor(10s);
    EXPECT_TRUE(exitCode.has_value()) << "the command waited for the other copy:\n" << command.Output();
    return {exitCode.value_or(-1), command.Output()};
  }
  // Lets the held load go on; it ends with its success message and everything stored.
  void FinishLoad(test::ChildProcess& load) {
    load.Signal(SIGCONT);
    EXPECT_EQ(load.WaitFor(120s), 0) << load.Output();
    EXPECT_EQ(load.Output(), "Информация: Успешно загружено!\n");
    EXPECT_EQ(fund_->Commented("A"), kCases);
  }
  static void ExpectConflict(const test::CliResult& result) {
    EXPECT_EQ(result.exitCode, 1) << result.output;
    EXPECT_NE(result.output.find(kConflict), std::string::npos) << result.output;
    // The engine's own text follows the system's words.
    EXPECT_NE(result.output.find("concurrent"), std::string::npos) << result.output;
  }

  static test::FirebirdServer* server_;
  std::unique_ptr<test::ServedFund> fund_;
  test::TempDir out_;
};

test::FirebirdServer* TwoCopies::server_ = nullptr;

TEST_F(TwoCopies, AnExportOfTheCasesALoadIsChangingFailsAtOnceAndWritesNothing) {
  auto load = HoldLoad();

  const test::CliResult blocked = Meanwhile({"export-smo2", "--dir", out_.Path().string()});
  ExpectConflict(blocked);
  EXPECT_TRUE(fs::is_empty(out_.Path())) << "a file of the failed export is left";
  EXPECT_EQ(fund_->Count("select count(*) from medp where smo_upload is not null"), 0);

  FinishLoad(*load);
  const test::CliResult again = fund_->Cli({"export-smo2", "--dir", out_.Path().string()});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(fund_->Count("select count(*) from medp where smo_upload is not null"), kCases + 10);
}

TEST_F(TwoCopies, ASecondLoadFailsAtOnceOnlyWhenItsFileMeetsTheHeldOne) {
  struct Case {
    const char* name;
    int first, last;  // the cases of the second file
    bool conflict;
  };
  const Case cases[] = {
      {"the same cases", 1, 10, true},
      {"other cases", kCases + 1, kCases + 10, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // a fresh register for each case
    auto load = HoldLoad();
    const std::string second = fund_->Answer("PR99000130802.dbf", c.first, c.last, "B");

    const test::CliResult result = Meanwhile({"load-fss2", second});
    if (c.conflict) {
      ExpectConflict(result);
      EXPECT_EQ(fund_->Commented("B"), 0);
    } else {
      EXPECT_EQ(result.exitCode, 0) << result.output;
      EXPECT_EQ(fund_->Commented("B"), 10);
    }

    FinishLoad(*load);
    // The refused file goes in once the other copy is done.
    EXPECT_EQ(fund_->Cli({"load-fss2", second}).exitCode, 0);
    EXPECT_EQ(fund_->Commented("B"), 10);
  }
}

TEST_F(TwoCopies, AnUpdateScriptMeetingAHeldUnitFailsAtOnceAndChangesNothing) {
  auto load = HoldLoad();
  const std::string script = out_.File("update_20990101.sql");
  std::ofstream(script) << "update medp set comments = 'SCRIPT' where id <= 10@\n"
                        << "update medp set comments = 'SCRIPT' where id > " << kCases << "@\n";

  const test::CliResult result = Meanwhile({"update-db", script});
  ExpectConflict(result);
  EXPECT_EQ(result.output.rfind("Ошибка: Программе не удалось обновить версию базы данных", 0), 0u)
      << result.output;
  FinishLoad(*load);
  EXPECT_EQ(fund_->Commented("SCRIPT"), 0);
}

}  // namespace
}  // namespace fssreg
