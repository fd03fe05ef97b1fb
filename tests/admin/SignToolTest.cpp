#include "admin/SignTool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixtures/TestDataModule.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kNotStarted = "Не удалось запустить программу ЭЦП ZEP.exe: ";

// The signing program stands in as a script that writes `label`, the number of its
// arguments and the arguments into `marker`, after `delay` seconds.
void WriteSignTool(const fs::path& dir, const fs::path& marker, const std::string& label, int delay = 0) {
  std::ofstream(dir / kSignToolFile) << "#!/bin/sh\n/bin/sleep " << delay << "\necho \"" << label
                                     << " $#:$*\" >> '" << marker.string() << "'\n";
  fs::permissions(dir / kSignToolFile, fs::perms::owner_all);
}

// The marker's text once the program has written it (it runs on its own), empty after 10 seconds.
std::string AwaitMarker(const fs::path& marker) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(marker);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find('\n') != std::string::npos) return text.str();
    std::this_thread::sleep_for(50ms);
  }
  return {};
}

// The program started from a chosen current directory with a chosen PATH; both are put back.
class SignToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = fs::current_path();
    if (const char* path = std::getenv("PATH")) oldPath_ = path;
    fs::current_path(cwd_.Path());
    fs::create_directory(cwd_.Path() / "bin");
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    setenv("PATH", oldPath_.c_str(), 1);
  }
  fs::path ProgramDir() const { return data_.dir.Path(); }
  fs::path Marker() const { return markers_.Path() / "started.txt"; }

  test::TestDataModule data_;
  test::TempDir cwd_;
  test::TempDir markers_;
  test::TempDir elsewhere_;
  fs::path oldCwd_;
  std::string oldPath_;
};

TEST_F(SignToolTest, StartsTheProgramDirectoryCopyNeverOneInTheCurrentDirectory) {
  WriteSignTool(ProgramDir(), Marker(), "program");
  WriteSignTool(cwd_.Path(), Marker(), "current");
  WriteSignTool(cwd_.Path() / "bin", Marker(), "relative");
  // Entries that name the current directory: empty, ".", relative.
  setenv("PATH", ("::.:bin:" + elsewhere_.Path().string()).c_str(), 1);

  const WorkflowResult started = RunSignTool(data_.dm);
  EXPECT_EQ(started.outcome, Outcome::Done);
  EXPECT_FALSE(started.message);
  EXPECT_EQ(AwaitMarker(Marker()), "program 1:-sign\n");

  // Without the program directory's copy, the one in the current directory is still not run.
  fs::remove(ProgramDir() / kSignToolFile);
  const WorkflowResult missing = RunSignTool(data_.dm);
  EXPECT_EQ(missing.outcome, Outcome::Failed);
  EXPECT_EQ(missing.message->text, std::string(kNotStarted) +
                                       "программа не найдена ни в каталоге программы (" +
                                       ProgramDir().string() + "), ни в путях поиска PATH");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(AwaitMarker(Marker()), "program 1:-sign\n");
}

TEST_F(SignToolTest, TakesThePathCopyWhenTheProgramDirectoryHasNone) {
  WriteSignTool(elsewhere_.Path(), Marker(), "path");
  setenv("PATH", ("/no/such/dir:" + elsewhere_.Path().string()).c_str(), 1);
  EXPECT_EQ(RunSignTool(data_.dm).outcome, Outcome::Done);
  EXPECT_EQ(AwaitMarker(Marker()), "path 1:-sign\n");
}

TEST_F(SignToolTest, SaysWhyAFileFoundCannotBeStarted) {
  setenv("PATH", elsewhere_.Path().string().c_str(), 1);
  const fs::path tool = ProgramDir() / kSignToolFile;

  // A file without the right to run it is passed over; one with it that is no program is reported.
  std::ofstream(tool) << "MZ\x90 not a program for this system";
  fs::permissions(tool, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_NE(RunSignTool(data_.dm).message->text.find("не найдена"), std::string::npos);

  fs::permissions(tool, fs::perms::owner_all);
  const WorkflowResult result = RunSignTool(data_.dm);
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_EQ(result.message->text, kNotStarted + tool.string() + ": файл не является программой");

  // A directory of that name is no program either.
  fs::remove(tool);
  fs::create_directory(tool);
  EXPECT_NE(RunSignTool(data_.dm).message->text.find("не найдена"), std::string::npos);
}

TEST_F(SignToolTest, DoesNotWaitForTheProgramAndLeavesNoChildBehind) {
  WriteSignTool(ProgramDir(), Marker(), "slow", 2);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunSignTool(data_.dm).outcome, Outcome::Done);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
  // The program runs on as nobody's child of ours: nothing to wait for, no zombie.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_EQ(AwaitMarker(Marker()), "slow 1:-sign\n");
}

}  // namespace
}  // namespace fssreg
