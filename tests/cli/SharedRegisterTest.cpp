#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/StartUp.h"
#include "core/TDM.h"
#include "fixtures/ChildProcess.h"
#include "fixtures/CliRun.h"
#include "fixtures/Fss1Workspace.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using namespace std::chrono_literals;
using test::RunCli;

// The window and the command line work on one embedded register at the same time.
TEST(SharedRegister, TheCommandLineWorksWhileThisProcessHoldsTheRegister) {
  test::TestProgramDir home;
  home.RunSql("execute procedure build_tree(2013)@");
  TDM dm;
  test::ScriptedUi ui;
  ASSERT_TRUE(StartUp(dm, home.Path(), ui)) << ui.MessageTexts().front();
  // An open write transaction as well, as a command of the window has while it runs.
  dm.FSS_t_write.Start();

  const test::CliResult periods = RunCli({"--home", home.Path(), "periods"});
  EXPECT_EQ(periods.exitCode, 0) << periods.output;
  EXPECT_EQ(periods.output.find("Ошибка"), std::string::npos) << periods.output;
}

TEST(SharedRegister, TwoCommandLinesWorkOnOneRegisterAtOnce) {
  const test::Fss1Workspace workspace(5000);
  const std::string& reg = workspace.Home().RegisterPath();
  test::ChildProcess load((test::BinDir() / "fssreg-cli").string(), workspace.LoadArgs());
  ASSERT_TRUE(test::WaitUntil([&] { return test::CountOn(reg, "select count(*) from enter_fss") > 0; }, 60s))
      << load.Output();

  const test::CliResult periods = RunCli({"--home", workspace.Home().Path(), "periods"});
  EXPECT_EQ(periods.exitCode, 0) << periods.output;
  EXPECT_FALSE(load.WaitFor(0ms).has_value()) << "the load ended before the second program ran\n"
                                              << load.Output();
  // The load is not needed to its end: it is stopped as a session would stop it.
  load.Signal(SIGTERM);
  EXPECT_EQ(load.WaitFor(10s), 1) << load.Output();
}

// A program whose engine holds the register for itself (an engine in its
// default mode, here isql-fb without the programs' engine root) is named as
// the cause, not the paths of FSS.ini.
TEST(SharedRegister, ARegisterHeldByAnotherEngineModeIsReportedAsInUse) {
  test::TestProgramDir home;
  const std::string connected = home.Path() + "/connected";
  const std::string script = home.Path() + "/hold.sql";
  std::ofstream(script) << "connect '" << home.RegisterPath() << "' user 'SYSDBA';\n"
                        << "shell touch '" << connected << "';\nshell sleep 60;\n";
  test::ChildProcess holder("isql-fb", {"-q", "-i", script}, {.unset = {"FIREBIRD"}});
  ASSERT_TRUE(test::WaitUntil([&] { return std::filesystem::exists(connected); }, 30s)) << holder.Output();

  const test::CliResult periods = RunCli({"--home", home.Path(), "periods"});
  EXPECT_EQ(periods.exitCode, 1);
  EXPECT_EQ(
      periods.output,
      "Ошибка: Ошибка подключения.База данных регистра занята другой программой. Закройте ту программу и "
      "повторите запуск\n");
}

}  // namespace
}  // namespace fssreg
