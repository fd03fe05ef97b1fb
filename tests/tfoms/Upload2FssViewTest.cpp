/*
 * Checks the upload2fss view on a test register over one Firebird connection and one write
 * transaction. Cases are added through that transaction, and the view query runs on the same
 * transaction, so it sees rows that were never committed. Each test reopens the view, fetches all
 * of it, then checks its column order, how W is derived from the patronymic, and which cases are
 * offered once organisations and insurers share an OGRN.
 */
#include <gtest/gtest.h>

#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/TestRegister.h"

namespace fssreg {
namespace {

// The register view that offers the cases for the FSS upload file: which
// cases, and how it fills the columns the register has no column for.
class Upload2FssView : public ::testing::Test {
 protected:
  void SetUp() override {
    db_.SetDatabaseName(register_.Path());
    db_.Open();
  }
  void Exec(const std::string& sql) {
    fb::Query q(write_, sql);
    q.Execute();
  }
  // The case of a new person with this patronymic.
  std::int64_t AddCase(const std::string& ot, const std::string& lOgrn = "", const std::string& sOgrn = "") {
    // A new person is added for each case, and the person's generated id becomes the case's n_pp,
    // which is how the view links a case to a registered person.
    fb::Query person(write_,
                     "insert into enter_fss (fam, im, ot, dr) values ('ИВАНОВ', 'ИВАН', :ot, '1970-01-01') "
                     "returning id");
    person.SetParam("ot", ot);
    person.Execute();
    fb::Query medp(write_,
                   "insert into medp (n_pp, l_ogrn, s_ogrn) values (:n_pp, :l_ogrn, :s_ogrn) returning id");
    medp.SetParam("n_pp", person.FieldByName("ID"));
    medp.SetParam("l_ogrn", lOgrn);
    medp.SetParam("s_ogrn", sOgrn);
    medp.Execute();
    // Returns the case id, which the tests compare with the view's first column.
    return medp.FieldByName("ID").AsInt();
  }
  // Closing and reopening runs the view again, so it reflects every insert made since the last
  // call, and FetchAll makes RecordCount and Cell usable by row.
  fb::Query& Offered() {
    view_.Close();
    view_.Open();
    view_.FetchAll();
    return view_;
  }

  test::TestRegister register_;
  fb::Connection db_;
  // Every statement and the view share this one write transaction, and it is never committed.
  fb::Transaction write_{db_, fb::TransactionKind::Write};
  fb::Query view_{write_, "select * from upload2fss"};
};

TEST_F(Upload2FssView, OffersTheFilesColumnsInTheirOrder) {
  AddCase("ИВАНОВИЧ");
  fb::Query& v = Offered();
  // Twenty-nine names in the order the file expects; the count is checked first so the loop cannot
  // read past the list.
  const char* const columns[] = {"N_PP",    "FAM",       "IM",        "OT",      "W",       "DR",
                                 "S_POL",   "N_POL",     "DAT_N",     "L_OGRN",  "L_NAMEF", "L_POST",
                                 "L_J",     "L_POST_ID", "L_ADRES",   "L_TEL",   "DATA_NS", "DATA_NL",
                                 "DATA_OL", "KOD_D",     "S_ALL",     "S_OGRN",  "INN",     "S_NAMEF",
                                 "S_POST",  "S_J",       "S_POST_ID", "S_ADRES", "S_TEL"};
  ASSERT_EQ(v.FieldCount(), static_cast<int>(std::size(columns)));
  for (int i = 0; i < v.FieldCount(); ++i) EXPECT_EQ(v.Field(i).name, columns[i]);
}

// The register keeps no sex: W is read from the patronymic, "1" male, "2" female.
TEST_F(Upload2FssView, SexComesFromThePatronymic) {
  const std::pair<const char*, const char*> cases[] = {
      {"ИВАНОВИЧ", "1"},  {"Ильич", "1"},    {"АЛИ ОГЛЫ", "1"}, {"АСАН УУЛУ", "1"}, {"ИВАНОВНА", "2"},
      {"Ильинична", "2"}, {"АЛИ КЫЗЫ", "2"}, {"ГЫЗЫ", "2"},     {"", ""},           {"ВАН", ""},
  };
  // Cases are added in list order and the view offers them in case order, so row i answers
  // cases[i].
  for (const auto& [ot, w] : cases) AddCase(ot);
  fb::Query& v = Offered();
  // Both an empty patronymic and one with no known ending, such as "ВАН", leave W empty instead of
  // guessing a sex.
  ASSERT_EQ(v.RecordCount(), static_cast<int>(std::size(cases)));
  for (int i = 0; i < v.RecordCount(); ++i)
    EXPECT_EQ(v.Cell(i, v.FieldIndex("W")).AsText(), cases[i].second) << cases[i].first;
}

// Unsent cases of registered persons only, once each, in case order, even
// when organisations or insurers share an OGRN.
TEST_F(Upload2FssView, OffersEachUnsentCaseOfARegisteredPersonOnce) {
  Exec(
      "insert into lpu (lpu_id, fname, ogrn, adress_j, phone_n) values (5, 'Больница', '1027700000001', "
      "'ул. Первая, 1', '111')");
  // A second provider with the same OGRN but a lower id and its own address; the expectations
  // below take its name and address.
  Exec(
      "insert into lpu (lpu_id, fname, ogrn, adress_j) values (3, 'Больница (старая запись)', "
      "'1027700000001', "
      "'ул. Старая, 2')");
  Exec("insert into smo (smo_id, fname, ogrn) values ('2779', 'СМО-2', '1027800000001')");
  // Insurers are added with the higher id first, so the expected "СМО-1" does not depend on
  // insertion order.
  Exec("insert into smo (smo_id, fname, ogrn) values ('2778', 'СМО-1', '1027800000001')");
  const auto first = AddCase("ИВАНОВИЧ", "1027700000001", "1027800000001");
  const auto sent = AddCase("ИВАНОВИЧ");
  // Setting fss_upload marks the case as already sent, which keeps it out of the view.
  Exec("update medp set fss_upload = '2013-01-01' where id = " + std::to_string(sent));
  Exec("insert into medp (n_pp) values (999999)");  // nobody registered
  const auto unknownOrganisations = AddCase("ИВАНОВИЧ", "1", "2");

  fb::Query& v = Offered();
  // Of five cases only two remain: the sent one and the one without a registered person drop out,
  // and the shared OGRNs add no duplicate rows.
  ASSERT_EQ(v.RecordCount(), 2);
  EXPECT_EQ(v.Cell(0, 0).AsInt(), first);
  EXPECT_EQ(v.Cell(1, 0).AsInt(), unknownOrganisations);
  EXPECT_EQ(v.Cell(0, v.FieldIndex("L_NAMEF")).AsText(), "Больница (старая запись)");
  EXPECT_EQ(v.Cell(0, v.FieldIndex("L_J")).AsText(), "ул. Старая, 2");
  // Both L_J and L_ADRES take the legal address, since the register has no separate column for the
  // second.
  EXPECT_EQ(v.Cell(0, v.FieldIndex("L_ADRES")).AsText(), "ул. Старая, 2");
  EXPECT_EQ(v.Cell(0, v.FieldIndex("S_NAMEF")).AsText(), "СМО-1");
  // OGRNs that match no provider or insurer still offer the case, with the names left null.
  EXPECT_TRUE(v.Cell(1, v.FieldIndex("L_NAMEF")).IsNull());
  EXPECT_TRUE(v.Cell(1, v.FieldIndex("S_NAMEF")).IsNull());
}

}  // namespace
}  // namespace fssreg
