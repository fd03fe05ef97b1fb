// The demo workspace that scripts/demo starts the program on, built small:
// its program directories start, its register answers the lookup, and its
// sample FSS files load with exactly the problems planted in them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <vector>

#include "core/TDM.h"
#include "dbf/DbfTable.h"
#include "fixtures/CliRun.h"
#include "fixtures/Fss1Workspace.h"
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
// The persons and medical organisations planted in each sample file that the
// registers do not know.
struct SampleFile {
  const char* name;
  int month;
  std::vector<std::string> unknownPersons;
  std::set<std::string> unknownOrganisations;
};
const SampleFile kSampleFiles[] = {
    {"9900_20130701.xml",
     7,
     {"Чайковская Ариадна Модестовна", "Шишкин Ермолай Фомич"},
     {"Медсанчасть завода Прогресс", "ООО Клиника Семейный доктор"}},
    {"9900_20130801.xml",
     8,
     {"Полозова Капитолина Саввична", "Кустодиев Прохор Елисеевич"},
     {"МУЗ Поликлиника ОАО Судоремонт", "Медицинский центр Гиппократ"}},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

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
    std::vector<XmlFields> cases;
    FssXmlReader(Workspace() + "/incoming/" + sample.name, mapping).ReadCases(cases, SIZE_MAX);
    EXPECT_EQ(cases.size(), 50u);
    std::vector<std::string> unknown;
    std::set<std::string> tables, policyKinds;
    for (const XmlFields& item : cases) {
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

// The demo's walk: load each sample file, see its error list, look at the
// period, write SMO file #1 of the month.
TEST_F(DemoWorkspaceTest, SampleFilesLoadWithExactlyThePlantedProblemsAndExport) {
  test::TempDir outgoing;
  for (const SampleFile& sample : kSampleFiles) {
    SCOPED_TRACE(sample.name);
    const CliResult load =
        RunCli({"--home", Home("tfoms"), "load-fss1", Workspace() + "/incoming/" + sample.name});
    EXPECT_EQ(load.exitCode, 1) << load.output;  // the error list, no success message
    std::vector<std::string> unknownPersons;
    std::set<std::string> unknownOrganisations;
    int withoutBirthDate = 0;
    for (const std::string& line : Lines(load.output)) {
      const std::string notFound = " не найден в базе застрахованных";
      if (EndsWith(line, notFound)) unknownPersons.push_back(line.substr(0, line.size() - notFound.size()));
      const std::string organisation = "   проводившая лечение: (";
      if (line.rfind(organisation, 0) == 0)
        unknownOrganisations.insert(line.substr(organisation.size(), line.size() - organisation.size() - 1));
      if (line == "  -   не заполнена дата рождения") ++withoutBirthDate;
    }
    // The two planted strangers, then the registered person whose birth date the file leaves out.
    ASSERT_EQ(unknownPersons.size(), 3u) << load.output;
    EXPECT_EQ(std::vector<std::string>(unknownPersons.begin(), unknownPersons.begin() + 2),
              sample.unknownPersons);
    EXPECT_EQ(unknownOrganisations, sample.unknownOrganisations);
    EXPECT_EQ(withoutBirthDate, 1);

    // Every other person is stored with the case, in the file's month.
    const std::string month = std::to_string(sample.month);
    const CliResult list = RunCli({"--home", Home("tfoms"), "list", "--year", "2013", "--month", month});
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("Enter_fss: 45\n"), std::string::npos) << list.output;

    const CliResult exported = RunCli({"--home", Home("tfoms"), "export-smo1", "--dir",
                                       outgoing.Path().string(), "--month", month, "--year", "2013"});
    EXPECT_EQ(exported.exitCode, 0) << exported.output;
    EXPECT_NE(exported.output.find("Успешно выгружено 45 записей"), std::string::npos) << exported.output;
  }
  // The search of 2013 finds the treatment of May's persons and of those loaded, once.
  const CliResult search = RunCli({"--home", Home("tfoms"), "search-cases", "--year", "2013"});
  EXPECT_EQ(search.exitCode, 0) << search.output;
  int persons = 0, cases = -1;
  ASSERT_EQ(std::sscanf(search.output.c_str(), "persons searched: %d, cases recorded: %d", &persons, &cases),
            2)
      << search.output;
  EXPECT_EQ(persons, 135);  // May's 45 of the demo, and 45 from each file
  EXPECT_GT(cases, 135);    // most persons have a stay and polyclinic records
  const CliResult again = RunCli({"--home", Home("tfoms"), "search-cases", "--year", "2013"});
  EXPECT_EQ(again.output, "persons searched: 135, cases recorded: 0\n");

  const CliResult periods = RunCli({"--home", Home("tfoms"), "periods"});
  EXPECT_EQ(periods.exitCode, 0) << periods.output;
  EXPECT_EQ(Lines(periods.output).size(), 13u) << periods.output;  // the year and its twelve months
  EXPECT_TRUE(fs::exists(outgoing.File("fss_0713.dbf")));
  EXPECT_TRUE(fs::exists(outgoing.File("fss_0813.dbf")));

  // The unknown organisations wait in the LPU dictionary for someone to fill in their id.
  DbfTable dictionary;
  dictionary.SetDatabaseName(Home("tfoms"));
  dictionary.SetTableName("LPU_dictionary.dbf");
  dictionary.SetTranslateASCII(false);
  dictionary.Open();
  std::set<std::string> waiting;
  for (dictionary.First(); !dictionary.Eof(); dictionary.Next())
    waiting.insert(dictionary.FieldByName("NAME").AsText());
  std::set<std::string> planted;
  for (const SampleFile& sample : kSampleFiles)
    planted.insert(sample.unknownOrganisations.begin(), sample.unknownOrganisations.end());
  EXPECT_EQ(waiting, planted);
}

// The demo's walk on: May, the month the fund worked before, confirmed by FSS, goes
// to the insurers in SMO files #1 and #2, and the insurer 2778's copy loads both.
TEST_F(DemoWorkspaceTest, TheConfirmedCasesOfMayReachTheInsurersCopy) {
  test::TempDir outgoing;
  const std::string dir = outgoing.Path().string();
  const CliResult persons =
      RunCli({"--home", Home("tfoms"), "export-smo1", "--dir", dir, "--month", "5", "--year", "2013"});
  EXPECT_EQ(persons.exitCode, 0) << persons.output;
  EXPECT_NE(persons.output.find("Успешно выгружено 45 записей"), std::string::npos) << persons.output;
  const CliResult cases = RunCli({"--home", Home("tfoms"), "export-smo2", "--dir", dir});
  ASSERT_EQ(cases.exitCode, 0) << cases.output;
  // "Ирбис: PATH Записей: N" and "Кедр: ... Записей: M": both insurers have cases of May.
  std::vector<std::string> files;
  std::vector<int> counts;
  for (const std::string& line : Lines(cases.output)) {
    const auto at = line.find(" Записей: ");
    if (at == std::string::npos) continue;
    files.push_back(line.substr(line.find(dir), at - line.find(dir)));
    counts.push_back(std::stoi(line.substr(at + std::string(" Записей: ").size())));
  }
  ASSERT_EQ(counts.size(), 2u) << cases.output;
  EXPECT_GT(counts[0], 0);
  EXPECT_GT(counts[1], 0);
  EXPECT_LT(counts[0] + counts[1], 45);  // the cases of insurer 2989 stay
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 3);

  for (const std::string& file : {outgoing.File("fss_0513.dbf"), files[0]}) {
    const CliResult load = RunCli({"--home", Home("smo2778"), "load-tfoms", file});
    EXPECT_EQ(load.exitCode, 0) << load.output;
    EXPECT_EQ(load.output, "Информация: Успешно загружено!\n");
  }
  // The cases are the insurer's in the month the fund wrote the file.
  const std::string period = fs::path(files[0]).stem().string().substr(14);
  const CliResult list = RunCli({"--home", Home("smo2778"), "list", "--year", "20" + period.substr(2),
                                 "--month", std::to_string(std::stoi(period.substr(0, 2)))});
  ASSERT_EQ(list.exitCode, 0) << list.output;
  int caseLines = 0;
  for (const std::string& line : Lines(list.output))
    if (line.rfind("    ID=", 0) == 0) {
      ++caseLines;
      EXPECT_NE(line.find("FSS_CHECK=1"), std::string::npos) << line;
      EXPECT_EQ(line.find("SUM_L= "), std::string::npos) << line;  // the fund's cost came along
    }
  EXPECT_EQ(caseLines, counts[0]) << list.output;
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

// --treatment fills the treatment databases up with the treatment of persons no FSS file names:
// the search reads past it and records the same cases as on the workspace without it.
TEST_F(DemoWorkspaceTest, TreatmentFillAddsNoCaseOfTheInjured) {
  test::TempDir dir;
  std::string searched[2];
  for (const bool filled : {false, true}) {
    SCOPED_TRACE(filled ? "filled" : "as made");
    const std::string workspace = dir.File(filled ? "filled" : "plain");
    std::vector<std::string> args{"--persons", "500", "--earlier", "35", workspace};
    if (filled) args.insert(args.begin(), {"--treatment", "5000"});
    const CliResult made = test::RunProgram("fssreg-make-demo", args);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const int64_t rows =
        test::CountOn(workspace + "/treatment/stac2013.fdb", "select count(*) from mtl") +
        test::CountOn(workspace + "/treatment/pol2013.fdb", "select count(*) from stattalon");
    if (filled)
      EXPECT_GE(rows, 5000);
    else
      EXPECT_LT(rows, 1000);
    const std::string home = workspace + "/tfoms";
    EXPECT_EQ(RunCli({"--home", home, "load-fss1", workspace + "/incoming/9900_20130701.xml"}).exitCode, 1);
    const CliResult search = RunCli({"--home", home, "search-cases", "--year", "2013"});
    ASSERT_EQ(search.exitCode, 0) << search.output;
    searched[filled] = search.output;
  }
  EXPECT_EQ(searched[1], searched[0]);
  // May's 35 but its five planted problems, and July's 45.
  EXPECT_NE(searched[0].find("persons searched: 75,"), std::string::npos) << searched[0];
}

TEST_F(DemoWorkspaceTest, RefusesAFolderThatIsNotEmpty) {
  const CliResult made = test::RunProgram("fssreg-make-demo", {"--persons", "500", Workspace()});
  EXPECT_EQ(made.exitCode, 1);
  EXPECT_NE(made.output.find("not empty"), std::string::npos) << made.output;
}

}  // namespace
}  // namespace fssreg
