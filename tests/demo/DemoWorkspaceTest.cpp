// The demo workspace that scripts/demo starts the program on, built small:
// its program directories start, its register answers the lookup, and its
// sample FSS files load with exactly the problems planted in them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "core/TDM.h"
#include "dbf/DbfTable.h"
#include "fixtures/CliRun.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestPaths.h"
#include "tfoms/FssXmlMapping.h"
#include "tfoms/FssXmlReader.h"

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

// The persons planted in each sample file whom the insured-persons register does not know.
struct SampleFile {
  const char* name;
  std::vector<std::string> unknownPersons;
};
const SampleFile kSampleFiles[] = {
    {"9900_20130701.xml", {"Чайковская Ариадна Модестовна", "Шишкин Ермолай Фомич"}},
    {"9900_20130801.xml", {"Полозова Капитолина Саввична", "Кустодиев Прохор Елисеевич"}},
};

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

TEST_F(DemoWorkspaceTest, RegisterLookupFindsTheInsurerOfEverySamplePersonButThePlantedOnes) {
  TDM dm;
  test::ScriptedUi ui;
  ASSERT_TRUE(dm.Start(Home("tfoms"), ui));
  EXPECT_TRUE(ui.messages.empty()) << ui.MessageTexts()[0];
  dm.insuredRegister.Reopen();
  const FssXmlMapping mapping = FssXmlMapping::Load(Home("tfoms") + "/fss.xtr");
  for (const SampleFile& sample : kSampleFiles) {
    SCOPED_TRACE(sample.name);
    const FssXmlFile file = ReadFssXml(Workspace() + "/incoming/" + sample.name, mapping);
    EXPECT_EQ(file.items.size(), 50u);
    std::vector<std::string> unknown;
    std::set<std::string> tables, policyKinds;
    for (const XmlFields& item : file.items) {
      const RegisterQuery query = RegisterQuery::FromFss(item["fam"], item["im"], item["ot"], item["dr"]);
      const RegisterMatch match = dm.insuredRegister.Find(query);
      if (match.smoCode.empty()) {
        unknown.push_back(query.fam + " " + query.im + " " + query.ot);
        continue;
      }
      tables.insert(match.table);
      policyKinds.insert(match.policyKind);
    }
    // The two planted strangers, then the registered person whose birth date the file leaves out.
    ASSERT_EQ(unknown.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(unknown.begin(), unknown.begin() + 2), sample.unknownPersons);
    EXPECT_EQ(tables, (std::set<std::string>{"polis.dbf", "archive.dbf"}));
    EXPECT_GE(policyKinds.size(), 3u);
  }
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
