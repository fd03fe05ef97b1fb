/*
 * Tests of Query, a dataset over one SQL statement. It binds named parameters, accepting text for
 * typed columns, and returns typed fields. It substitutes @@name@ slots in the SQL text and
 * filters and sorts rows on the client. It either buffers rows in batches or streams them one way.
 * Edits run through update and delete statements on a separate transaction, and scroll callbacks
 * and observers report changes. The fixture opens one connection with a read and a write
 * transaction and creates table t through the write one. Insert binds id, v and n and leaves the
 * other columns null.
 */
#include "fb/Query.h"

#include <gtest/gtest.h>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"

namespace fssreg::fb {
namespace {

// A register with one table of every type the program reads.
class QueryTest : public ::testing::Test {
 protected:
  // The commit@ in the script makes the table visible to the read transaction as well.
  void SetUp() override {
    db.SetDatabaseName(reg.Path());
    db.Open();
    ScriptRunner(write).Run(
        "create table t (id integer not null primary key, s smallint, b bigint, n numeric(15,2),"
        " d date, ts timestamp, v varchar(40), c char(5), f double precision, bl blob sub_type text)@"
        "commit@");
  }
  // The default Value is null, so Insert(id, v) leaves n null.
  void Insert(int id, const std::string& v, const Value& n = Value()) {
    Query q(write, "insert into t (id, v, n) values (:id, :v, :n)");
    q.SetParam("id", id);
    q.SetParam("v", v);
    q.SetParam("n", n);
    q.Execute();
  }

  test::TestRegister reg;
  Connection db;
  // Both transactions are declared after db, so they are constructed after it and destroyed before
  // it.
  Transaction read{db, TransactionKind::Read};
  Transaction write{db, TransactionKind::Write};
};

TEST_F(QueryTest, TypesRoundTripIncludingCyrillic) {
  Query ins(
      write,
      "insert into t (id, s, b, n, d, ts, v, c, f, bl) values (:id, :s, :b, :n, :d, :ts, :v, :c, :f, :bl)");
  ins.SetParam("id", 1);
  ins.SetParam("s", 7);
  // The value 9000000000 does not fit in 32 bits, so this exercises the bigint path.
  ins.SetParam("b", int64_t{9000000000});
  // Decimal(-12345, 2) stands for -123.45.
  ins.SetParam("n", Decimal(-12345, 2));
  ins.SetParam("d", Date::FromYmd(2024, 2, 29));
  // A timestamp of 1899-12-30 is read back as Date::Zero().
  ins.SetParam("ts", Date::FromYmd(1899, 12, 30));
  ins.SetParam("v", "Ёжиков Пётр");
  // Two letters in char(5) come back padded with three blanks, so the length is counted in
  // characters and not in UTF-8 bytes.
  ins.SetParam("c", "ая");
  ins.SetParam("f", 1.5);
  // The text runs past 70000 characters, so the whole blob must be read back and not only a first
  // piece.
  ins.SetParam("bl", std::string("текст ") + std::string(70000, 'x'));
  ins.Execute();
  write.Commit();

  Query q(read, "select * from t");
  q.Open();
  ASSERT_FALSE(q.Eof());
  // Field names match regardless of case.
  EXPECT_EQ(q.FieldByName("S"), Value(int64_t{7}));
  EXPECT_EQ(q.FieldByName("b"), Value(int64_t{9000000000}));
  EXPECT_EQ(q.FieldByName("n"), Value(Decimal(-12345, 2)));
  EXPECT_EQ(q.Field(q.FieldIndex("n")).type, FieldType::Decimal);
  EXPECT_EQ(q.Field(q.FieldIndex("n")).scale, 2);
  EXPECT_EQ(q.FieldByName("d"), Value(Date::FromYmd(2024, 2, 29)));
  EXPECT_EQ(q.FieldByName("ts"), Value(Date::Zero()));
  EXPECT_EQ(q.FieldByName("v"), Value("Ёжиков Пётр"));
  EXPECT_EQ(q.FieldByName("c"), Value("ая   "));  // CHAR keeps its blanks
  EXPECT_EQ(q.FieldByName("f"), Value(1.5));
  EXPECT_EQ(q.FieldByName("bl").AsText().size(), std::string("текст ").size() + 70000);
  EXPECT_TRUE(q.FieldByName("bl").AsText().rfind("текст ", 0) == 0);
  EXPECT_THROW(q.FieldByName("nope"), DbError);
}

TEST_F(QueryTest, NullsAndTextParametersOfOtherTypes) {
  Query ins(write, "insert into t (id, n, d, s) values (:id, :n, :d, :s)");
  // Text is converted to each column's type. "12,5" takes a comma as the decimal mark and becomes
  // Decimal(1250, 2), that is 12.50, and "01.03.2021" is read day first.
  ins.SetParam("id", "5");
  ins.SetParam("n", "12,5");
  ins.SetParam("d", "01.03.2021");
  ins.Execute();  // s unset: null
  Query q(write, "select n, d, s, v from t where id=5");
  q.Open();
  EXPECT_EQ(q.FieldByName("n"), Value(Decimal(1250, 2)));
  EXPECT_EQ(q.FieldByName("d"), Value(Date::FromYmd(2021, 3, 1)));
  EXPECT_TRUE(q.FieldByName("s").IsNull());
  EXPECT_TRUE(q.FieldByName("v").IsNull());

  // A bad text value is rejected at Execute and not at SetParam.
  ins.SetParam("id", "x");
  EXPECT_THROW(ins.Execute(), DbError);
  ins.SetParam("id", 6);
  // The value 70000 exceeds the smallint limit of 32767.
  ins.SetParam("s", 70000);  // out of smallint range
  EXPECT_THROW(ins.Execute(), DbError);
}

TEST_F(QueryTest, UnknownSlotOrParameterIsAnError) {
  // The parameter :id appears twice, and @@more@ is a slot whose text is spliced into the SQL.
  Query q(read, "select * from t where id=:id and v=:id @@more@");
  EXPECT_THROW(q.SetParam("other", 1), DbError);
  EXPECT_THROW(q.SetSlot("less", ""), DbError);
  EXPECT_TRUE(q.HasParam("ID"));
  q.SetParam("Id", 1);  // names ignore case; one name, two places
  q.SetSlot("more", "and 1=0");
  q.Open();
  EXPECT_TRUE(q.Eof());
  EXPECT_EQ(q.Param("id"), Value(1));  // the value survives a slot change
}

// The column v is varchar(40): 41 characters fail and 40 pass.
TEST_F(QueryTest, TooLongTextGivesTheServersTruncationError) {
  Query ins(write, "insert into t (id, v) values (1, :v)");
  ins.SetParam("v", std::string(41, 'z'));
  try {
    ins.Execute();
    FAIL() << "no error";
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("truncation"), std::string::npos) << e.what();
  }
  ins.SetParam("v", std::string(40, 'z'));
  EXPECT_NO_THROW(ins.Execute());

  // The server holds a condition's parameter to the column's length as well.
  Query q(write, "select id from t where v = :v and id = :id");
  q.SetParam("v", std::string(41, 'y'));
  q.SetParam("id", 1);
  EXPECT_THROW(q.Open(), DbError);
  q.SetParam("v", std::string(40, 'z'));
  q.Open();
  EXPECT_EQ(q.RecordCount(), 1);
}

TEST_F(QueryTest, ReExecutesWithNewParametersAndFetches) {
  for (int i = 1; i <= 5; ++i) Insert(i, "v" + std::to_string(i));
  write.Commit();
  Query q(read, "select id, v from t where id >= :from order by id");
  q.SetParam("from", 2);
  q.Open();
  std::vector<int64_t> ids;
  // Next on the last row sets Eof.
  for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("id").AsInt());
  EXPECT_EQ(ids, (std::vector<int64_t>{2, 3, 4, 5}));
  EXPECT_EQ(q.FieldByName("id"), Value(int64_t{5}));  // past the end the last row stays current
  q.SetParam("from", 4);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 2);
  // Cell takes a zero-based row and column: row 1 is id 5, and column 1 is v.
  EXPECT_EQ(q.Cell(1, 1), Value("v5"));
  q.MoveTo(1);
  EXPECT_EQ(q.FieldByName("v"), Value("v5"));
  q.Close();
  // A closed dataset reads every field as null.
  EXPECT_TRUE(q.FieldByName("v").IsNull());
}

TEST_F(QueryTest, ReadTransactionSeesLaterCommitsOnReopen) {
  Query q(read, "select count(*) from t");
  q.Open();
  EXPECT_EQ(q.FieldAt(0).AsInt(), 0);
  Insert(1, "a");
  write.Commit();
  q.Open();
  EXPECT_EQ(q.FieldAt(0).AsInt(), 1);
}

// Open fetches a single row. FetchMore returns how many rows it added.
TEST_F(QueryTest, RowsComeInBatchesAndACommitFetchesTheRestFirst) {
  for (int i = 1; i <= 5; ++i) Insert(i, "x");
  Query q(write, "select id from t order by id");
  q.Open();
  EXPECT_EQ(q.FetchedCount(), 1);  // the first row only
  EXPECT_EQ(q.FetchMore(2), 2);
  EXPECT_EQ(q.FetchedCount(), 3);
  EXPECT_TRUE(q.CanFetchMore());
  write.Commit();  // the list is not cut short: rows 4 and 5 were fetched before the cursor closed
  EXPECT_FALSE(q.CanFetchMore());
  EXPECT_EQ(q.FetchMore(10), 0);
  std::vector<int64_t> ids;
  for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("id").AsInt());
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 5}));
}

// Only the current row survives the commit: the next step reaches Eof, and ids 2 and 3 are lost.
TEST_F(QueryTest, OneWayDatasetEndsWithItsTransaction) {
  for (int i = 1; i <= 3; ++i) Insert(i, "x");
  Query q(write, "select id from t order by id");
  q.SetOneWay(true);
  q.Open();
  write.Commit();  // a streamed list is never read into memory, not even at a commit
  EXPECT_EQ(q.FieldAt(0).AsInt(), 1);
  q.Next();
  EXPECT_TRUE(q.Eof());
}

// The filter "n=1" matches the two sums of 1.00, ids 1 and 3. "v<>'а'" drops only id 2, which
// leaves 3 rows.
TEST_F(QueryTest, LocalFilterAndStableSort) {
  Insert(1, "б", Decimal(100, 2));
  Insert(2, "а", Decimal(300, 2));
  Insert(3, "в", Decimal(100, 2));
  Insert(4, "г", Value());
  write.Commit();
  Query q(read, "select id, v, n from t order by id");
  q.Open();
  q.SetFilterText("n=1");
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.Cell(0, 0), Value(int64_t{1}));
  EXPECT_EQ(q.Cell(1, 0), Value(int64_t{3}));
  q.SetFilterText("v<>'а'");
  EXPECT_EQ(q.RecordCount(), 3);
  q.ClearFilter();
  q.SortBy("N", false);
  std::vector<int64_t> ids;
  for (int i = 0; i < q.RecordCount(); ++i) ids.push_back(q.Cell(i, 0).AsInt());
  EXPECT_EQ(ids, (std::vector<int64_t>{2, 1, 3, 4}));  // equal sums keep their order; null last
  // By a looked-up name: the sum 3,00 is named "а", the sums 1,00 "б", no sum no name (first).
  q.SortBy("n", true, [](const Value& n) { return n.IsNull() ? Value() : Value(n.AsInt() > 2 ? "а" : "б"); });
  ids.clear();
  for (int i = 0; i < q.RecordCount(); ++i) ids.push_back(q.Cell(i, 0).AsInt());
  EXPECT_EQ(ids, (std::vector<int64_t>{4, 2, 1, 3}));
  // Sorting moves the current row to the first one.
  q.SortBy("v");
  EXPECT_EQ(q.FieldByName("v"), Value("а"));
  // A filter keeps the current sort. Ids 3 and 4 remain in v order, so "в" becomes the current
  // row.
  q.SetFilter([](const std::vector<Value>& row) { return row[0].AsInt() > 2; });
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("v"), Value("в"));
  EXPECT_THROW(q.SetFilterText("nonsense"), DbError);
  EXPECT_THROW(q.SortBy("nope"), DbError);
}

// The update statement finds the row by :old_id, its id before the edit, and takes the new values
// from the fields. Setting any field starts an edit.
TEST_F(QueryTest, PostRunsTheUpdateStatementAndCommits) {
  Insert(1, "old", Decimal(100, 2));
  Insert(2, "other", Decimal(200, 2));
  write.Commit();
  Query q(read, "select id, v, n from t order by id");
  q.SetUpdateTransaction(write);
  q.SetUpdateSql("update t set v=:v, n=:n, id=:id where id=:old_id");
  q.SetCommitOnPost(true);
  q.Open();
  q.SetField("v", "новое");
  q.SetField("id", 10);
  EXPECT_TRUE(q.IsEditing());
  q.Post();
  EXPECT_FALSE(write.IsActive());  // committed
  EXPECT_EQ(q.FieldByName("v"), Value("новое"));

  q.Next();
  q.SetField("n", Decimal(999, 2));
  // Cancel brings back the values of the row before the edit.
  q.Cancel();
  EXPECT_EQ(q.FieldByName("n"), Value(Decimal(200, 2)));

  // Reopening on the read transaction orders by id again: 2 and then the renumbered 10.
  q.Open();
  EXPECT_EQ(q.FieldByName("id"), Value(int64_t{2}));
  q.Next();
  EXPECT_EQ(q.FieldByName("id"), Value(int64_t{10}));
  EXPECT_EQ(q.FieldByName("v"), Value("новое"));
  EXPECT_EQ(q.FieldByName("n"), Value(Decimal(100, 2)));
}

// The callback runs after each change of the current row: Open gives 1, Next gives 2, MoveTo(2)
// gives 3, and First gives 1. The Next past the end adds nothing.
TEST_F(QueryTest, AfterScrollFollowsTheCurrentRow) {
  for (int i = 1; i <= 3; ++i) Insert(i, "x");
  Query q(write, "select id from t order by id");
  std::vector<int64_t> seen;
  q.SetAfterScroll([&] { seen.push_back(q.IsEmpty() ? 0 : q.FieldAt(0).AsInt()); });
  q.Open();
  q.Next();
  q.MoveTo(2);
  q.Next();  // past the end: no move
  q.First();
  EXPECT_EQ(seen, (std::vector<int64_t>{1, 2, 3, 1}));
}

// The server upper-cases unquoted names, so the message names NOWHERE.
TEST_F(QueryTest, ServerErrorsCarryTheServersText) {
  Query q(read, "select nothing from nowhere");
  try {
    q.Open();
    FAIL();
  } catch (const DbError& e) {
    EXPECT_NE(std::string(e.what()).find("NOWHERE"), std::string::npos) << e.what();
  }
}

// Observers hear DataChanged on Open and on Delete, and RowChanged on each move of the current
// row. After a delete, the following row (id 3) becomes current.
TEST_F(QueryTest, DeleteDropsTheRowAndObserversHearOfChanges) {
  for (int i = 1; i <= 3; ++i) Insert(i, "x" + std::to_string(i));
  write.Commit();
  struct Counter : DatasetObserver {
    int data = 0, rows = 0;
    void DataChanged() override { ++data; }
    void RowChanged() override { ++rows; }
  } counter;
  Query q(read, "select id, v from t order by id");
  q.SetUpdateTransaction(write);
  q.SetDeleteSql("delete from t where id=:old_id");
  q.SetCommitOnPost(true);
  q.AddObserver(&counter);
  q.Open();
  EXPECT_EQ(counter.data, 1);
  q.MoveTo(1);
  q.Delete();
  EXPECT_EQ(q.FieldByName("id"), Value(int64_t{3}));
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(counter.data, 2);
  EXPECT_EQ(counter.rows, 3);  // open, move, delete
  q.RemoveObserver(&counter);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(counter.data, 2);
  // Without a delete or update statement, both Delete and Edit refuse.
  Query noDelete(read, "select id from t");
  noDelete.Open();
  EXPECT_THROW(noDelete.Delete(), DbError);
  EXPECT_THROW(noDelete.Edit(), DbError);
}

// A filter text with an unquoted value is accepted before opening, and the sort is applied once
// the rows arrive.
TEST_F(QueryTest, FilterAndSortSetBeforeOpeningApplyOnOpen) {
  for (int i = 1; i <= 4; ++i) Insert(i, i % 2 ? "odd" : "even");
  Query q(write, "select id, v from t");
  q.SetFilterText("v=even");
  q.SortBy("id", false);
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.Cell(0, 0), Value(int64_t{4}));
  EXPECT_EQ(q.Cell(1, 0), Value(int64_t{2}));
}

// Values named in the returning clause become the current row after Execute.
TEST_F(QueryTest, ExecuteReturnsOutputValuesAsTheRow) {
  Query q(write, "insert into t (id, v) values (:id, :v) returning id, v");
  q.SetParam("id", 9);
  q.SetParam("v", "девять");
  q.Execute();
  EXPECT_EQ(q.FieldByName("ID"), Value(int64_t{9}));
  EXPECT_EQ(q.FieldByName("v"), Value("девять"));
}

// A one-way dataset allows no count, no going back and no sort. Its mode can change only while it
// is closed, and afterwards it buffers all five rows.
TEST_F(QueryTest, OneWayDatasetStreamsEveryRowThroughOneRow) {
  for (int i = 1; i <= 5; ++i) Insert(i, "v" + std::to_string(i));
  Query q(write, "select id, v from t order by id");
  q.SetOneWay(true);
  q.Open();
  std::vector<std::string> seen;
  for (; !q.Eof(); q.Next()) seen.push_back(q.FieldByName("v").AsText());
  EXPECT_EQ(seen, (std::vector<std::string>{"v1", "v2", "v3", "v4", "v5"}));
  EXPECT_THROW(q.RecordCount(), DbError);
  EXPECT_THROW(q.Prior(), DbError);
  EXPECT_THROW(q.SortBy("id"), DbError);
  EXPECT_THROW(q.SetOneWay(false), DbError);  // not while open
  q.Close();
  q.SetOneWay(false);
  q.Open();
  EXPECT_EQ(q.RecordCount(), 5);
}

}  // namespace
}  // namespace fssreg::fb
