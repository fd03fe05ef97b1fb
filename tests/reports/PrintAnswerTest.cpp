/*
 * Checks the answer workbook that RunPrintAnswer fills for an insurer: the fixture sets up an
 * SMO-mode data module, writes the insurer's full name, head and accountant into its smo row and
 * adds two persons for December 2010. Each test adds cases for those persons, commits, runs the
 * report on an input built by Input and reads the saved file back through the openpyxl reader to
 * check values, formats, merges, borders and wrapping. The heading helpers of AnswerSheet are
 * checked on their own without a database.
 */
#include "reports/PrintAnswer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/RegisterFiller.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TestPaths.h"
#include "fixtures/WorkbookReader.h"
#include "reports/AnswerSheet.h"

namespace fssreg::reports {
namespace {

using test::ReadWithOpenpyxl;

// The heading names the month before today's date, so a January date rolls back to December of the
// year before (10.01.2011 gives December 2010).
TEST(AnswerSheet, HeadsWithTheMonthBeforeToday) {
  const struct {
    Date today;
    const char* heading;
  } cases[] = {{Date::FromYmd(2011, 1, 10), "за декабрь 2010г."},
               {Date::FromYmd(2011, 3, 15), "за февраль 2011г."},
               {Date::FromYmd(2011, 12, 31), "за ноябрь 2011г."}};
  // The date is streamed as DMY so a failing case names the date that produced it.
  for (const auto& c : cases) EXPECT_EQ(AnswerSheet::MonthHeading(c.today), c.heading) << c.today.ToDmy();
  EXPECT_EQ(AnswerSheet::DateLine(Date::FromYmd(2011, 3, 5)), "Дата 05.03.2011г.");
}

// An insurer's register (SMO mode, code 1234) with its requisites and persons.
class PrintAnswerTest : public ::testing::Test {
 protected:
  // The references come first and the smo update follows, so the update has the row of insurer
  // 1234 to change; both persons are registered in December 2010, the month the cases use.
  PrintAnswerTest() {
    filler_.AddReferences(2010);
    fb::Query(module_.dm.FSS_t_write,
              "update smo set fname='Акционерное общество \"Страховая компания Здоровье\"', "
              "head='Сергеев С.С.', buh='Николаева Н.Н.' where smo_id='1234'")
        .Execute();
    filler_.AddSmoPerson(501, "Кузнецов", "Алексей", "Петрович", Date::FromYmd(1965, 2, 3), 2010, 12);
    filler_.AddSmoPerson(502, "Смирнова", "Ольга", "Ивановна", Date::FromYmd(1972, 6, 7), 2010, 12);
  }

  PrintAnswerInput Input(std::vector<std::int64_t> ids) {
    PrintAnswerInput input;
    input.templatePath = (test::BinDir() / "templates" / kAnswerTemplate).string();
    input.ids = std::move(ids);
    input.today = Date::FromYmd(2011, 1, 10);
    input.outPath = out_.File("answer.xlsx");
    return input;
  }

  test::TestDataModule module_{"SMO_1234"};
  test::RegisterFiller filler_{module_.dm.FSS_t_write};
  test::TempDir out_;
};

// Cases go to rows from 5 on in the order of ids: the first three belong to person 501 and the
// fourth to 502, so rows 5 to 8 are numbered 1 to 4 and the total follows on row 9.
TEST_F(PrintAnswerTest, FourCasesWithTotalDateAndSignatures) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 4; ++i)
    ids.push_back(filler_.AddCase(i < 3 ? 501 : 502, 2010, 12, 100000 + i * 2500, true, true));
  // This case is left out of ids, so the answer prints only the listed cases and records stays 4.
  filler_.AddCase(502, 2010, 12, 999900, true, true);  // not in the answer
  filler_.Commit();

  const auto result = RunPrintAnswer(module_.dm, module_.ui, Input(ids));

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 4);
  const auto book = ReadWithOpenpyxl(out_.File("answer.xlsx"));
  const struct {
    const char* cell;
    const char* value;
  } cells[] = {
      {"A2", "Акционерное общество \"Страховая компания Здоровье\""},
      {"A3", "за декабрь 2010г."},
      {"A5", "1"},
      {"B5", "Кузнецов А.П."},
      {"C5", "ГБУЗ Областная поликлиника"},
      {"D5", "круглосуточный стационар"},
      {"E5", "01.12.2010-08.12.2010"},
      {"F5", "№112 от 28.12.2010"},
      {"G5", "1000"},
      {"A8", "4"},
      {"B8", "Смирнова О.И."},
      {"G8", "1070"},
      {"A9", "ИТОГО:"},
      {"G9", "=SUM(G5:G8)"},
      {"B11", "Дата 10.01.2011г."},
      {"B13", "Директор по ОМС____________________Сергеев С.С."},
      {"B15", "Главный бухгалтер_____________________Николаева Н.Н."},
  };
  for (const auto& c : cells) EXPECT_EQ(book.At(c.cell).value, c.value) << c.cell;
  EXPECT_EQ(book.At("G5").format, "0.00");
  EXPECT_EQ(book.At("G9").type, "f");
  EXPECT_NE(std::find(book.merges.begin(), book.merges.end(), "A9:B9"), book.merges.end());
  EXPECT_EQ(book.At("A9").horizontal, "right");
  EXPECT_TRUE(book.At("A9").bold);
  // The edges "LRTB" mean a border on all four sides: every table cell and the total row have it,
  // cells past the table's right edge or below it have none.
  for (const char* lined : {"A5", "G5", "D7", "A9", "G9"}) EXPECT_EQ(book.At(lined).edges, "LRTB") << lined;
  for (const char* clear : {"A10", "H9", "B11"}) EXPECT_EQ(book.At(clear).edges, "") << clear;
  // The signature lines stay on one line, while cells inside the table keep wrapping.
  EXPECT_FALSE(book.At("B13").wrap);
  EXPECT_FALSE(book.At("B15").wrap);
  EXPECT_TRUE(book.At("B5").wrap);  // names in the table still wrap
}

// With 1600 ids the last case is numbered 1600 on row 4 + 1600 = 1604, and the total on row 1605
// sums G5:G1604 over every row.
TEST_F(PrintAnswerTest, AnExportOfMoreCasesThanOneStatementTakesIsPrintedWhole) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 1600; ++i) ids.push_back(filler_.AddCase(501, 2010, 12, 100000 + i, true, true));
  filler_.Commit();

  const auto result = RunPrintAnswer(module_.dm, module_.ui, Input(ids));

  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.records, 1600);
  const auto book = ReadWithOpenpyxl(out_.File("answer.xlsx"));
  EXPECT_EQ(book.At("A1604").value, "1600");
  EXPECT_EQ(book.At("G1605").value, "=SUM(G5:G1604)");
}

}  // namespace
}  // namespace fssreg::reports
