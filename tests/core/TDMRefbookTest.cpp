/*
 * Tests the reference book lists. OpenEnter fills Enter with the persons of the run mode's list:
 * enter_fss for TFOMS, enter_smo for an SMO mode. The list is ordered by FIO, which is the surname
 * followed by initials. Medp3 follows the current Enter row and holds that person's cases ordered
 * by data_ol. OpenRecSMO re-reads the insurer whose code matches the run mode and drops any
 * unposted edit. Each test builds its own data module and loads kRows into it.
 */
#include <gtest/gtest.h>

#include "core/TDM.h"
#include "fixtures/TestDataModule.h"

namespace fssreg {
namespace {

// The reference book's persons and cases: two persons in each list, the first with three cases.
constexpr const char* kRows = R"(
insert into enter_fss (id, fam, im, ot, dr, kod_t, months, years) values (7, 'ЯКОВЛЕВ', 'ЯКОВ', 'ЯКОВЛЕВИЧ', '1970-01-02', 2, 1, 2013)@
insert into enter_fss (id, fam, im, ot, kod_t, months, years) values (8, 'АБРАМОВ', 'АБРАМ', '', 2, 1, 2013)@
insert into enter_smo (n_pp, fam, im, ot, years) values (70, 'ПЕТРОВ', 'ПЁТР', null, 2013)@
insert into enter_smo (n_pp, fam, im, ot, years) values (71, 'БЕЗЫМЯННЫЙ', null, null, 2013)@
insert into medp (id, n_pp, type_h, data_ol, sum_l, fss_check, months, years) values (1, 7, '1', '2013-03-01', 100.50, 0, 1, 2013)@
insert into medp (id, n_pp, type_h, data_ol, sum_l, fss_check, months, years) values (2, 7, '1', '2013-01-01', 200, 1, 1, 2013)@
insert into medp (id, n_pp, type_h, data_ol, sum_l, fss_check, months, years) values (3, 7, '1', '2013-02-01', 300, 0, 1, 2013)@
insert into medp (id, n_pp, months, years) values (4, 70, 1, 2013)@
)";

// Looks up the field index once, then reads every record of the query as text.
std::vector<std::string> Texts(fb::Query& q, const char* field) {
  std::vector<std::string> values;
  const int f = q.FieldIndex(field);
  for (int i = 0; i < q.RecordCount(); ++i) values.push_back(q.Cell(i, f).AsText());
  return values;
}

TEST(TDMRefbook, EnterListsTheRunModesPersonsAndMedp3FollowsWithTheirCases) {
  struct Case {
    const char* runMode;
    std::vector<std::string> ids, fio;
  };
  // The order follows FIO: АБРАМОВ comes before ЯКОВЛЕВ. An empty or null name part still leaves
  // its dot, so 'АБРАМОВ' with an empty patronymic becomes "АБРАМОВ А..".
  const Case cases[] = {
      {"TFOMS", {"8", "7"}, {"АБРАМОВ А..", "ЯКОВЛЕВ Я.Я."}},
      // A missing first name or patronymic leaves the person a name in the list.
      {"SMO_1234", {"71", "70"}, {"БЕЗЫМЯННЫЙ ..", "ПЕТРОВ П.."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runMode);
    test::TestDataModule data(c.runMode);
    data.dir.RunSql(kRows);
    TDM& dm = data.dm;
    dm.OpenEnter();
    EXPECT_EQ(Texts(dm.Enter, "ID"), c.ids);
    EXPECT_EQ(Texts(dm.Enter, "FIO"), c.fio);
    // The cursor starts on the first person, who has no case in either mode.
    EXPECT_EQ(dm.Medp3.RecordCount(), 0);  // the first person has no case
    // This row is person 7 in TFOMS mode and person 70 in SMO mode.
    dm.Enter.MoveTo(1);
    // Only the TFOMS mode name starts with 'T'.
    if (c.runMode[0] == 'T') {
      // The cases are dated March, January and February, so sorting by data_ol gives sums 200, 300
      // and 100.50. Sums are shown with two decimals.
      EXPECT_EQ(Texts(dm.Medp3, "SUM_L"),
                (std::vector<std::string>{"200.00", "300.00", "100.50"}));  // by data_ol
      EXPECT_EQ(Texts(dm.Medp3, "FSS_CHECK"), (std::vector<std::string>{"1", "0", "0"}));
      EXPECT_EQ(Texts(dm.Medp3, "NAIM"), (std::vector<std::string>{"КС", "КС", "КС"}));
    } else {
      // Person 70 has exactly one case, id 4.
      EXPECT_EQ(dm.Medp3.RecordCount(), 1);
    }
  }
}

// Sorting the list descending by FIO puts 7 first. The next OpenEnter restores the statement's
// ascending order, so the sort is not kept. The cursor is back on Абрамов as well.
TEST(TDMRefbook, EachOpeningListsThePersonsInTheStatementsOrder) {
  test::TestDataModule data("TFOMS");
  data.dir.RunSql(kRows);
  data.dm.OpenEnter();
  data.dm.Enter.SortBy("FIO", false);
  EXPECT_EQ(Texts(data.dm.Enter, "ID"), (std::vector<std::string>{"7", "8"}));
  data.dm.OpenEnter();
  EXPECT_EQ(Texts(data.dm.Enter, "ID"), (std::vector<std::string>{"8", "7"}));
  EXPECT_EQ(data.dm.Medp3.RecordCount(), 0);  // Абрамов has no case
}

// Of the two smo rows, only '1234' matches the mode SMO_1234.
TEST(TDMRefbook, OpenRecSMODropsAPendingEditAndFindsTheInsurerOfTheRunMode) {
  test::TestDataModule data("SMO_1234");
  data.dir.RunSql(
      "insert into smo (smo_id, head) values ('1234', 'Иванов')@insert into smo (smo_id) values ('5678')@");
  data.dm.OpenRecSMO();
  ASSERT_EQ(data.dm.RecSMO.RecordCount(), 1);
  // The field is changed but not posted. The second OpenRecSMO must discard the change and show
  // the stored head again.
  data.dm.RecSMO.SetField("HEAD", "Несохранённый");
  data.dm.OpenRecSMO();
  EXPECT_FALSE(data.dm.RecSMO.IsEditing());
  EXPECT_EQ(data.dm.RecSMO.FieldByName("HEAD").AsText(), "Иванов");
}

}  // namespace
}  // namespace fssreg
