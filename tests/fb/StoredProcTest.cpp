/*
 * Tests StoredProc against a procedure created in SetUp. Inputs are set by name, Execute runs the
 * procedure, and outputs are then read by name, with the same object executed again after its
 * inputs change or are cleared. Unknown names and procedures raise DbError, and auto-commit ends
 * the transaction after an execution.
 */
#include "fb/StoredProc.h"

#include <gtest/gtest.h>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"

namespace fssreg::fb {
namespace {

// db is declared before write, which is constructed over it.
class StoredProcTest : public ::testing::Test {
 protected:
  // add_person sets err1 for an empty or null fam and err4 for a null dr. It inserts only when
  // neither is set, and it returns the row count on every call.
  void SetUp() override {
    db.SetDatabaseName(reg.Path());
    db.Open();
    // A procedure that reports missing values the way the register's procedures do.
    ScriptRunner(write).Run(R"(
      create table people (fam varchar(40), dr date, sum_l numeric(15,2))@
      create procedure add_person (fam varchar(40), dr date, sum_l numeric(15,2))
      returns (err varchar(1), err1 varchar(1), err4 varchar(1), new_count integer)
      as
      begin
        err = '0'; err1 = '0'; err4 = '0';
        if (fam is null or fam = '') then err1 = '1';
        if (dr is null) then err4 = '1';
        if (err1 = '1' or err4 = '1') then err = '1';
        else insert into people values (:fam, :dr, :sum_l);
        select count(*) from people into :new_count;
        suspend;
      end@
      commit@)");
  }

  test::TestRegister reg;
  Connection db;
  Transaction write{db, TransactionKind::Write};
};

TEST_F(StoredProcTest, InputsByNameOutputsByNameReExecuted) {
  StoredProc proc(write, "add_person");
  // Input names come back in upper case, in the order the procedure declares them.
  EXPECT_EQ(proc.InputNames(), (std::vector<std::string>{"FAM", "DR", "SUM_L"}));
  proc.SetParam("FAM", "Иванов");
  // SetParam takes the name in any case.
  proc.SetParam("dr", Date::FromYmd(1970, 1, 2));
  proc.SetParam("sum_l", Decimal(12345, 2));
  proc.Execute();
  EXPECT_EQ(proc.Output("err").AsText(), "0");
  EXPECT_EQ(proc.Output("NEW_COUNT").AsInt(), 1);

  // On the second run the same object is used. fam is empty and dr is null, so both errors are
  // set, nothing is inserted, and new_count stays 1.
  proc.SetParam("fam", "");
  proc.SetParam("dr", Value());
  proc.Execute();
  EXPECT_EQ(proc.Output("err").AsText(), "1");
  EXPECT_EQ(proc.Output("err1").AsText(), "1");
  EXPECT_EQ(proc.Output("err4").AsText(), "1");
  EXPECT_EQ(proc.Output("new_count").AsInt(), 1);

  proc.ClearParams();  // unset inputs go as null
  proc.Execute();
  // With every input null, err1 is set again.
  EXPECT_EQ(proc.Output("err1").AsText(), "1");
  write.Commit();

  // Only the first call inserted, so the table holds one person with the values passed then.
  Query q(write, "select fam, sum_l from people");
  q.Open();
  EXPECT_EQ(q.FieldByName("fam"), Value("Иванов"));
  EXPECT_EQ(q.FieldByName("sum_l"), Value(Decimal(12345, 2)));
}

// Setting an input the procedure lacks, or reading an output it lacks, throws, while Execute with
// no inputs set still runs. A procedure that does not exist is reported only when executed, not
// when the object is made.
TEST_F(StoredProcTest, UnknownProcedureInputOrOutputIsAnError) {
  StoredProc proc(write, "add_person");
  EXPECT_THROW(proc.SetParam("w", 1), DbError);
  proc.Execute();
  EXPECT_THROW(proc.Output("err9"), DbError);
  StoredProc missing(write, "no_such_proc");
  EXPECT_THROW(missing.Execute(), DbError);
}

TEST_F(StoredProcTest, AutoCommitCommitsEachExecution) {
  // SetUp does not create BUILD_TREE, so it must already be in the register database.
  StoredProc tree(write, "BUILD_TREE");
  tree.SetAutoCommit(true);
  tree.SetParam("N_YEAR", 2024);
  tree.Execute();
  // With auto-commit on, Execute commits write, which is then inactive.
  EXPECT_FALSE(write.IsActive());
  Transaction read(db, TransactionKind::Read);
  Query q(read, "select count(*) from tree where years=2024");
  q.Open();
  // The committed rows are visible to a new read transaction, and the test expects 13 for the
  // year.
  EXPECT_EQ(q.FieldAt(0).AsInt(), 13);
}

}  // namespace
}  // namespace fssreg::fb
