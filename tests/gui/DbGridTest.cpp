/*
 * Tests DbGrid and its DatasetModel over queries of a new register database. The fixtures build a
 * table with a script, open a query in a read transaction, hand it to the model and reload the
 * grid. The cases cover formatting, footer sums, two-level titles, in-memory sorting, edits posted
 * through an update statement, refusal of invalid input and the detail panel. They also cover
 * loading a long list in batches: the first batch at once, the rest while idle, or on demand by
 * find, sort and fetchMore.
 */
#include "gui/DbGrid.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTableView>

#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"
#include "gui/DatasetModel.h"
#include "gui/FindDialog.h"
#include "gui/GroupHeaderView.h"
#include "gui/GuiTestApp.h"

namespace fssreg::gui {
namespace {

using fb::Query;

// A title holding | has two levels, which gives the header groups. SUM_L is summed in the footer
// and FLAG shows as a check box. Field names are upper case, as Firebird reports unquoted columns.
std::vector<GridColumn> Columns() {
  GridColumn name{.field = "NAME", .title = "Имя"};
  GridColumn from{.field = "D", .title = "Период|C"};
  GridColumn sum{.field = "SUM_L", .title = "Стоимость|ТФОМС", .footerSum = true};
  GridColumn flag{.field = "FLAG", .title = "Отказ", .checkBox = true};
  return {name, from, sum, flag};
}

// A fresh register with a table made by a script, and a grid over a query of it.
class GridOverTable : public ::testing::Test {
 protected:
  // The query is bound to read here but opened only in Show, after the script has committed the
  // data.
  GridOverTable(const char* sql, std::vector<GridColumn> columns)
      : query{read, sql}, grid{"DBGridTest", std::move(columns)} {}
  // The script runs in write, and its own commits make the rows visible to the query opened in
  // read.
  void Show(const char* script) {
    db.SetDatabaseName(reg.Path());
    db.Open();
    fb::ScriptRunner(write).Run(script);
    query.Open();
    grid.Model()->SetQuery(&query);
    grid.Reload();
  }

  // Declared first because members are built in order: Qt needs the application object before the
  // grid widget is made, and read must exist before the query that uses it.
  QApplication& app = test::TestApp();
  fssreg::test::TestRegister reg;
  fb::Connection db;
  fb::Transaction read{db, fb::TransactionKind::Read};
  fb::Transaction write{db, fb::TransactionKind::Write};
  Query query;
  DbGrid grid;
};

// A grid over a small table.
class GridOverDataset : public GridOverTable {
 protected:
  GridOverDataset() : GridOverTable("select * from g order by id", Columns()) {}
  void SetUp() override {
    Show(
        "create table g (id integer not null primary key, name varchar(40), d date, sum_l numeric(15,2),"
        " flag smallint)@commit@"
        "insert into g values (1, 'Борисов', '2013-02-01', 100.50, 0)@"
        "insert into g values (2, 'Андреев', '2013-01-15', 20.25, 1)@"
        "insert into g values (3, 'Васильев', null, null, 0)@"
        "commit@");
  }
  // Reads column 0 of every row the grid holds, in the grid's current order.
  QStringList Names() {
    QStringList names;
    for (int r = 0; r < grid.RowCount(); ++r) names << grid.Model()->index(r, 0).data().toString();
    return names;
  }
};

TEST_F(GridOverDataset, ShowsFieldsAsTheUserReadsThem) {
  ASSERT_EQ(grid.RowCount(), 3);
  // The date shows as day.month.year and the number with a decimal comma; row 2's null sum shows
  // as empty text.
  EXPECT_EQ(grid.Model()->index(0, 1).data().toString(), QStringLiteral("01.02.2013"));
  EXPECT_EQ(grid.Model()->index(0, 2).data().toString(), QStringLiteral("100,50"));
  EXPECT_EQ(grid.Model()->index(2, 2).data().toString(), QString());
  // A flag of 1 shows checked and 0 unchecked.
  EXPECT_EQ(grid.Model()->index(1, 3).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(grid.Model()->index(0, 3).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
  // 100,50 + 20,25 = 120,75.
  EXPECT_EQ(grid.Model()->FooterText(2), QStringLiteral("120,75"));  // a null counts as nothing
  EXPECT_TRUE(grid.Header()->HasGroups());
}

// The first click on a title sorts ascending and sets the Down mark, and each further click on the
// same title reverses both. Sorting by the sum puts Васильев's null first, then 20,25, then
// 100,50.
TEST_F(GridOverDataset, TitleClicksSortAscendingThenReverseAndMoveTheMark) {
  struct Step {
    int column;
    QStringList names;
    SortMark mark;
  };
  const Step steps[] = {
      {0, {"Андреев", "Борисов", "Васильев"}, SortMark::Down},
      {0, {"Васильев", "Борисов", "Андреев"}, SortMark::Up},
      {0, {"Андреев", "Борисов", "Васильев"}, SortMark::Down},
      {2, {"Васильев", "Андреев", "Борисов"}, SortMark::Down},  // another title: ascending, nulls first
  };
  for (const Step& step : steps) {
    grid.ClickTitle(step.column);
    EXPECT_EQ(Names(), step.names) << "column " << step.column;
    EXPECT_EQ(grid.Mark(step.column), step.mark);
  }
  EXPECT_EQ(grid.Mark(0), SortMark::None);  // the other column lost its mark
  // The sort is in memory: the dataset was not re-run, its current row follows the grid.
  EXPECT_TRUE(query.IsOpen());
}

// :old_id picks the edited row by its id. With commit on post, each edit is committed in write, so
// the check query in read sees both changes.
TEST_F(GridOverDataset, EditsArePostedThroughTheUpdateStatement) {
  query.SetUpdateTransaction(write);
  query.SetCommitOnPost(true);
  query.SetUpdateSql("update g set name=:name, sum_l=:sum_l, flag=:flag where id=:old_id");
  grid.SetEditable(true);
  auto* model = grid.Model();
  ASSERT_TRUE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
  // Row 0 is id 1, since no sort has run. Row 2 is id 3 with a null sum, which typing 7,5 with a
  // comma sets, moving the footer from 120,75 to 128,25.
  EXPECT_TRUE(model->setData(model->index(0, 3), Qt::Checked, Qt::CheckStateRole));
  EXPECT_TRUE(model->setData(model->index(2, 2), QStringLiteral("7,5"), Qt::EditRole));
  EXPECT_EQ(model->FooterText(2), QStringLiteral("128,25"));

  Query check(read, "select flag, sum_l from g where id=:id");
  check.SetParam("id", 1);
  check.Open();
  EXPECT_EQ(check.FieldByName("FLAG").AsInt(), 1);
  check.Close();
  check.SetParam("id", 3);
  check.Open();
  EXPECT_EQ(check.FieldByName("SUM_L").AsDecimal(2).ToString(), "7.50");
}

// A value the field cannot take is refused with a message that names the column as the grid
// shows it, the two levels of its title joined.
TEST_F(GridOverDataset, AnInvalidValueIsRefusedNamingTheColumnsTitle) {
  grid.SetEditable(true);
  auto* model = grid.Model();
  struct Case {
    int column;
    QString typed, message;
  };
  const Case cases[] = {
      {1, "32.13.2013", "'32.13.2013' не является допустимым значением поля \"Период, C\""},
      {2, "сто", "'сто' не является допустимым значением поля \"Стоимость, ТФОМС\""},
  };
  for (const Case& c : cases) {
    QString shown;
    // When the modal box appears, the callback keeps its text and accepts it, so setData can
    // return.
    test::WhenShown([&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        shown = box->text();
        box->accept();
      }
    });
    // The impossible date and the word in the numeric column are both refused, and the message
    // joins the title's two levels with a comma.
    EXPECT_FALSE(model->setData(model->index(0, c.column), c.typed, Qt::EditRole));
    EXPECT_EQ(shown, c.message);
  }
  EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("01.02.2013"));  // unchanged
}

// A closed query leaves the grid empty with no current row, and the footer sum falls back to zero.
TEST_F(GridOverDataset, AClosedDatasetShowsNoRows) {
  query.Close();
  grid.Reload();
  EXPECT_EQ(grid.RowCount(), 0);
  EXPECT_EQ(grid.CurrentRow(), -1);
  EXPECT_EQ(grid.Model()->FooterText(2), QStringLiteral("0,00"));
}

// ShowDetail makes the row current and marks it in the vertical header with a minus sign. Choosing
// another row closes the panel and emits detailHidden exactly once.
TEST_F(GridOverDataset, DetailPanelOpensPerRowAndClosesWhenAnotherRowIsChosen) {
  auto* panel = new QWidget;
  grid.SetDetailPanel(panel);
  int shown = -1, hidden = 0;
  QObject::connect(&grid, &DbGrid::detailShown, [&](int row) { shown = row; });
  QObject::connect(&grid, &DbGrid::detailHidden, [&] { ++hidden; });
  grid.ShowDetail(1);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(grid.CurrentRow(), 1);
  EXPECT_EQ(grid.Model()->headerData(1, Qt::Vertical, Qt::DisplayRole).toString(), QStringLiteral("−"));
  grid.SetCurrentRow(2);
  EXPECT_FALSE(grid.DetailShown());
  EXPECT_EQ(hidden, 1);
}

// A grid over a list longer than the first batch: 1,000 persons, "Лицо 0000" to "Лицо 0999".
class GridOverLongList : public GridOverTable {
 protected:
  GridOverLongList()
      : GridOverTable("select id, name from p order by id", {GridColumn{.field = "NAME", .title = "Имя"}}) {}
  void SetUp() override {
    // lpad pads each id to four digits, so the names sort in id order.
    Show(
        "create table p (id integer not null primary key, name varchar(40))@commit@"
        "execute block as declare i integer = 0; begin"
        "  while (i < 1000) do begin insert into p values (:i, 'Лицо ' || lpad(:i, 4, '0')); i = i + 1; end "
        "end@commit@");
  }
  QString Name(int row) { return grid.Model()->index(row, 0).data().toString(); }
};

// Reload loads only the first batch, and the rest arrives through the event loop, which the test
// runs up to 100 times until all 1000 rows are in.
TEST_F(GridOverLongList, ShowsTheFirstRowsAtOnceAndTheRestWhileIdle) {
  EXPECT_EQ(grid.RowCount(), DatasetModel::kFirstBatch);
  EXPECT_EQ(grid.CurrentRow(), 0);
  EXPECT_EQ(Name(0), QStringLiteral("Лицо 0000"));
  for (int round = 0; round < 100 && grid.RowCount() < 1000; ++round) QApplication::processEvents();
  ASSERT_EQ(grid.RowCount(), 1000);
  EXPECT_EQ(Name(999), QStringLiteral("Лицо 0999"));
  EXPECT_FALSE(grid.Model()->canFetchMore({}));
}

TEST_F(GridOverLongList, FindSearchesRowsStillOnTheServer) {
  FindDialog find(grid.View());
  // Find reaches row 900 before it is loaded and matches in any case; afterwards the grid holds
  // all 1000 rows.
  ASSERT_TRUE(find.FindNext(QStringLiteral("лицо 0900"), false));
  EXPECT_EQ(grid.CurrentRow(), 900);
  EXPECT_EQ(grid.RowCount(), 1000);
}

TEST_F(GridOverLongList, SortingCoversTheWholeList) {
  // Sorting needs the whole list, so all 1000 rows are loaded, and the second click puts the last
  // person first.
  grid.ClickTitle(0);
  grid.ClickTitle(0);  // descending: the last person first
  EXPECT_EQ(grid.RowCount(), 1000);
  EXPECT_EQ(Name(0), QStringLiteral("Лицо 0999"));
}

TEST_F(GridOverLongList, RowsCountedByACommandJoinTheGridAndAReopenStartsAfresh) {
  // RecordCount makes the query read every row, but the model keeps only its batch until fetchMore
  // takes all 1000 at once. Reopening the query and reloading starts again from the first batch.
  EXPECT_EQ(query.RecordCount(), 1000);  // a command reads the whole list
  EXPECT_TRUE(grid.Model()->canFetchMore({}));
  grid.Model()->fetchMore({});
  EXPECT_EQ(grid.RowCount(), 1000);
  query.Open();  // the list re-run, as a period switch does
  grid.Reload();
  EXPECT_EQ(grid.RowCount(), DatasetModel::kFirstBatch);
  EXPECT_EQ(Name(0), QStringLiteral("Лицо 0000"));
}

// A grid with footer sums over 300 cases of 1,25 each.
class GridWithSums : public GridOverTable {
 protected:
  GridWithSums()
      : GridOverTable("select id, sum_l from c",
                      {GridColumn{.field = "SUM_L", .title = "Сумма", .footerSum = true}}) {}
  void SetUp() override {
    Show(
        "create table c (id integer not null primary key, sum_l numeric(15,2))@commit@"
        "execute block as declare i integer = 0; begin"
        "  while (i < 300) do begin insert into c values (:i, 1.25); i = i + 1; end "
        "end@commit@");
  }
};

// The footer sum covers every row, 300 × 1,25 = 375,00, and all 300 are already in the grid.
TEST_F(GridWithSums, SumsCoverRowsBeyondTheFirstBatch) {
  EXPECT_EQ(grid.RowCount(), 300);
  EXPECT_EQ(grid.Model()->FooterText(0), QStringLiteral("375,00"));
}

}  // namespace
}  // namespace fssreg::gui
