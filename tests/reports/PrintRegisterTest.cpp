/*
 * Checks the register printout made by RunPrintRegister and the input AskPrintRegister builds from
 * the chosen period or from marked persons. The fixture runs in TFOMS mode unless a subclass
 * passes another run mode, loads the 2013 references and the templates, and commits the filled
 * rows either through ChoosePeriod, which also reopens the period tree and selects a node, or
 * through Sql. Tests cover the row order and cell types, the empty period, file naming, opening
 * the workbook, failure messages and, when LibreOffice is installed, a recomputed total.
 */
#include "reports/PrintRegister.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/MarkedPersons.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/LibreOfficeCsv.h"
#include "fixtures/RegisterFiller.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookReader.h"

namespace fssreg::reports {
namespace {

using test::ReadWithOpenpyxl;

// The template is the one built into the binary directory, so every test prints from the same
// file.
std::string BuiltTemplate() { return (test::BinDir() / "templates" / kRegisterTemplate).string(); }

// A register with the references of 2013 and the period tree, and a data module on it.
class PrintRegisterTest : public ::testing::Test {
 protected:
  // The run mode defaults to TFOMS; SmoPrintRegisterTest passes its own mode through this
  // argument.
  explicit PrintRegisterTest(const std::string& runMode = "TFOMS") : module_(runMode) {
    filler_.AddReferences(2013);
    module_.dir.AddTemplates();
  }

  // Re-reads the period tree after the fill and makes the node of the period current.
  void ChoosePeriod(int year, std::optional<int> month) {
    // The commit must come before the tree is reopened, or the reopened tree would not see the
    // filled rows; std::nullopt selects the year node instead of a month. ASSERT_TRUE ends only
    // this helper on failure, not the whole test.
    filler_.Commit();
    dm().Tree.Close();
    dm().Tree.Open();
    ASSERT_TRUE(dm().SelectPeriod(year, month));
  }

  PrintRegisterInput Input(std::vector<std::int64_t> persons, int year, std::optional<int> month) {
    PrintRegisterInput input;
    input.templatePath = BuiltTemplate();
    input.persons = std::move(persons);
    input.year = year;
    input.month = month;
    input.outPath = out_.File("register.xlsx");
    return input;
  }

  // Each statement is committed at once, so the report run that follows reads the changed rows.
  void Sql(const std::string& statement) {
    fb::Query(dm().FSS_t_write, statement).Execute();
    dm().FSS_t_write.Commit();
  }

  TDM& dm() { return module_.dm; }
  test::ScriptedUi& ui() { return module_.ui; }

  // module_ must stay declared before filler_: members are initialised in declaration order and
  // filler_ takes module_.dm.FSS_t_write.
  test::TestDataModule module_;
  test::RegisterFiller filler_{module_.dm.FSS_t_write};
  test::TempDir out_;
};

// Ivanov's three July cases print in order of treatment start rather than the order they were
// added: early (02.07) on row 5, kind6 (08.07) on row 6, the 13.07 case on row 7. Petrov's August
// case is outside July, so records is 3 and the total lands on row 8.
TEST_F(PrintRegisterTest, CasesOfThePeriodNumberedInTreatmentOrderThenTheTotal) {
  const int ivanov =
      filler_.AddTfomsPerson("Иванов ", "Иван", "Иванович", Date::FromYmd(1970, 3, 5), 2013, 7);
  const int petrov = filler_.AddTfomsPerson("Петров", "Пётр", "Петрович", Date::FromYmd(1980, 1, 2), 2013, 7);
  filler_.AddCase(ivanov, 2013, 7, 300012, false);                    // treated 13.07-20.07
  const int early = filler_.AddCase(ivanov, 2013, 7, 100001, false);  // 02.07-09.07
  const int kind6 = filler_.AddCase(ivanov, 2013, 7, 200007, false);  // 08.07-15.07
  filler_.AddCase(petrov, 2013, 8, 50000, false);                     // another month
  filler_.Commit();
  // Only the early case gets upload dates, so J5 and K5 hold dates while J6 stays empty.
  Sql("update medp set fss_upload='2013-09-01', smo_upload='2013-08-15' where id=" + std::to_string(early));
  // Kind of care 6 leaves the kind cell F6 empty.
  Sql("update medp set type_h='6' where id=" + std::to_string(kind6));
  // The template bytes are kept so the check below can show the run never writes into the
  // template.
  const std::string templateBytes = test::ReadBytes(BuiltTemplate());

  const auto result = RunPrintRegister(dm(), ui(), Input({ivanov, petrov}, 2013, 7));

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 3);
  // The result lists exactly the one saved workbook.
  EXPECT_EQ(result.files, std::vector<std::string>{out_.File("register.xlsx")});
  EXPECT_TRUE(ui().messages.empty());
  EXPECT_TRUE(ui().openedDocuments.empty());
  EXPECT_EQ(test::ReadBytes(BuiltTemplate()), templateBytes);

  // Amounts passed as 100001 and 300012 appear as 1000.01 and 3000.12 in column I.
  const auto book = ReadWithOpenpyxl(out_.File("register.xlsx"));
  const struct {
    const char* cell;
    const char* type;
    const char* value;
  } cells[] = {
      {"A5", "n", "1"},
      {"B5", "s", "Иванов Иван Иванович "},
      {"C5", "d", "1970-03-05"},
      {"D5", "d", "2013-07-01"},
      {"E5", "s", "ГБУЗ Городская больница №1 АО СК \"Здоровье\""},
      {"F5", "s", "ДСП"},
      {"G5", "s", "02.07.2013-09.07.2013"},
      {"H5", "s", "S72.0"},
      {"I5", "n", "1000.01"},
      {"J5", "d", "2013-09-01"},
      {"K5", "d", "2013-08-15"},
      {"A6", "n", "2"},
      {"F6", "n", ""},  // kind of care 6 has no code
      {"G6", "s", "08.07.2013-15.07.2013"},
      {"J6", "n", ""},
      {"A7", "n", "3"},
      {"I7", "n", "3000.12"},
      {"A8", "s", "ИТОГО:"},
      {"I8", "f", "=SUM(I5:I7)"},
      {"A9", "", ""},
  };
  // The type letters come from the reader: n number, s string, d date, f formula; A9 below the
  // total expects neither a type nor a value.
  for (const auto& c : cells) {
    EXPECT_EQ(book.At(c.cell).type, c.type) << c.cell;
    EXPECT_EQ(book.At(c.cell).value, c.value) << c.cell;
  }
  EXPECT_EQ(book.At("I5").format, "0.00");
  EXPECT_EQ(book.At("I8").format, "0.00");
  EXPECT_EQ(book.At("C5").format, "dd.mm.yyyy");
  EXPECT_NE(std::find(book.merges.begin(), book.merges.end(), "A8:H8"), book.merges.end());
  // The total label is merged over A8:H8 and only A8 and I8 need to be bold; J8 beyond the sum is
  // not.
  for (const char* bold : {"A8", "I8"}) EXPECT_TRUE(book.At(bold).bold) << bold;  // H8 lies in the merge
  EXPECT_FALSE(book.At("J8").bold);
  for (const char* lined : {"A5", "K5", "E6", "A8", "K8"}) EXPECT_EQ(book.At(lined).edges, "LRTB") << lined;
  for (const char* clear : {"A9", "K9", "L5", "L8"}) EXPECT_EQ(book.At(clear).edges, "") << clear;
}

// With no July case the total row takes the first table row, row 5, and its sum is a plain 0
// rather than a formula over its own cell.
TEST_F(PrintRegisterTest, NoCaseInThePeriodGivesAOneRowTableWithAZeroTotal) {
  const int person =
      filler_.AddTfomsPerson("Сидоров", "Сергей", "Сергеевич", Date::FromYmd(1960, 5, 6), 2013, 7);
  filler_.AddCase(person, 2013, 8, 100000, false);
  filler_.Commit();

  const auto result = RunPrintRegister(dm(), ui(), Input({person}, 2013, 7));

  EXPECT_EQ(result.outcome, Outcome::Done);
  const auto book = ReadWithOpenpyxl(out_.File("register.xlsx"));
  EXPECT_EQ(book.At("A5").value, "ИТОГО:");
  EXPECT_EQ(book.At("I5").value, "0");  // not a sum over the total cell itself
  for (const char* cell : {"A5", "I5", "J5", "K5"}) EXPECT_EQ(book.At(cell).edges, "LRTB") << cell;
  EXPECT_EQ(book.At("A6").edges, "");
}

// For the year node both 2013 cases count (July and August) while the 2014 case does not; for the
// July node only one does. ChoosePeriod commits the cases on the first pass. Ask sets open, so the
// test clears it before running to keep the UI out of it.
TEST_F(PrintRegisterTest, AYearNodePrintsTheYearAndAMonthNodeItsMonth) {
  const int person =
      filler_.AddTfomsPerson("Попов", "Андрей", "Николаевич", Date::FromYmd(1975, 4, 4), 2013, 7);
  filler_.AddCase(person, 2013, 7, 110000, false);
  filler_.AddCase(person, 2013, 8, 220000, false);
  filler_.AddCase(person, 2014, 1, 330000, false);

  const struct {
    std::optional<int> month;
    int cases;
    const char* name;
  } nodes[] = {{std::nullopt, 2, "register_2013_"}, {7, 1, "register_2013-07_"}};
  for (const auto& node : nodes) {
    ChoosePeriod(2013, node.month);
    auto input = AskPrintRegister(dm());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->persons, std::vector<std::int64_t>{person});
    EXPECT_EQ(input->year, 2013);
    EXPECT_EQ(input->month, node.month);
    EXPECT_TRUE(input->open);
    EXPECT_EQ(std::filesystem::path(input->outPath).parent_path(), module_.dir.Path() + "/reports");
    // The file name starts with the period: register_2013_ for the year and register_2013-07_ for
    // July.
    EXPECT_EQ(std::filesystem::path(input->outPath).filename().string().rfind(node.name, 0), 0u)
        << input->outPath;
    input->open = false;
    const auto result = RunPrintRegister(dm(), ui(), *input);
    EXPECT_EQ(result.records, node.cases);
    EXPECT_TRUE(std::filesystem::exists(input->outPath));
  }
}

// With nobody marked Ask gives no input at all; once persons are marked, their order is whatever
// Keys returns, and the first printed row belongs to the first key.
TEST_F(PrintRegisterTest, MarkedPersonsPrintInTheirOrderAndNobodyMarkedDoesNothing) {
  const int a = filler_.AddTfomsPerson("Андреев", "Иван", "Иванович", Date::FromYmd(1970, 1, 1), 2013, 7);
  const int b = filler_.AddTfomsPerson("Борисов", "Иван", "Иванович", Date::FromYmd(1970, 1, 1), 2013, 7);
  filler_.AddCase(a, 2013, 7, 100000, false);
  filler_.AddCase(b, 2013, 7, 100000, false);
  ChoosePeriod(2013, 7);

  MarkedPersons marked;
  EXPECT_FALSE(AskPrintRegister(dm(), marked));

  marked.Toggle(std::to_string(b));
  marked.Toggle(std::to_string(a));
  auto input = AskPrintRegister(dm(), marked);
  ASSERT_TRUE(input);
  std::vector<std::int64_t> expected;
  for (const auto& key : marked.Keys()) expected.push_back(std::stoll(key));
  EXPECT_EQ(input->persons, expected);

  input->outPath = out_.File("marked.xlsx");
  input->open = false;
  RunPrintRegister(dm(), ui(), *input);
  const auto book = ReadWithOpenpyxl(out_.File("marked.xlsx"));
  EXPECT_EQ(book.At("B5").value.rfind(expected[0] == a ? "Андреев" : "Борисов", 0), 0u);
}

// The first run opens the workbook through the UI and says nothing; when the UI can't open
// documents, the run still ends Done but returns a message naming the saved file.
TEST_F(PrintRegisterTest, TheWorkbookIsOpenedOrItsFileNamed) {
  const int person =
      filler_.AddTfomsPerson("Попов", "Андрей", "Николаевич", Date::FromYmd(1975, 4, 4), 2013, 7);
  filler_.AddCase(person, 2013, 7, 110000, false);
  filler_.Commit();
  auto input = Input({person}, 2013, 7);
  input.open = true;

  RunPrintRegister(dm(), ui(), input);
  EXPECT_EQ(ui().openedDocuments, std::vector<std::string>{input.outPath});
  EXPECT_TRUE(ui().messages.empty());

  ui().documentsOpen = false;
  const auto result = RunPrintRegister(dm(), ui(), input);
  EXPECT_EQ(result.outcome, Outcome::Done);
  ASSERT_TRUE(result.message);
  EXPECT_NE(result.message->text.find(input.outPath), std::string::npos) << result.message->text;
}

// Three failures: a template path that doesn't exist (the message names only the file name), a
// template that is not a zip (the message names the full path) and an output path under a regular
// file. Each ends Failed with an error title and leaves no output file.
TEST_F(PrintRegisterTest, BadTemplatesAndFoldersEndWithAMessageNamingTheFile) {
  const int person =
      filler_.AddTfomsPerson("Попов", "Андрей", "Николаевич", Date::FromYmd(1975, 4, 4), 2013, 7);
  filler_.AddCase(person, 2013, 7, 110000, false);
  filler_.Commit();
  test::TempDir bad;
  // The temporary stream writes its text and closes at the end of the statement, so the file is
  // complete before the run.
  std::ofstream(bad.File("t2.xltx")) << "not a zip";
  std::ofstream(bad.File("file")) << "a file where a folder should be";

  const struct {
    std::string templatePath;
    std::string outPath;
    std::string message;
  } cases[] = {
      {bad.File("missing/t2.xltx"), out_.File("a.xlsx"),
       "Не найден файл-шаблон t2.xltx. Печать в Excel не возможна"},
      {bad.File("t2.xltx"), out_.File("b.xlsx"), "Файл-шаблон " + bad.File("t2.xltx") + " повреждён"},
      {BuiltTemplate(), bad.File("file/c.xlsx"),
       "Не удалось сохранить отчёт в файл " + bad.File("file/c.xlsx")},
  };
  for (const auto& c : cases) {
    auto input = Input({person}, 2013, 7);
    input.templatePath = c.templatePath;
    input.outPath = c.outPath;
    const auto result = RunPrintRegister(dm(), ui(), input);
    EXPECT_EQ(result.outcome, Outcome::Failed) << c.message;
    ASSERT_TRUE(result.message);
    EXPECT_EQ(result.message->title, kTitleError);
    EXPECT_EQ(result.message->text.rfind(c.message, 0), 0u) << result.message->text;
    EXPECT_FALSE(std::filesystem::exists(c.outPath));
  }
  // a.xlsx and b.xlsx would have been saved into out_, so an empty out_ shows no partial file was
  // left.
  EXPECT_TRUE(std::filesystem::is_empty(out_.Path()));
}

// Four persons with three July cases each give twelve rows, CSV rows 4 to 15 counted from zero,
// and the total on row 16; column 8 is I. The printed rows must add up both to the total
// LibreOffice computes and to the sum of sum_l read from the database.
TEST_F(PrintRegisterTest, LibreOfficeComputesTheTotalThatTheRowsAddUpTo) {
  if (test::LibreOfficeProgram().empty())
    GTEST_SKIP() << "LibreOffice (libreoffice-calc-nogui) is not installed: the check with a spreadsheet "
                    "program is skipped";
  std::vector<std::int64_t> persons;
  for (int p = 0; p < 4; ++p) {
    persons.push_back(filler_.AddTfomsPerson("Лицо" + std::to_string(p), "Имя", "Отчество",
                                             Date::FromYmd(1970, 1, 1 + p), 2013, 7));
    for (int c = 0; c < 3; ++c)
      filler_.AddCase(static_cast<int>(persons.back()), 2013, 7, 12345 + p * 1001 + c * 77, false);
  }
  filler_.Commit();
  fb::Query total(dm().FSS_t_read, "select sum(sum_l) from medp where years=2013 and months=7");
  total.Open();
  const double expected = total.FieldAt(0).AsDouble();
  total.Close();

  RunPrintRegister(dm(), ui(), Input(persons, 2013, 7));
  const auto csv = test::ConvertWithLibreOffice(out_.File("register.xlsx"));
  ASSERT_TRUE(csv);
  // At least 17 rows are needed so that indices 4 to 16 exist.
  ASSERT_GE(csv->size(), 17u);
  double rows = 0;
  for (size_t r = 4; r < 16; ++r) rows += std::stod(csv->at(r).at(8));
  EXPECT_EQ(csv->at(16).at(0), "ИТОГО:");
  EXPECT_NEAR(std::stod(csv->at(16).at(8)), rows, 0.001);
  EXPECT_NEAR(rows, expected, 0.001);
}

// Runs the same fixture in SMO mode for insurer 1234.
class SmoPrintRegisterTest : public PrintRegisterTest {
 protected:
  SmoPrintRegisterTest() : PrintRegisterTest("SMO_1234") {}
};

TEST_F(SmoPrintRegisterTest, ReadsTheInsurersOwnPersons) {
  // The fund's person 7 and the insurer's person 7 are different people: the insurer prints its own.
  const int fundPerson =
      filler_.AddTfomsPerson("Фондов", "Иван", "Иванович", Date::FromYmd(1970, 1, 1), 2013, 7);
  // The SMO person gets the same id as the fund's person, so the printed name shows which table
  // the report read.
  filler_.AddSmoPerson(fundPerson, "Страховой", "Пётр", "Петрович", Date::FromYmd(1980, 2, 2), 2013, 7);
  filler_.AddCase(fundPerson, 2013, 7, 100000, false);
  ChoosePeriod(2013, 7);

  auto input = AskPrintRegister(dm());
  ASSERT_TRUE(input);
  EXPECT_EQ(input->persons, std::vector<std::int64_t>{fundPerson});
  input->outPath = out_.File("smo.xlsx");
  input->open = false;
  RunPrintRegister(dm(), ui(), *input);
  EXPECT_EQ(ReadWithOpenpyxl(out_.File("smo.xlsx")).At("B5").value, "Страховой Пётр Петрович ");
}

}  // namespace
}  // namespace fssreg::reports
