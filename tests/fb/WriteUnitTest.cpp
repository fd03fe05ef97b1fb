/*
 * Tests WriteUnit, a scoped unit of work over a write transaction. Work done while the unit lives
 * is kept only by an explicit Commit, and leaving the scope any other way rolls it back. The
 * PendingWork argument decides what happens to work already pending when the unit is made. After
 * it has ended, a unit refuses further Commit and Rollback calls, so it cannot touch work started
 * later.
 */
#include "fb/WriteUnit.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"

namespace fssreg::fb {
namespace {

// db is declared before write, which is constructed over it.
class WriteUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetDatabaseName(reg.Path());
    db.Open();
    ScriptRunner(write).Run("create table w (n integer)@ commit@");
  }
  void Insert(int n) {
    Query insert(write, "insert into w values (:n)");
    insert.SetParam("n", n);
    insert.Execute();
  }
  // What another transaction sees: committed work only.
  std::vector<int> Committed() {
    Transaction read(db, TransactionKind::Read);
    Query q(read, "select n from w order by n");
    std::vector<int> values;
    for (q.Open(); !q.Eof(); q.Next()) values.push_back(static_cast<int>(q.FieldAt(0).AsInt()));
    return values;
  }
  // Leaves an uncommitted row of another step in the transaction.
  void Pending(int n) {
    write.Start();
    Insert(n);
  }

  test::TestRegister reg;
  Connection db;
  Transaction write{db, TransactionKind::Write};
};

TEST_F(WriteUnitTest, CommittedWorkStays) {
  {
    WriteUnit unit(write, PendingWork::Commit);
    Insert(1);
    unit.Commit();
  }
  EXPECT_EQ(Committed(), std::vector<int>{1});
  // Committing through the unit ends the transaction.
  EXPECT_FALSE(write.IsActive());
}

TEST_F(WriteUnitTest, LeavingScopeWithoutCommitRollsBackOnEarlyReturnAndOnException) {
  // With give_up set, the lambda returns before Commit, so the unit's destructor rolls back.
  auto earlyReturn = [&](bool give_up) {
    WriteUnit unit(write, PendingWork::Commit);
    Insert(1);
    if (give_up) return;
    unit.Commit();
  };
  earlyReturn(true);
  EXPECT_TRUE(Committed().empty());
  EXPECT_FALSE(write.IsActive());

  // An exception unwinding through the scope rolls back the same way and ends the transaction.
  EXPECT_THROW(
      {
        WriteUnit unit(write, PendingWork::Commit);
        Insert(2);
        throw std::runtime_error("a record refused");
      },
      std::runtime_error);
  EXPECT_TRUE(Committed().empty());
  EXPECT_FALSE(write.IsActive());

  {
    WriteUnit unit(write, PendingWork::Commit);
    Insert(3);
    // An explicit Rollback ends the transaction at once, before the unit leaves scope.
    unit.Rollback();
    EXPECT_FALSE(write.IsActive());
  }
  EXPECT_TRUE(Committed().empty());
}

TEST_F(WriteUnitTest, PendingWorkIsCommittedRolledBackOrRefusedAsTheUnitSays) {
  Pending(10);
  { WriteUnit unit(write, PendingWork::Commit); }
  EXPECT_EQ(Committed(), std::vector<int>{10});

  Pending(20);
  { WriteUnit unit(write, PendingWork::RollBack); }
  EXPECT_EQ(Committed(), std::vector<int>{10});

  Pending(30);
  // Refuse makes the constructor throw DbError.
  EXPECT_THROW(WriteUnit(write, PendingWork::Refuse), DbError);
  EXPECT_TRUE(write.IsActive());  // the pending work is left as it was
  write.Commit();
  EXPECT_EQ(Committed(), (std::vector<int>{10, 30}));
}

TEST_F(WriteUnitTest, CommitsExactlyOnce) {
  WriteUnit unit(write, PendingWork::Commit);
  Insert(1);
  // After this Commit the unit is finished. The transaction started below belongs to the next
  // step, and the unit's later calls throw logic_error without touching it, so only the explicit
  // rollback drops row 2.
  unit.Commit();
  write.Start();  // the next step's work, outside the unit
  Insert(2);
  EXPECT_THROW(unit.Commit(), std::logic_error);
  EXPECT_THROW(unit.Rollback(), std::logic_error);
  EXPECT_TRUE(write.IsActive());
  write.Rollback();
  EXPECT_EQ(Committed(), std::vector<int>{1});
}

// A commit the server refuses (a deferred check fails) leaves the unit to roll back as it leaves scope.
TEST_F(WriteUnitTest, ARefusedCommitIsRolledBack) {
  // The trigger on transaction commit raises no_seven whenever w holds 7, so committing the
  // inserted 7 fails on the server.
  ScriptRunner(write).Run(
      "create exception no_seven 'seven is refused'@"
      "create trigger w_on_commit on transaction commit as\n"
      "begin\n"
      "  if (exists(select 1 from w where n = 7)) then exception no_seven;\n"
      "end@"
      "commit@");
  {
    WriteUnit unit(write, PendingWork::Commit);
    Insert(7);
    // The refused commit leaves the unit uncommitted, so its destructor rolls back, and the
    // transaction ends with nothing kept.
    EXPECT_THROW(unit.Commit(), DbError);
  }
  EXPECT_FALSE(write.IsActive());
  EXPECT_TRUE(Committed().empty());
}

}  // namespace
}  // namespace fssreg::fb
