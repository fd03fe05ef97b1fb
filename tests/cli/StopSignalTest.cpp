#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fixtures/ChildProcess.h"
#include "fixtures/Fss1Workspace.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kOrphans =
    "select count(*) from enter_fss e where not exists (select 1 from medp m where m.n_pp = e.id)";

// A signal of the session ends "fssreg-cli load-fss1" of a large file at the
// next person: within 5 seconds, with exit status 1 and "Прервано", and the
// register keeps whole persons only, each with their case.
class LoadFss1Stop : public ::testing::TestWithParam<int> {};

TEST_P(LoadFss1Stop, EndsWithinFiveSecondsKeepingWholePersons) {
  constexpr int kCases = 5000;
  const test::Fss1Workspace workspace(kCases);
  const std::string& reg = workspace.Home().RegisterPath();
  test::ChildProcess load((test::BinDir() / "fssreg-cli").string(), workspace.LoadArgs());

  // The load is under way once its first person is committed; this process
  // reads the register meanwhile, as the window would.
  ASSERT_TRUE(test::WaitUntil([&] { return test::CountOn(reg, "select count(*) from enter_fss") > 0; }, 60s))
      << load.Output();
  load.Signal(GetParam());
  const Clock::time_point signalled = Clock::now();
  const std::optional<int> exitCode = load.WaitFor(10s);
  const auto took = Clock::now() - signalled;

  ASSERT_TRUE(exitCode.has_value()) << "still running 10 s after the signal";
  EXPECT_LT(took, 5s);
  EXPECT_EQ(*exitCode, 1) << load.Output();
  EXPECT_EQ(load.Output(), "Ошибка: Прервано\n");

  const int64_t persons = test::CountOn(reg, "select count(*) from enter_fss");
  EXPECT_GT(persons, 0);
  EXPECT_LT(persons, kCases);
  EXPECT_EQ(test::CountOn(reg, kOrphans), 0);
  EXPECT_EQ(test::CountOn(reg, "select count(*) from medp"), persons);
}

// A command stuck where no cancellation point comes still ends within 5
// seconds. Here the engine waits for its machine-wide init lock, which another
// process holds (as an engine left spinning in its exit handlers once did).
TEST(StopSignal, ACommandStuckInTheEngineEndsWithinFiveSeconds) {
  const test::TestProgramDir home;
  const test::TempDir lockDir;  // the engine's lock folder for this command alone
  const std::string initLock = lockDir.File("fb_init");
  const int held = open(initLock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0660);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  test::ChildProcess periods((test::BinDir() / "fssreg-cli").string(), {"--home", home.Path(), "periods"},
                             {.set = {"FIREBIRD_LOCK=" + lockDir.Path().string()}});
  ASSERT_TRUE(test::WaitUntil([&] { return periods.HasOpen(initLock); }, 30s)) << periods.Output();

  periods.Signal(SIGTERM);
  const Clock::time_point signalled = Clock::now();
  const std::optional<int> exitCode = periods.WaitFor(10s);
  EXPECT_LT(Clock::now() - signalled, 5s);
  EXPECT_EQ(exitCode, 1);
  EXPECT_NE(periods.Output().find("Прервано"), std::string::npos) << periods.Output();
  close(held);
}

INSTANTIATE_TEST_SUITE_P(Signals, LoadFss1Stop, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace fssreg
