/*
 * Builds registers in a temporary directory from the scripts in db/register and checks them
 * through a fresh connection: the user tables, the fixed rows of months and kinds of care, that
 * the data module's statements open, that BUILD_TREE adds each year once, and that an existing
 * file or a failing script leaves nothing new behind.
 */
#include "admin/CreateRegister.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/StoredProc.h"
#include "fb/Transaction.h"
#include "fixtures/TestPaths.h"

namespace fssreg {
namespace {

std::string ScriptsDir() { return (test::SourceDir() / "db" / "register").string(); }

// Opens the query itself and collects the first field of each row as text.
std::vector<std::string> Column(fb::Query& q) {
  std::vector<std::string> out;
  for (q.Open(); !q.Eof(); q.Next()) out.push_back(q.FieldAt(0).AsText());
  return out;
}

TEST(CreateRegister, MakesEveryTableTheMonthsAndTheTreeProcedure) {
  test::TempDir dir;
  const std::string path = dir.File("r.fdb");
  const auto applied = CreateRegister(path, ScriptsDir());
  EXPECT_FALSE(applied.empty());

  fb::Connection db;
  db.SetDatabaseName(path);
  db.Open();
  fb::Transaction read(db, fb::TransactionKind::Read);
  // System relations carry a nonzero flag; relation names are stored upper-case and blank-padded,
  // hence trim and lower.
  fb::Query tables(read,
                   "select trim(lower(rdb$relation_name)) from rdb$relations"
                   " where coalesce(rdb$system_flag, 0)=0 order by 1");
  const auto names = Column(tables);
  for (const char* t :
       {"cs_type", "enter_fss", "enter_smo", "findeduslug", "lpu", "medp", "medp_t", "months", "smo", "tree"})
    EXPECT_NE(std::find(names.begin(), names.end(), t), names.end()) << t;

  fb::Query months(read, "select name from months order by id");
  EXPECT_EQ(Column(months),
            (std::vector<std::string>{"январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август",
                                      "сентябрь", "октябрь", "ноябрь", "декабрь"}));
  fb::Query kinds(read, "select naim from medp_t order by id");
  EXPECT_EQ(Column(kinds), (std::vector<std::string>{"КС", "ДСП", "СД", "СПС", "АПП"}));
  // Injury code 2 must be present exactly once.
  fb::Query injury(read, "select naim from cs_type where code=2");
  EXPECT_EQ(Column(injury).size(), 1u);

  // The statements of the data module run as they stand.
  fb::Query persons(read,
                    "select distinct e.id,e.ss,e.fam,e.im,e.ot,e.dr,c.naim,e.data_ns,e.d_ins from enter_fss e"
                    " join medp m on m.n_pp=e.id left join cs_type c on c.code=e.kod_t"
                    " where e.years=:years @@months@ order by e.fam,e.im,e.ot,e.dr");
  // The @@months@ slot takes the filter text before the statement runs, so the query is checked
  // with a month clause in place.
  persons.SetParam("years", 2024);
  persons.SetSlot("months", "and e.months=3");
  EXPECT_NO_THROW(persons.Open());
  // Everything after "--" is an SQL comment, so :id is the only parameter to set.
  fb::Query medp(read,
                 "select m.id, trim(m.s_pol)||' '||trim(m.n_pol) as snpol,l.name as name_lpu,"
                 " mt.naim,m.data_nl,m.data_ol,m.kod_d,m.sum_l,m.sum_s, s.name as name_smo,fss_check,"
                 "m.fss_upload,m.smo_upload, m.n_st,m.d_st,m.lpu_remove from medp m"
                 " left join lpu l on m.l_ogrn=l.ogrn left join medp_t mt on m.type_h=mt.id"
                 " left join smo s on m.s_ogrn=s.ogrn where m.n_pp=:id --and m.years=:years @@months@");
  medp.SetParam("id", 1);
  EXPECT_NO_THROW(medp.Open());
}

TEST(CreateRegister, BuildTreeTwiceGivesOneYearAndTwelveMonths) {
  test::TempDir dir;
  const std::string path = dir.File("r.fdb");
  CreateRegister(path, ScriptsDir());
  fb::Connection db;
  db.SetDatabaseName(path);
  db.Open();
  fb::Transaction write(db, fb::TransactionKind::Write);
  fb::StoredProc build(write, "BUILD_TREE");
  // Each Execute commits by itself, so the later read transaction sees all three runs.
  build.SetAutoCommit(true);
  // 2024 runs twice to show that a repeated year adds no nodes.
  for (int year : {2024, 2024, 2023}) {
    build.SetParam("N_YEAR", year);
    build.Execute();
  }
  fb::Transaction read(db, fb::TransactionKind::Read);
  fb::Query tree(read, "select * from tree t where t.years=2024 order by t.years desc,t.months asc");
  tree.Open();
  // One year node and its twelve months, despite the second 2024 run.
  ASSERT_EQ(tree.RecordCount(), 13);
  EXPECT_EQ(tree.FieldByName("naim"), Value("2024 год"));
  EXPECT_TRUE(tree.FieldByName("id_par").IsNull());
  EXPECT_TRUE(tree.FieldByName("months").IsNull());
  const Value yearNode = tree.FieldByName("id_cur");
  tree.Next();
  EXPECT_EQ(tree.FieldByName("naim"), Value("январь"));
  // Months follow in order 1 to 12, each a child of the year node.
  for (int i = 0; i < 12; ++i, tree.Next()) {
    EXPECT_EQ(tree.FieldByName("id_par"), yearNode);
    EXPECT_EQ(tree.FieldByName("months").AsInt(), i + 1);
  }
  fb::Query all(read, "select count(*) from tree");
  all.Open();
  // 26 = 13 nodes for 2024 plus 13 for 2023.
  EXPECT_EQ(all.FieldAt(0).AsInt(), 26);
}

TEST(CreateRegister, RefusesAnExistingFile) {
  test::TempDir dir;
  const std::string path = dir.File("r.fdb");
  // Any existing file, even one that is no database, must make CreateRegister throw.
  std::ofstream(path) << "not a database";
  EXPECT_THROW(CreateRegister(path, ScriptsDir()), std::runtime_error);
  std::ifstream in(path);
  std::string content;
  std::getline(in, content);
  EXPECT_EQ(content, "not a database");  // untouched
}

TEST(CreateRegister, AFailingScriptLeavesNoFile) {
  test::TempDir dir;
  const std::string scripts = dir.File("scripts");
  std::filesystem::create_directory(scripts);
  // "@" ends each statement; update_2 inserts into a table no script creates, so the second script
  // fails after the first has run.
  std::ofstream(scripts + "/update_1.sql") << "create table a (x integer)@ commit@";
  std::ofstream(scripts + "/update_2.sql") << "insert into b values (1)@";
  const std::string path = dir.File("r.fdb");
  EXPECT_THROW(CreateRegister(path, scripts), fb::DbError);
  // The file is gone although update_1 had already created a table in it.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace fssreg
