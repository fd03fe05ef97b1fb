/*
 * Tests the period tree and the lists that follow it after StartUp. SelectPeriod and SelectTreeRow
 * choose a year or a month. That choice refilters Enter_fss or Enter_smo, whose detail lists MedP
 * and Medp2 follow the current person. The print menu is enabled only when the run mode's own
 * person list has rows, and each change is reported to a listener. Other tests cover the immediate
 * commit on Medp2, the insurer record without inserts, index statistics that change the server's
 * plan, and fetching the first person before the rest.
 */
#include "core/TDM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/StartUp.h"
#include "fixtures/PeriodRows.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::ScriptedUi;
using test::TestProgramDir;

// A closed query gives an empty vector, so a closed detail list compares equal to Ids{}.
std::vector<int64_t> Column(fb::Query& q, const char* field) {
  std::vector<int64_t> values;
  if (!q.IsOpen()) return values;
  const int f = q.FieldIndex(field);
  for (int i = 0; i < q.RecordCount(); ++i) values.push_back(q.Cell(i, f).AsInt());
  return values;
}

using Ids = std::vector<int64_t>;

class TDMTest : public ::testing::Test {
 protected:
  void StartWith(const std::string& runMode, const std::string& rows) {
    home_ = std::make_unique<TestProgramDir>(runMode);
    home_->RunSql(rows);
    ASSERT_TRUE(StartUp(dm_, home_->Path(), ui_));
    // The listener is set after StartUp, so printMenu_ holds only the changes caused by the test's
    // own steps.
    dm_.SetPrintMenuListener([this](bool enabled) { printMenu_.push_back(enabled); });
  }

  std::unique_ptr<TestProgramDir> home_;
  TDM dm_;
  ScriptedUi ui_;
  std::vector<bool> printMenu_;
};

TEST_F(TDMTest, TreeHoldsYearNodesBeforeTheirMonths) {
  StartWith("TFOMS", test::kTfomsPeriodRows);
  // 26 rows are 2 years × (1 year node + 12 months). Row 0 is 2014 and row 13 is 2013, so years
  // come newest first and each is followed by its months.
  ASSERT_EQ(dm_.Tree.RecordCount(), 26);
  EXPECT_EQ(dm_.Tree.Cell(0, dm_.Tree.FieldIndex("NAIM")).AsText(), "2014 год");
  EXPECT_EQ(dm_.Tree.Cell(1, dm_.Tree.FieldIndex("NAIM")).AsText(), "январь");
  EXPECT_EQ(dm_.Tree.Cell(13, dm_.Tree.FieldIndex("NAIM")).AsText(), "2013 год");
  // opening the tree ran the period filter on its first row
  EXPECT_EQ(Column(dm_.Enter_fss, "ID"), Ids{});
  // A year not in the tree, month 13 and row 26 (past 0..25) are each refused with false.
  EXPECT_FALSE(dm_.SelectPeriod(2015, std::nullopt));
  EXPECT_FALSE(dm_.SelectPeriod(2013, 13));
  EXPECT_FALSE(dm_.SelectTreeRow(26));
}

TEST_F(TDMTest, TfomsListFollowsTheLoadPeriodAndShowsEveryCase) {
  StartWith("TFOMS", test::kTfomsPeriodRows);
  ASSERT_TRUE(dm_.SelectPeriod(2013, std::nullopt));
  EXPECT_EQ(Column(dm_.Enter_fss, "ID"), (Ids{1, 2}));  // Сидоров has no case
  // The cases are not limited to the period: person 1 also shows a case from 2014.
  EXPECT_EQ(Column(dm_.MedP, "ID"), (Ids{10, 11}));     // the 2014 case too
  dm_.Enter_fss.Next();
  EXPECT_EQ(Column(dm_.MedP, "ID"), (Ids{12}));
  EXPECT_TRUE(dm_.PrintMenuEnabled());

  ASSERT_TRUE(dm_.SelectPeriod(2013, 2));
  EXPECT_EQ(Column(dm_.Enter_fss, "ID"), (Ids{2}));

  // An empty month closes the detail list and disables the print menu. The listener's last value
  // is false.
  ASSERT_TRUE(dm_.SelectPeriod(2013, 3));
  EXPECT_TRUE(dm_.Enter_fss.IsEmpty());
  EXPECT_FALSE(dm_.MedP.IsOpen());
  EXPECT_FALSE(dm_.PrintMenuEnabled());
  EXPECT_FALSE(printMenu_.back());
}

TEST_F(TDMTest, SmoListFollowsTheCasePeriod) {
  StartWith("SMO_1234", test::kSmoPeriodRows);
  ASSERT_TRUE(dm_.SelectPeriod(2013, std::nullopt));
  EXPECT_EQ(Column(dm_.Enter_smo, "N_PP"), (Ids{1}));
  EXPECT_EQ(Column(dm_.Medp2, "ID"), (Ids{20, 21}));
  EXPECT_TRUE(dm_.PrintMenuEnabled());

  // In SMO mode the cases are filtered by month. In March only case 21 is left.
  ASSERT_TRUE(dm_.SelectPeriod(2013, 3));
  EXPECT_EQ(Column(dm_.Medp2, "ID"), (Ids{21}));

  ASSERT_TRUE(dm_.SelectPeriod(2013, 2));
  EXPECT_TRUE(dm_.Enter_smo.IsEmpty());
  EXPECT_FALSE(dm_.Medp2.IsOpen());
  EXPECT_FALSE(dm_.PrintMenuEnabled());
}

// In TFOMS mode, only Enter_fss decides the menu, even though Enter_smo has rows.
TEST_F(TDMTest, PrintMenuFollowsOnlyTheListOfTheRunMode) {
  // TFOMS mode over SMO rows: the SMO list is filled, the TFOMS list empty
  StartWith("TFOMS", test::kSmoPeriodRows);
  ASSERT_TRUE(dm_.SelectPeriod(2014, std::nullopt));
  EXPECT_FALSE(dm_.Enter_smo.IsEmpty());
  EXPECT_FALSE(dm_.PrintMenuEnabled());
}

TEST_F(TDMTest, PrintMenuStaysEnabledInTfomsModeAfterAPeriodChange) {
  // Both lists filled: the TFOMS list decides although the SMO list is opened after it.
  StartWith("TFOMS", test::kTfomsPeriodRows);
  // Rows added after StartUp show up because SelectPeriod reopens the lists.
  home_->RunSql("insert into enter_smo (n_pp, fam, years) values (1, 'Иванов', 2013)@");
  ASSERT_TRUE(dm_.SelectPeriod(2013, 1));
  EXPECT_FALSE(dm_.Enter_smo.IsEmpty());
  EXPECT_TRUE(dm_.PrintMenuEnabled());
  EXPECT_TRUE(printMenu_.back());
}

// Post alone ends the write transaction. TreeAfterScroll then reads the row again from the
// database, showing that the values were stored.
TEST_F(TDMTest, Medp2PostIsCommittedAtOnce) {
  StartWith("SMO_1234", test::kSmoPeriodRows);
  ASSERT_TRUE(dm_.SelectPeriod(2013, 3));
  dm_.Medp2.SetField("SUM_S", Value(*Decimal::Parse("123.45")));
  dm_.Medp2.SetField("N_ST", "СЧ-1");
  dm_.Medp2.Post();
  EXPECT_FALSE(dm_.FSS_t_write.IsActive());
  dm_.TreeAfterScroll();
  EXPECT_EQ(dm_.Medp2.FieldByName("N_ST").AsText(), "СЧ-1");
  EXPECT_EQ(dm_.Medp2.FieldByName("SUM_S").AsText(), "123.45");
}

TEST_F(TDMTest, RecSMOTakesNoNewRowButKeepsEdits) {
  StartWith("SMO_1234", test::kSmoPeriodRows);
  // RecSMO refuses a new row. The test then opens the existing insurer by the code taken from the
  // run mode's tail.
  EXPECT_FALSE(dm_.RecSMONewRecord());
  dm_.RecSMO.SetParam("smo_id", SmoCodeFromTail(dm_.GetRunMode()));
  dm_.RecSMO.Open();
  ASSERT_EQ(dm_.RecSMO.RecordCount(), 1);
  dm_.RecSMO.SetField("HEAD", "Руководитель");
  dm_.RecSMO.Post();
  dm_.RecSMO.Close();
  dm_.RecSMO.Open();
  EXPECT_EQ(dm_.RecSMO.FieldByName("HEAD").AsText(), "Руководитель");
  EXPECT_EQ(dm_.RecSMO.RecordCount(), 1);
}

// Two months of 2013 with 400 persons and 3 cases each: enough rows for the server to weigh
// its indexes against reading the tables.
constexpr const char* kTree2013 = "execute procedure build_tree(2013)@";
// p runs from 0 to 799, and month = p mod 2 + 1, so each month gets 400 persons. Person p+1 gets
// cases p*3+1 to p*3+3. For example, p=0 gives person 1 in January with cases 1, 2 and 3.
constexpr const char* kTwoBusyMonths = R"(
execute block as
  declare p integer = 0;
  declare c integer;
begin
  while (p < 800) do begin
    insert into enter_fss (id, fam, im, ot, kod_t, months, years)
      values (:p + 1, 'Иванов', 'Иван', lpad(:p, 4, '0'), 2, mod(:p, 2) + 1, 2013);
    c = 0;
    while (c < 3) do begin
      insert into medp (id, n_pp, months, years) values (:p * 3 + :c + 1, :p + 1, mod(:p, 2) + 1, 2013);
      c = c + 1;
    end
    p = p + 1;
  end
end@
)";

// True when the plan reads persons through ENTER_FSS_PERIOD and cases through MEDP_N_PP, with no
// NATURAL table scan anywhere.
bool UsesIndexesOnly(const std::string& plan) {
  return plan.find("E INDEX (ENTER_FSS_PERIOD)") != std::string::npos &&
         plan.find("M INDEX (MEDP_N_PP)") != std::string::npos && plan.find("NATURAL") == std::string::npos;
}

// Only the tree exists at start-up, so the statistics describe empty tables. The busy months are
// added afterwards, and the first plan scans medp naturally. After the refresh, the same month is
// planned again and uses the indexes.
TEST_F(TDMTest, RefreshedIndexStatisticsLetThePeriodFilterUseIndexes) {
  // The register starts empty; a load then stores two busy months.
  StartWith("TFOMS", kTree2013);
  home_->RunSql(kTwoBusyMonths);
  // The indexes were built on empty tables: the server reads every case of every period.
  ASSERT_TRUE(dm_.SelectPeriod(2013, 1));
  EXPECT_NE(dm_.Enter_fss.Plan().find("M NATURAL"), std::string::npos) << dm_.Enter_fss.Plan();

  dm_.RefreshIndexStatistics();
  EXPECT_FALSE(dm_.FSS_t_write.IsActive());
  dm_.TreeAfterScroll();  // the same month again, as after a load: planned anew
  EXPECT_TRUE(UsesIndexesOnly(dm_.Enter_fss.Plan())) << dm_.Enter_fss.Plan();
  EXPECT_EQ(dm_.Enter_fss.RecordCount(), 400);
}

// The rows exist before StartUp, and the plan uses the indexes without an explicit refresh.
TEST_F(TDMTest, StartUpCountsAFilledRegisterThatNoStatisticsCoverYet) {
  StartWith("TFOMS", std::string(kTree2013) + kTwoBusyMonths);
  ASSERT_TRUE(dm_.SelectPeriod(2013, 1));
  EXPECT_TRUE(UsesIndexesOnly(dm_.Enter_fss.Plan())) << dm_.Enter_fss.Plan();
}

// Only the lists' speed depends on the statistics: a register that refuses them is used as it is.
TEST_F(TDMTest, ARegisterThatRefusesStatisticsIsUsedAsItIs) {
  // gfix makes the database read-only before start-up. Start-up shows no message, and the refresh
  // returns false without leaving a write transaction open. The list still returns all 400 persons
  // of January.
  home_ = std::make_unique<TestProgramDir>("TFOMS");
  home_->RunSql(std::string(kTree2013) + kTwoBusyMonths);
  ASSERT_EQ(std::system(("gfix -mode read_only '" + home_->RegisterPath() + "'").c_str()), 0);
  ASSERT_TRUE(StartUp(dm_, home_->Path(), ui_));
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(dm_.RefreshIndexStatistics());
  EXPECT_FALSE(dm_.FSS_t_write.IsActive());
  ASSERT_TRUE(dm_.SelectPeriod(2013, 1));
  EXPECT_EQ(dm_.Enter_fss.RecordCount(), 400);
}

TEST_F(TDMTest, PersonListShowsItsFirstRowBeforeFetchingTheRest) {
  StartWith("TFOMS", std::string(kTree2013) + kTwoBusyMonths);
  ASSERT_TRUE(dm_.SelectPeriod(2013, 1));
  // Only the first person has been fetched, yet MedP already holds that person's cases 1 to 3.
  // RecordCount still reports all 400 persons.
  EXPECT_EQ(dm_.Enter_fss.FetchedCount(), 1);
  EXPECT_TRUE(dm_.PrintMenuEnabled());
  EXPECT_EQ(Column(dm_.MedP, "ID"), (Ids{1, 2, 3}));  // the cases of the first person already
  EXPECT_EQ(dm_.Enter_fss.RecordCount(), 400);
}

}  // namespace
}  // namespace fssreg
