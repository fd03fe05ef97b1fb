/*
 * Tests of the connection layer. Failures to attach must throw DbError with the server's text and
 * a nonzero code, and must leave the connection closed. File names are UTF-8, and connection
 * parameters are looked up by name. The TwoConnections fixture attaches two connections to one
 * test register and gives it table k with a single committed row (1, 0). Its Committed helper
 * reads that row through the second connection, so a test can see what the first one's
 * transactions left behind after commits, rollbacks and a close.
 */
#include "fb/Connection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"

namespace fssreg::fb {
namespace {

TEST(Connection, MissingDatabaseGivesTheServersText) {
  test::TempDir dir;
  Connection db;
  db.SetDatabaseName(dir.File("missing.fdb"));
  try {
    db.Open();
    // Reached only if Open returns instead of throwing.
    FAIL() << "opened a missing database";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("missing.fdb"), std::string::npos) << e.what();
    EXPECT_NE(e.Code(), 0);
  }
  // A failed Open leaves no attachment behind.
  EXPECT_FALSE(db.IsOpen());
}

// A name that leads round a circle of symbolic links would crash the engine:
// it is refused as an I/O error naming the file, and nothing is made.
TEST(Connection, ANameLeadingRoundACircleOfLinksIsRefused) {
  test::TempDir dir;
  std::filesystem::create_symlink("b.fdb", dir.File("a.fdb"));
  std::filesystem::create_symlink("a.fdb", dir.File("b.fdb"));
  // Both ways into the file are tried, since creating and opening are separate calls.
  for (const bool create : {false, true}) {
    SCOPED_TRACE(create);
    Connection db;
    db.SetDatabaseName(dir.File("a.fdb"));
    try {
      create ? db.CreateDatabase() : db.Open();
      FAIL() << "opened a circle of links";
    } catch (const DbError& e) {
      // rfind at position 0 is a prefix test: the message must begin with the I/O error text
      // followed by the full path of a.fdb.
      EXPECT_EQ(std::string(e.what()).rfind(
                    "I/O error during \"open\" operation for file \"" + dir.File("a.fdb"), 0),
                0u)
          << e.what();
      EXPECT_NE(e.Code(), 0);
    }
    EXPECT_FALSE(db.IsOpen());
  }
}

// The database is created under a Cyrillic name, closed, found on disk under that same name, and
// then opened again by it.
TEST(Connection, FileNamesAreUtf8) {
  test::TempDir dir;
  Connection db;
  db.SetDatabaseName(dir.File("реестр.fdb"));
  db.CreateDatabase();
  db.Close();
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "реестр.fdb"));
  db.Open();
  EXPECT_TRUE(db.IsOpen());
  db.Close();
}

// The defaults are SYSDBA and WIN1251. Names match regardless of case: the password is set as
// "password" and read as "Password". An empty value is accepted.
TEST(Connection, ParametersAreCheckedByName) {
  Connection db;
  EXPECT_EQ(db.Param("USER_NAME"), "SYSDBA");
  EXPECT_EQ(db.Param("lc_ctype"), "WIN1251");
  db.SetParam("password", "secret");
  db.SetParam("SQL_ROLE_NAME", "");
  EXPECT_EQ(db.Param("Password"), "secret");
  EXPECT_THROW(db.SetParam("no_such", "x"), DbError);
  EXPECT_THROW(db.SetParam("lc_ctype", "UTF8"), DbError);  // the layer converts for WIN1251 only
}

class TwoConnections : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both connections attach before the table is made, so b reads the same file that a writes.
    for (Connection* c : {&a, &b}) {
      c->SetDatabaseName(reg.Path());
      c->Open();
    }
    // The script commits its own work through commit@. The transaction object is only a carrier
    // and ends with SetUp.
    Transaction t(a, TransactionKind::Write);
    ScriptRunner(t).Run(
        "create table k (id integer, v integer)@ commit@ insert into k values (1, 0)@ commit@");
  }
  // Each call starts a new read transaction on b, so it sees only what a has committed.
  int Committed() {
    Transaction read(b, TransactionKind::Read);
    Query q(read, "select v from k where id=1");
    q.Open();
    return static_cast<int>(q.FieldAt(0).AsInt());
  }

  test::TestRegister reg;
  Connection a, b;
};

TEST_F(TwoConnections, WriteTransactionFailsAtOnceOnALockConflict) {
  Transaction ta(a, TransactionKind::Write), tb(b, TransactionKind::Write);
  Query ua(ta, "update k set v=1 where id=1"), ub(tb, "update k set v=2 where id=1");
  ua.Execute();
  try {
    ub.Execute();  // nowait: no waiting for the other copy of the program
    FAIL() << "no lock conflict";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("update conflicts with concurrent update"), std::string::npos)
        << e.what();
    EXPECT_TRUE(e.IsLockConflict());
    EXPECT_FALSE(e.IsConnectionLost());
  }
}

// The first block ends with an uncommitted transaction going out of scope. Afterwards Close ends a
// live transaction. In both cases the row keeps 0, and the same Transaction object can still
// commit after the reopen.
TEST_F(TwoConnections, ClosingRollsBackAndDestroyingATransactionRollsBack) {
  {
    Transaction ta(a, TransactionKind::Write);
    Query(ta, "update k set v=5 where id=1").Execute();
  }
  EXPECT_EQ(Committed(), 0);
  Transaction ta(a, TransactionKind::Write);
  Query(ta, "update k set v=6 where id=1").Execute();
  a.Close();
  EXPECT_FALSE(ta.IsActive());
  EXPECT_EQ(Committed(), 0);
  a.Open();  // statements prepared before are prepared again on the new attachment
  Query q(ta, "update k set v=7 where id=1");
  q.Execute();
  ta.Commit();
  EXPECT_EQ(Committed(), 7);
}

// Commit and Rollback need a started transaction, and Start may not be called twice.
TEST_F(TwoConnections, TransactionStateErrors) {
  Transaction t(a, TransactionKind::Read);
  EXPECT_THROW(t.Commit(), DbError);
  EXPECT_THROW(t.Rollback(), DbError);
  t.Start();
  EXPECT_THROW(t.Start(), DbError);
  EXPECT_THROW(Query(t, "update k set v=1").Execute(), DbError);  // a read transaction cannot write
}

}  // namespace
}  // namespace fssreg::fb
