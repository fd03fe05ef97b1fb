#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "fixtures/ChildProcess.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  return false;
}

// The first whole line of `output` that is a number, empty when there is none.
std::string DisplayNumber(const std::string& output) {
  std::istringstream lines(output.substr(0, output.rfind('\n') + 1));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos) return line;
  return {};
}

// The desktop program on a virtual X server of its own, as a user's session runs it.
class WindowStop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb"))
      GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps installs it): not tested";
    // -displayfd: the server picks a free display and writes its number when it is ready.
    xserver_ = std::make_unique<test::ChildProcess>(
        "Xvfb",
        std::vector<std::string>{"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x800x24"});
    // Its warnings about displays in use come on the same output: the number is a line of its own.
    ASSERT_TRUE(test::WaitUntil([&] { return !(display_ = DisplayNumber(xserver_->Output())).empty(); }, 30s))
        << xserver_->Output();
    display_ = ":" + display_;
  }

  // Starts fssreg on `home` and waits until it has connected its register.
  std::unique_ptr<test::ChildProcess> StartWindow(const test::TestProgramDir& home) {
    auto window = std::make_unique<test::ChildProcess>(
        (test::BinDir() / "fssreg").string(), std::vector<std::string>{"--home", home.Path()},
        test::ChildProcess::Environment{.set = {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb"}});
    EXPECT_TRUE(test::WaitUntil([&] { return window->HasOpen(home.RegisterPath()); }, 30s))
        << window->Output();
    return window;
  }

  // Waits for the window to end; how long it took, or a failure when it is still running after 10 s.
  static Clock::duration TimeToEnd(test::ChildProcess& window, std::optional<int>& exitCode) {
    const Clock::time_point from = Clock::now();
    exitCode = window.WaitFor(10s);
    EXPECT_TRUE(exitCode.has_value()) << "still running 10 s later\n" << window.Output();
    return Clock::now() - from;
  }

  std::unique_ptr<test::ChildProcess> xserver_;
  std::string display_;
};

// A session's stop ends the program as closing its window does, also while a
// modal message box waits for the user.
TEST_F(WindowStop, EachStopSignalEndsTheWindowWithinFiveSeconds) {
  const struct {
    const char* runMode;
    int signal;
    int exitCode;
  } cases[] = {
      {"TFOMS", SIGTERM, 0},
      {"TFOMS", SIGINT, 0},
      {"TFOMS", SIGHUP, 0},
      {"SMO_9999", SIGTERM, 1},  // the start-up's message box about an unknown insurer waits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.runMode) + " " + sigabbrev_np(c.signal));
    const test::TestProgramDir home(c.runMode);
    auto window = StartWindow(home);
    window->Signal(c.signal);
    std::optional<int> exitCode;
    EXPECT_LT(TimeToEnd(*window, exitCode), 5s);
    EXPECT_EQ(exitCode, c.exitCode) << window->Output();
  }
}

// When the X server goes away the program ends, and it leaves no engine behind
// that keeps other programs waiting: the command line answers at once.
TEST_F(WindowStop, LosingTheXServerEndsTheWindowAndFreesTheEngine) {
  const test::TestProgramDir home;
  auto window = StartWindow(home);
  xserver_->Signal(SIGKILL);
  std::optional<int> exitCode;
  EXPECT_LT(TimeToEnd(*window, exitCode), 5s);

  const test::TestProgramDir other;
  test::ChildProcess periods((test::BinDir() / "fssreg-cli").string(), {"--home", other.Path(), "periods"});
  const Clock::time_point from = Clock::now();
  EXPECT_EQ(periods.WaitFor(10s), 0) << periods.Output();
  EXPECT_LT(Clock::now() - from, 3s);
}

}  // namespace
}  // namespace fssreg
