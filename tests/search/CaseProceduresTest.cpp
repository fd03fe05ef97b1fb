// LOAD_MEDP_STAC and LOAD_MEDP_POL, called with the statements the case search uses: what
// identifies a recorded case, when a changed cost is taken, how provider and insurer are found.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"
#include "search/SearchCases.h"

namespace fssreg {
namespace {

// The provider's and insurer's OGRNs as SetUp stores them. The Record call passes the provider by
// this OGRN, while the Stay call passes it by code 7.
constexpr const char* kLpuOgrn = "1027800000011";
constexpr const char* kSmoOgrn = "1037800000001";

Date D(int year, int month, int day) { return Date::FromYmd(year, month, day); }

// Fixture with one attachment to a fresh test register and one write transaction shared by both
// procedure statements. SetUp commits the reference rows, and Columns reads through the same
// transaction the calls ran in, so it sees the cases they wrote.
class CaseProcedures : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.SetDatabaseName(register_.Path());
    db_.Open();
    // Provider 7 and insurer code 2778 are what the procedures' look-ups find, and person id 1 is
    // the N_PP both calls pass.
    Exec(std::string("insert into lpu (lpu_id, name, ogrn) values (7, 'ГКБ №7', '") + kLpuOgrn + "')");
    Exec(std::string("insert into smo (smo_id, name, ogrn) values ('2778', 'СМО', '") + kSmoOgrn + "')");
    Exec("insert into enter_fss (id, fam, im, ot) values (1, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ')");
    write_.Commit();
  }
  void Exec(const std::string& sql) { fb::Query(write_, sql).Execute(); }

  // A hospital stay as the search passes it; `change` alters it before the call.
  struct Call {
    // 1 when the call recorded a new case, 0 when it matched one recorded before.
    int app;
    // Id of the medp row the call added or matched.
    int64_t medpId;
  };
  Call Stay(const std::function<void(fb::Query&)>& change = {}) {
    stac_.SetParam("N_PP", 1);
    stac_.SetParam("S_POL", "АБ");
    stac_.SetParam("N_POL", "123456");
    stac_.SetParam("LPU", 7);
    stac_.SetParam("TYPE_H", "1");
    stac_.SetParam("DATA_NL", D(2013, 3, 12));
    stac_.SetParam("DATA_OL", D(2013, 3, 20));
    stac_.SetParam("KOD_D", "S72.0");
    // Decimal(1000000, 4) is 100.0000, stored as 100.00.
    stac_.SetParam("SUM_L", Decimal(1000000, 4));
    stac_.SetParam("POLIS", "2778");
    stac_.SetParam("DATE_N", D(2012, 1, 15));
    stac_.SetParam("MONTHS", 3);
    stac_.SetParam("YEARS", 2013);
    // The change runs after all defaults are set again. stac_ keeps its bindings between calls, so
    // each call gets the defaults plus only what its own change alters.
    if (change) change(stac_);
    stac_.Execute();
    return {static_cast<int>(stac_.FieldByName("APP").AsInt()), stac_.FieldByName("MEDP_ID").AsInt()};
  }
  // The polyclinic call passes the provider by OGRN, the cost as a double and Date::Zero() for an
  // absent policy date; its cases read back with type_h 5.
  Call Record(const std::function<void(fb::Query&)>& change = {}) {
    pol_.SetParam("N_PP", 1);
    pol_.SetParam("S_POL", "АБ");
    pol_.SetParam("N_POL", "654321");
    pol_.SetParam("LPU_OGRN", kLpuOgrn);
    pol_.SetParam("DATA_NL", D(2013, 4, 1));
    pol_.SetParam("DATA_OL", D(2013, 4, 5));
    pol_.SetParam("KOD_D", "T21.3");
    pol_.SetParam("SUM_L", 100.0);
    pol_.SetParam("POLIS", "2778");
    pol_.SetParam("DATE_N", Date::Zero());
    pol_.SetParam("MONTHS", 4);
    pol_.SetParam("YEARS", 2013);
    if (change) change(pol_);
    pol_.Execute();
    return {static_cast<int>(pol_.FieldByName("APP").AsInt()), pol_.FieldByName("MEDP_ID").AsInt()};
  }
  // Page fetches of this attachment so far: a new transaction reads a new snapshot of the
  // monitoring tables.
  int64_t PageFetches() {
    fb::Transaction read(db_, fb::TransactionKind::Read);
    fb::Query q(read,
                "select i.mon$page_fetches from mon$attachments a join mon$io_stats i"
                " on i.mon$stat_id = a.mon$stat_id where a.mon$attachment_id = current_connection");
    q.Open();
    const int64_t fetches = q.FieldAt(0).AsInt();
    q.Close();
    read.Commit();
    return fetches;
  }
  // Columns of case `id` joined by "|".
  std::string Columns(int64_t id, const std::string& columns) {
    // Only the first row is read, since id picks a single case. AsText gives dates as dd.mm.yyyy
    // and costs with two decimals, as the expectations below show.
    fb::Query q(write_, "select " + columns + " from medp where id = " + std::to_string(id));
    q.Open();
    std::string row;
    for (int i = 0; i < q.FieldCount(); ++i) row += (i ? "|" : "") + q.FieldAt(i).AsText();
    return row;
  }

  test::TestRegister register_;
  // Declaration order matters: the connection is built before the transaction, and the transaction
  // before the two statements bound to it, and they are destroyed in reverse order.
  fb::Connection db_;
  fb::Transaction write_{db_, fb::TransactionKind::Write};
  fb::Query stac_{write_, kLoadMedpStacSql};
  fb::Query pol_{write_, kLoadMedpPolSql};
};

TEST_F(CaseProcedures, TheSameRecordOfferedAgainIsTheCaseRecordedBefore) {
  const Call first = Stay();
  EXPECT_EQ(first.app, 1);
  // The identical call adds nothing and returns the id of the case the first call made.
  const Call again = Stay();
  EXPECT_EQ(again.app, 0);
  EXPECT_EQ(again.medpId, first.medpId);
  // Policy and insurer play no part: the same stay under a new policy is the same case.
  EXPECT_EQ(Stay([](fb::Query& q) { q.SetParam("N_POL", "999999"); }).app, 0);

  const Call record = Record();
  EXPECT_EQ(record.app, 1);
  // The polyclinic procedure also matches its own earlier case.
  EXPECT_EQ(Record().medpId, record.medpId);
}

TEST_F(CaseProcedures, AnyOtherKindProviderFirstOrLastDayOrDiagnosisIsAnotherCase) {
  const Call first = Stay();
  struct Change {
    const char* what;
    std::function<void(fb::Query&)> change;
  };
  const Change changes[] = {
      {"kind of care", [](fb::Query& q) { q.SetParam("TYPE_H", "2"); }},
      {"provider", [](fb::Query& q) { q.SetParam("LPU", 8); }},
      {"first day", [](fb::Query& q) { q.SetParam("DATA_NL", D(2013, 3, 13)); }},
      {"last day", [](fb::Query& q) { q.SetParam("DATA_OL", D(2013, 3, 21)); }},
      {"diagnosis", [](fb::Query& q) { q.SetParam("KOD_D", "S72.1"); }},
  };
  // Each change differs from the first stay in one field only. Its first call adds a new case and
  // its second call matches that new case, so each of the five fields takes part in identifying a
  // case.
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    const Call other = Stay(c.change);
    EXPECT_EQ(other.app, 1);
    EXPECT_NE(other.medpId, first.medpId);
    EXPECT_EQ(Stay(c.change).app, 0);  // and recorded once
  }
}

TEST_F(CaseProcedures, ACaseOfFssFileOneIsNotTakenForAFoundStay) {
  // The accident case of the load: the same person, provider, first day and diagnosis, no kind of care.
  Exec(std::string("insert into medp (n_pp, l_ogrn, data_nl, kod_d) values (1, '") + kLpuOgrn +
       "', '2013-03-12', 'S72.0')");
  // The inserted row has no type_h, while the stay passes TYPE_H "1", so that row does not count
  // as recorded and the call adds a case.
  EXPECT_EQ(Stay().app, 1);
}

TEST_F(CaseProcedures, AChangedCostIsTakenOnlyWhileTheCaseHasNotGoneOut) {
  struct Case {
    const char* sentColumn;  // a medp date set before the cost changes; null: nothing sent
    const char* cost;
  };
  // For each case the table is cleared, a stay is recorded at 100.00, at most one upload date is
  // set, and then the same stay is offered at 123.4567.
  for (const Case& c : {Case{nullptr, "123.46"}, Case{"fss_upload", "100.00"}, Case{"smo_upload", "100.00"},
                        Case{"oms_upload", "100.00"}}) {
    SCOPED_TRACE(c.sentColumn ? c.sentColumn : "unsent");
    Exec("delete from medp");
    const Call first = Stay();
    if (c.sentColumn)
      Exec(std::string("update medp set ") + c.sentColumn +
           " = '2013-05-01' where id = " + std::to_string(first.medpId));
    const Call again = Stay([](fb::Query& q) { q.SetParam("SUM_L", Decimal(1234567, 4)); });  // 123.4567
    // The changed cost does not make a new case; the earlier one is matched.
    EXPECT_EQ(again.app, 0);
    // Unsent, the new cost is rounded to 123.46 and replaces the old one. Once fss_upload,
    // smo_upload or oms_upload is set, the stored 100.00 stays.
    EXPECT_EQ(Columns(first.medpId, "sum_l"), c.cost);
  }
}

TEST_F(CaseProcedures, ProviderAndInsurerComeFromTheRegistersReferenceTables) {
  struct Case {
    const char* what;
    std::function<Call()> call;
    std::string expected;  // l_ogrn|s_ogrn|type_h
  };
  // A known hospital code gives its OGRN and an unknown code 99 leaves l_ogrn empty. The insurer
  // is found by code 2778 or by an OGRN passed as POLIS, and an unknown POLIS leaves s_ogrn empty.
  const Case cases[] = {
      {"hospital code known, insurer by code", [&] { return Stay(); },
       std::string(kLpuOgrn) + "|" + kSmoOgrn + "|1"},
      {"hospital code unknown, insurer by OGRN",
       [&] {
         return Stay([](fb::Query& q) {
           q.SetParam("LPU", 99);
           q.SetParam("POLIS", kSmoOgrn);
         });
       },
       std::string("|") + kSmoOgrn + "|1"},
      {"polyclinic OGRN as given, insurer unknown",
       [&] {
         return Record([](fb::Query& q) {
           // The blanks are trimmed before storing, and the OGRN is kept even though no lpu row
           // has it.
           q.SetParam("LPU_OGRN", " 1027899999999 ");
           q.SetParam("POLIS", "9999");
         });
       },
       "1027899999999||5"},
      {"polyclinic without OGRN", [&] { return Record([](fb::Query& q) { q.SetParam("LPU_OGRN", "   "); }); },
       std::string("|") + kSmoOgrn + "|5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Columns(c.call().medpId, "l_ogrn,s_ogrn,type_h"), c.expected);
  }
}

// The look-up of a case recorded before reads the person's own cases, not every case of the
// register: a search over a register of many cases stays linear in them.
TEST_F(CaseProcedures, TheLookUpReadsThePersonsCasesNotTheWholeRegister) {
  // day keeps counting across both rounds, so every stay has a new first day and is a new case
  // (APP 1).
  int day = 0;
  auto fetchesPerNewStay = [&] {
    const int64_t before = PageFetches();
    for (int i = 0; i < 20; ++i, ++day)
      EXPECT_EQ(Stay([day](fb::Query& q) {
                  q.SetParam("DATA_NL", Date::FromDays(D(2013, 1, 1).Days() + day));
                }).app,
                1);
    // Average page fetches per new stay over the 20 calls, using integer division.
    return (PageFetches() - before) / 20;
  };
  // Baseline taken while the register holds only person 1's own cases.
  const int64_t alone = fetchesPerNewStay();
  // 50,000 cases of other persons.
  Exec(
      "insert into medp (n_pp, type_h, data_nl, data_ol, kod_d, months, years)"
      " select first 50000 1 + row_number() over (), '1', data_nl, data_ol, kod_d, months, years"
      " from medp, rdb$types a, rdb$types b where medp.n_pp = 1 and medp.data_nl = date '2013-01-01'");
  // The insert above copies person 1's stay of 2013-01-01 under n_pp values 2 and up, with
  // rdb$types joined with itself only to supply enough rows.
  const int64_t amongMany = fetchesPerNewStay();
  // At most 20 more fetches per stay than the baseline are allowed; a look-up scanning every case
  // would grow with the 50,000 rows added.
  EXPECT_LT(amongMany, alone + 20) << "page fetches per stay: " << alone << " alone, " << amongMany
                                   << " among 50,000 other cases";
}

TEST_F(CaseProcedures, CostsAreRoundedToKopecksAndTextsTrimmed) {
  const Call stay = Stay([](fb::Query& q) {
    q.SetParam("SUM_L", Decimal(123456789, 4));  // 12345.6789
    q.SetParam("S_POL", " АБ ");
    q.SetParam("KOD_D", "S72.0  ");
  });
  // 12345.6789 is stored as 12345.68, the blanks around the series and diagnosis are trimmed, and
  // DATE_N 2012-01-15 reads back as 15.01.2012.
  EXPECT_EQ(Columns(stay.medpId, "sum_l,s_pol,n_pol,kod_d,dat_n,months,years"),
            "12345.68|АБ|123456|S72.0|15.01.2012|3|2013");
  const Call record = Record([](fb::Query& q) { q.SetParam("SUM_L", 99.999); });
  // The double 99.999 rounds up to 100.00, and Date::Zero() is stored as 30.12.1899.
  EXPECT_EQ(Columns(record.medpId, "sum_l,dat_n"), "100.00|30.12.1899");
}

}  // namespace
}  // namespace fssreg
