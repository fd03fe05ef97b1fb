/*
 * Tests the two stored procedures ENTER_FSS_INS and LOAD_MEDP against a test register database,
 * setting their parameters the way the load sets them. SetUp opens the connection and commits one
 * organisation (lpu 7) and one insurer ('2778'). The procedures then run in the shared write
 * transaction. EnterPerson stores a person and returns five error flags. FindPerson looks that
 * person up by the upper-cased names. LoadCase passes the found id to LOAD_MEDP. Checks read the
 * tables back through the same transaction.
 */
#include <gtest/gtest.h>

#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/Query.h"
#include "fb/StoredProc.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"

namespace fssreg {
namespace {

// The register procedures that the load of FSS file #1 relies on, called as
// the load calls them.
class Fss1Procedures : public ::testing::Test {
 protected:
  void SetUp() override {
    // The database path comes from register_, which is declared before db_ and so is built first.
    db_.SetDatabaseName(register_.Path());
    db_.Open();
    Exec(
        "insert into lpu (lpu_id, name, fname, ogrn) values (7, 'ГКБ №1', 'Городская больница №1', "
        "'1027700000007')");
    Exec("insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')");
    // The commit makes lpu 7 and smo '2778' visible to every later step, because LoadCase passes
    // only these two ids.
    write_.Commit();
  }

  void Exec(const std::string& sql) {
    fb::Query q(write_, sql);
    q.Execute();
  }

  // ENTER_FSS_INS with what the load sets; returns err, err1, err2, err4, err7 joined.
  std::string EnterPerson(const std::string& fam, const std::string& im, const std::string& ot, Date dr,
                          Date dataNs) {
    enter_.SetParam("FAM", fam);
    enter_.SetParam("IM", im);
    enter_.SetParam("OT", ot);
    enter_.SetParam("DR", dr);
    enter_.SetParam("DATA_NS", dataNs);
    // The organisation's name from SetUp, padded with a space on each side.
    enter_.SetParam("L_NAMEF", " ГКБ №1 ");
    enter_.SetParam("MONTHS", 3);
    enter_.SetParam("YEARS", 2013);
    enter_.SetParam("KOD_T", "2");
    enter_.Execute();
    std::string flags;
    // Joins the outputs in the order err, err1, err2, err4, err7. "00000" means nothing is
    // missing; an empty family name with everything else set gives "11000".
    for (const char* out : {"err", "err1", "err2", "err4", "err7"}) flags += enter_.Output(out).AsText();
    return flags;
  }

  Value FindPerson(const std::string& fam, const std::string& im, const std::string& ot, Date dr,
                   Date dataNs) {
    // Compares the values exactly as given, so callers pass the upper-cased names the procedure is
    // expected to store.
    fb::Query getNpp(write_,
                     "select e.id from enter_fss e\n"
                     "where e.fam=:fam and e.im=:im and e.ot=:ot and \n"
                     "      e.dr=:dr and e.data_ns=:data_ns");
    getNpp.SetParam("fam", fam);
    getNpp.SetParam("im", im);
    getNpp.SetParam("ot", ot);
    getNpp.SetParam("dr", dr);
    getNpp.SetParam("data_ns", dataNs);
    getNpp.Open();
    // An empty result gives a null Value, which callers check with IsNull.
    return getNpp.IsEmpty() ? Value() : getNpp.FieldByName("id");
  }

  int Count(const std::string& sql) {
    fb::Query q(write_, sql);
    q.Open();
    // Reads the first column of the first row, so it suits only single-value queries such as
    // count(*).
    return static_cast<int>(q.FieldAt(0).AsInt());
  }

  void LoadCase(const Value& nPp, Date dataNl, Date dudl) {
    medp_.SetParam("N_PP", nPp);
    medp_.SetParam("LPU_ID", 7);
    medp_.SetParam("SMO_ID", "2778");
    medp_.SetParam("DATA_NL", dataNl);
    medp_.SetParam("DIAG", "S72.0");
    medp_.SetParam("SUDL", "45 04");
    medp_.SetParam("NUDL", "123456");
    medp_.SetParam("DUDL", dudl);
    medp_.SetParam("VUDL", "ОВД");
    medp_.SetParam("N_POL", "7700001");
    medp_.SetParam("S_POL", "");
    medp_.SetParam("MONTHS", 3);
    medp_.SetParam("YEARS", 2013);
    medp_.Execute();
  }

  // Members are initialised in declaration order: write_ needs an opened-to-be db_, and both
  // procedures need write_.
  const Date dr_ = Date::FromYmd(1970, 1, 2);
  const Date ds_ = Date::FromYmd(2013, 3, 1);
  test::TestRegister register_;
  fb::Connection db_;
  fb::Transaction write_{db_, fb::TransactionKind::Write};
  fb::StoredProc enter_{write_, "ENTER_FSS_INS"};
  fb::StoredProc medp_{write_, "LOAD_MEDP"};
};

TEST_F(Fss1Procedures, PersonIsStoredOnceAndFoundByUpperCasedNames) {
  EXPECT_EQ(EnterPerson("Пётр", "Ёжиков-Водкин", "", dr_, ds_), "00000");
  // Repeating identical data must leave a single row, as the count below confirms.
  EXPECT_EQ(EnterPerson("Пётр", "Ёжиков-Водкин", "", dr_, ds_), "00000");  // again: not duplicated
  const Value id = FindPerson("ПЁТР", "ЁЖИКОВ-ВОДКИН", "", dr_, ds_);
  ASSERT_FALSE(id.IsNull());
  EXPECT_EQ(Count("select count(*) from enter_fss"), 1);
  fb::Query row(write_, "select kod_t, months, years, upload, d_ins from enter_fss");
  row.Open();
  EXPECT_EQ(row.FieldByName("kod_t").AsInt(), 2);
  EXPECT_EQ(row.FieldByName("months").AsInt(), 3);
  EXPECT_EQ(row.FieldByName("years").AsInt(), 2013);
  EXPECT_EQ(row.FieldByName("upload").AsInt(), 0);
  // d_ins is expected to be the day of insertion, not any supplied date.
  EXPECT_EQ(row.FieldByName("d_ins").AsDate(), Date::Today());
  // Another accident of the same person is another registration.
  EXPECT_EQ(EnterPerson("Пётр", "Ёжиков-Водкин", "", dr_, Date::FromYmd(2013, 5, 5)), "00000");
  EXPECT_EQ(Count("select count(*) from enter_fss"), 2);
}

TEST_F(Fss1Procedures, MissingValuesAreFlaggedAndNothingIsStored) {
  struct Case {
    std::string fam, im;
    Date dr, ds;
    std::string flags;
  } cases[] = {
      {"", "Иван", dr_, ds_, "11000"},
      {"Иванов", " ", dr_, ds_, "10100"},
      {"Иванов", "Иван", {}, ds_, "10010"},
      {"Иванов", "Иван", dr_, {}, "10001"},
      {"", "", {}, {}, "11111"},
  };
  // The patronymic is the same in every case; streaming c.fam identifies which case failed.
  for (const Case& c : cases) EXPECT_EQ(EnterPerson(c.fam, c.im, "Иванович", c.dr, c.ds), c.flags) << c.fam;
  EXPECT_EQ(Count("select count(*) from enter_fss"), 0);
}

TEST_F(Fss1Procedures, CaseKeepsTheOrganisationAndInsurerByOgrnAndIsStoredOnce) {
  EnterPerson("Иванов", "Иван", "Иванович", dr_, ds_);
  const Value id = FindPerson("ИВАНОВ", "ИВАН", "ИВАНОВИЧ", dr_, ds_);
  LoadCase(id, Date::FromYmd(2013, 3, 2), Date::FromYmd(2005, 6, 7));
  // The second identical call must not add a row: RecordCount stays 1.
  LoadCase(id, Date::FromYmd(2013, 3, 2), Date::FromYmd(2005, 6, 7));
  fb::Query row(write_, "select * from medp");
  row.Open();
  EXPECT_EQ(row.RecordCount(), 1);
  EXPECT_EQ(row.FieldByName("n_pp").AsInt(), id.AsInt());
  // LOAD_MEDP receives only LPU_ID 7 and SMO_ID '2778'; both OGRNs are looked up from the rows
  // inserted in SetUp.
  EXPECT_EQ(row.FieldByName("l_ogrn").AsText(), "1027700000007");
  EXPECT_EQ(row.FieldByName("s_ogrn").AsText(), "1027800000001");
  EXPECT_EQ(row.FieldByName("kod_d").AsText(), "S72.0");
  EXPECT_EQ(row.FieldByName("n_pol").AsText(), "7700001");
  EXPECT_EQ(row.FieldByName("vudl").AsText(), "ОВД");
  EXPECT_EQ(row.FieldByName("dudl").AsDate(), Date::FromYmd(2005, 6, 7));
  EXPECT_EQ(row.FieldByName("fss_check").AsInt(), 0);
  EXPECT_EQ(row.FieldByName("years").AsInt(), 2013);
}

TEST_F(Fss1Procedures, CaseWithoutTreatmentOrDocumentDateIsRefused) {
  EnterPerson("Иванов", "Иван", "Иванович", dr_, ds_);
  const Value id = FindPerson("ИВАНОВ", "ИВАН", "ИВАНОВИЧ", dr_, ds_);
  // A null DATA_NL or a null DUDL makes the procedure raise a database error rather than store the
  // case.
  EXPECT_THROW(LoadCase(id, Date(), Date::FromYmd(2005, 6, 7)), fb::DbError);
  EXPECT_THROW(LoadCase(id, Date::FromYmd(2013, 3, 2), Date()), fb::DbError);
  EXPECT_EQ(Count("select count(*) from medp"), 0);
}

}  // namespace
}  // namespace fssreg
