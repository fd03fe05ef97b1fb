#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <functional>

#include "ServedFund.h"
#include "fixtures/FirebirdServer.h"

namespace fssreg {
namespace {

using namespace std::chrono_literals;

constexpr const char* kConnectFailed =
    "Ошибка: Ошибка подключения.Проверьте правильность путей в файле FSS.ini\n";

// A register the program cannot reach on its server gives the start-up
// connection message and changes nothing.
TEST(ServerFailure, AServerNotRunningOrRefusingTheLoginGivesTheConnectionMessage) {
  if (!test::FirebirdServer::Installed()) GTEST_SKIP() << test::FirebirdServer::kNotInstalled;
  struct Case {
    const char* name;
    std::function<void(test::FirebirdServer&)> spoil;
  };
  const Case cases[] = {
      {"not running", [](test::FirebirdServer& server) { server.Stop(); }},
      {"login refused", [](test::FirebirdServer& server) { server.SetPassword("drugoj"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::FirebirdServer server;
    test::ServedFund fund(server, 1);
    c.spoil(server);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"periods"}, {"load-fss2", fund.Answer("PR99000130801.dbf", 1, 1, "A")}}) {
      const test::CliResult result = fund.Cli(command);
      EXPECT_EQ(result.exitCode, 1) << command[0];
      EXPECT_EQ(result.output, kConnectFailed) << command[0];
    }
  }
}

// The server stops while a load's unit is open: the load ends with a clear
// message, the server has rolled the unit back when it runs again, and the
// load then goes in whole.
TEST(ServerFailure, AServerStoppedInTheMiddleOfALoadLeavesTheRegisterWhole) {
  if (!test::FirebirdServer::Installed()) GTEST_SKIP() << test::FirebirdServer::kNotInstalled;
  constexpr int kCases = 4000;
  test::FirebirdServer server;
  test::ServedFund fund(server, kCases);
  const std::string answer = fund.Answer("PR99000130801.dbf", 1, kCases, "A");
  auto load = fund.StartAndHoldItsUnit({"load-fss2", answer});

  server.Stop();
  load->Signal(SIGCONT);
  EXPECT_EQ(load->WaitFor(60s), 1) << load->Output();
  EXPECT_EQ(
      load->Output().rfind(
          "Ошибка: Связь с сервером базы данных регистра прервана. Изменения этой команды отменены.\n", 0),
      0u)
      << load->Output();

  server.Start();
  EXPECT_EQ(fund.Commented("A"), 0);
  EXPECT_EQ(fund.Count("select count(*) from medp"), kCases);
  const test::CliResult again = fund.Cli({"load-fss2", answer});
  EXPECT_EQ(again.exitCode, 0) << again.output;
  EXPECT_EQ(fund.Commented("A"), kCases);
}

}  // namespace
}  // namespace fssreg
