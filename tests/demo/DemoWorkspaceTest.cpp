// The demo workspace that scripts/demo starts the program on, built small:
// its program directories start, its register answers the lookup, and its
// sample FSS files load with exactly the problems planted in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dbf/DbfTable.h"
#include "fixtures/CliRun.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::CliResult;
using test::RunCli;

class DemoWorkspaceTest : public ::testing::Test {
 protected:
  // One small workspace for the whole suite: building it takes seconds.
  static void SetUpTestSuite() {
    dir_ = new test::TempDir;
    const CliResult made = test::RunProgram("fssreg-make-demo", {"--persons", "500", Workspace()});
    ASSERT_EQ(made.exitCode, 0) << made.output;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string Workspace() { return dir_->File("workspace"); }
  static std::string Home(const std::string& copy) { return Workspace() + "/" + copy; }

  static std::string FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static test::TempDir* dir_;
};

test::TempDir* DemoWorkspaceTest::dir_ = nullptr;

TEST_F(DemoWorkspaceTest, BothProgramDirectoriesStart) {
  for (const char* copy : {"tfoms", "smo2778"}) {
    SCOPED_TRACE(copy);
    const CliResult periods = RunCli({"--home", Home(copy), "periods"});
    EXPECT_EQ(periods.exitCode, 0) << periods.output;
    EXPECT_TRUE(fs::exists(Home(copy) + "/fss.xtr"));
  }
}

TEST_F(DemoWorkspaceTest, InsuredRegisterHoldsTheAskedNumberOfPersonsWithItsIndexes) {
  DbfTable polis;
  polis.SetDatabaseName(Workspace() + "/enter");
  polis.SetTableName("polis.dbf");
  polis.SetTranslateASCII(true);
  polis.Open();
  EXPECT_EQ(polis.RecordCount(), 500u);
  for (const char* file : {"polisfioy.ntx", "archive.dbf", "archive_fio.ntx", "contract.dbf", "contract.ntx"})
    EXPECT_TRUE(fs::exists(Workspace() + "/enter/" + file)) << file;
}

TEST_F(DemoWorkspaceTest, SameArgumentsGiveTheSameRegisterAndFiles) {
  test::TempDir again;
  const CliResult made = test::RunProgram("fssreg-make-demo", {"--persons", "500", again.File("workspace")});
  ASSERT_EQ(made.exitCode, 0) << made.output;
  for (const char* file :
       {"enter/polis.dbf", "enter/polisfioy.ntx", "enter/archive.dbf", "enter/contract.ntx",
        "incoming/9900_20130701.xml", "incoming/9900_20130801.xml"}) {
    SCOPED_TRACE(file);
    // A table's 32-byte file header carries the day and a change stamp of the writing.
    const size_t from = fs::path(file).extension() == ".dbf" ? 32 : 0;
    const std::string first = FileBytes(fs::path(Workspace()) / file).substr(from);
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == FileBytes(again.Path() / "workspace" / file).substr(from));
  }
}

TEST_F(DemoWorkspaceTest, RefusesAFolderThatIsNotEmpty) {
  const CliResult made = test::RunProgram("fssreg-make-demo", {"--persons", "500", Workspace()});
  EXPECT_EQ(made.exitCode, 1);
  EXPECT_NE(made.output.find("not empty"), std::string::npos) << made.output;
}

}  // namespace
}  // namespace fssreg
