/*
 * Tests for TDM::MarkCases, which fills one upload column of medp rows for a list of case ids
 * inside a single write unit. The fixture inserts cases through the write transaction and commits
 * them. It then counts marked rows through the read transaction, so it sees only committed marks.
 * The tests check four things: a long id list is marked in full, a trigger refusal partway through
 * leaves nothing marked, an optional step runs inside the unit before the commit, and a failing
 * step takes the marks with it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/TDM.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/WriteUnit.h"
#include "fixtures/TestDataModule.h"

namespace fssreg {
namespace {

// Cases marked as sent by an export: all of them in one unit, or none.
class TDMMarkCasesTest : public ::testing::Test {
 protected:
  // Reuses one insert statement `count` times and collects each id from its `returning` clause.
  // All rows are committed together at the end, so Marked sees them through the read transaction.
  std::vector<std::int64_t> AddCases(int count) {
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
    fb::Query insert(dm.FSS_t_write,
                     "insert into medp (n_pp, months, years) values (1, 7, 2013) returning id");
    std::vector<std::int64_t> ids;
    for (int i = 0; i < count; ++i) {
      insert.Execute();
      ids.push_back(insert.FieldByName("ID").AsInt());
    }
    unit.Commit();
    return ids;
  }
  // The column name is pasted into the SQL, so only known column names may be passed. Counting
  // through FSS_t_read means uncommitted marks are not counted.
  int Marked(const char* column) {
    fb::Query q(dm.FSS_t_read, std::string("select count(*) from medp where ") + column + " is not null");
    q.Open();
    return static_cast<int>(q.FieldAt(0).AsInt());
  }

  // dm is bound to module.dm, so module must stay declared before dm.
  test::TestDataModule module;
  TDM& dm = module.dm;
};

// Only 2400 of the 2500 ids are passed. A count of exactly 2400 also shows that the other 100 rows
// and the other column stay untouched.
TEST_F(TDMMarkCasesTest, MarksEveryCaseInPiecesWithinOneUnit) {
  const auto ids = AddCases(2500);
  dm.MarkCases("smo_upload", {ids.begin(), ids.begin() + 2400});
  EXPECT_EQ(Marked("smo_upload"), 2400);
  EXPECT_EQ(Marked("fss_upload"), 0);
  // After MarkCases returns, no write transaction is left open.
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

// The trigger refuses only the row of ids[1200], which comes after 1200 earlier ids in the list. A
// count of 0 therefore shows that updates already made in the same unit were undone.
TEST_F(TDMMarkCasesTest, ARefusalMarksNothing) {
  const auto ids = AddCases(1500);
  // Statements end with '@', and the script commits, so the trigger is in place before MarkCases
  // runs.
  fb::ScriptRunner(dm.FSS_t_write)
      .Run(
          "create exception mark_refused 'marking refused'@"
          "create trigger medp_refuse for medp active before update as\n"
          "begin\n"
          "  if (new.id = " +
          std::to_string(ids[1200]) +
          " and new.fss_upload is not null) then exception mark_refused;\n"
          "end@"
          "commit@");
  EXPECT_THROW(dm.MarkCases("fss_upload", ids), fb::DbError);
  EXPECT_EQ(Marked("fss_upload"), 0);
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

// An export names its file inside the unit: the step sees the marks of its own
// unit, and when it fails the marks go with it.
TEST_F(TDMMarkCasesTest, TheStepBeforeCommitRunsInsideTheUnitAndItsFailureMarksNothing) {
  const auto ids = AddCases(3);
  int markedInside = -1;
  // The step queries through FSS_t_write, the unit's own transaction. There it sees all 3 marks
  // before they are committed.
  dm.MarkCases("smo_upload", ids, [&] {
    fb::Query q(dm.FSS_t_write, "select count(*) from medp where smo_upload is not null");
    q.Open();
    markedInside = static_cast<int>(q.FieldAt(0).AsInt());
  });
  EXPECT_EQ(markedInside, 3);
  EXPECT_EQ(Marked("smo_upload"), 3);

  // The step's own exception type reaches the caller unchanged.
  EXPECT_THROW(dm.MarkCases("fss_upload", ids, [] { throw std::runtime_error("rename failed"); }),
               std::runtime_error);
  EXPECT_EQ(Marked("fss_upload"), 0);
  EXPECT_FALSE(dm.FSS_t_write.IsActive());

  bool ran = false;
  // Even an empty id list still runs the step.
  dm.MarkCases("oms_upload", {}, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace fssreg
