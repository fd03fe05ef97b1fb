// The register's procedures behind the record control and the withholdings by
// provider, on cases written straight into a register: the edges of what counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fb/Query.h"
#include "fixtures/TestDataModule.h"

namespace fssreg {
namespace {

// Two providers sharing one OGRN (1 and 2), one of their own (3), one insurer; a person.
constexpr const char* kReferences =
    "insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '111')@"
    "insert into lpu (lpu_id, name, ogrn) values (2, 'ГКБ №1 (филиал)', '111')@"
    "insert into lpu (lpu_id, name, ogrn) values (3, 'ГП №2', '333')@"
    "insert into smo (smo_id, name, ogrn) values ('2778', 'СК Здоровье', '777')@"
    "insert into enter_fss (id, fam, im, ot) values (1, 'ИВАНОВ', 'ИВАН', NULL)@";

struct Case {
  const char* values;  // l_ogrn, type_h, data_nl, data_ol, sum_l, sum_s, d_st, smo_upload, lpu_remove
};

std::string Insert(const Case& c) {
  return std::string(
             "insert into medp (n_pp, s_ogrn, fss_check, months, years, l_ogrn, type_h, data_nl, "
             "data_ol, sum_l, sum_s, d_st, smo_upload, lpu_remove) values (1, '777', 1, 3, 2013, ") +
         c.values + ")@";
}

std::vector<std::string> Rows(fb::Query& query) {
  std::vector<std::string> rows;
  for (query.Open(); !query.Eof(); query.Next()) {
    std::string row;
    for (int i = 0; i < query.FieldCount(); ++i) row += (i ? "|" : "") + query.FieldAt(i).AsText();
    rows.push_back(row);
  }
  query.Close();
  return rows;
}

TEST(RecordControlProcedures, CheckOmsKindsOfErrorAndTheCasesItLooksAt) {
  test::TestDataModule module;
  module.dir.RunSql(kReferences);
  for (const Case& c : {
           // answered, costs equal: in order
           Case{"'333', '5', '2013-03-01', '2013-03-02', 100, 100, '2013-04-01', '2013-03-20', 0"},
           // answered, the insurer's cost absent: differs by the whole cost
           Case{"'333', '5', '2013-03-03', '2013-03-04', 100, NULL, '2013-04-01', '2013-03-20', 0"},
           // the invoice date came as 30.12.1899: no answer; no last day, the first day counts
           Case{"'111', '1', '2013-03-05', NULL, 250, NULL, '1899-12-30', '2013-03-20', 0"},
           // not sent to the insurer: not looked at
           Case{"'333', '5', '2013-03-06', '2013-03-07', 100, NULL, NULL, NULL, 0"},
           // ends after the range
           Case{"'333', '5', '2013-03-30', '2013-04-02', 100, NULL, NULL, '2013-03-20', 0"},
       })
    module.dir.RunSql(Insert(c));
  fb::Query check(module.dm.FSS_t_read,
                  "select err_type, fio, lpu_name, type_h, data_nl, data_ol, summ, months, mon_num, years "
                  "from check_oms('2013-03-01', '2013-03-31') order by data_nl");
  EXPECT_EQ(Rows(check), (std::vector<std::string>{
                             "1|ИВАНОВ ИВАН|ГП №2|АПП|03.03.2013|04.03.2013|100.00|март|3|2013",
                             "2|ИВАНОВ ИВАН|ГКБ №1|КС|05.03.2013||250.00|март|3|2013",
                         }));
}

TEST(RecordControlProcedures, GetDeterSplitsTheWithholdingsByKindOfCareOncePerProvider) {
  test::TestDataModule module;
  module.dir.RunSql(kReferences);
  for (const Case& c : {
           Case{"'111', '1', '2013-03-01', '2013-03-02', 100, 100.50, '2013-04-01', '2013-03-20', 0"},
           Case{"'111', '2', '2013-03-03', '2013-03-04', 100, 20, '2013-04-02', '2013-03-20', 0"},
           Case{"'111', '4', '2013-03-05', '2013-03-06', 100, 30, '2013-05-02', '2013-03-20', 0"},
           Case{"'111', '5', '2013-03-07', '2013-03-08', 100, 7, '2013-06-02', '2013-03-20', 0"},      // June
           Case{"'111', NULL, '2013-03-09', '2013-03-10', 100, 1000, '2013-04-02', '2013-03-20', 0"},  // no
                                                                                                       // kind
           Case{"'333', '5', '2013-03-11', '2013-03-12', 100, 5, '2013-04-02', '2013-03-20', 0"},
           Case{
               "'333', '1', '2013-03-13', '2013-03-14', 100, 900, '2013-04-02', '2013-03-20', 1"},  // refused
           Case{"'333', '1', '2013-03-15', '2013-03-16', 100, 800, '2014-04-02', '2013-03-20', 0"},  // 2014
       })
    module.dir.RunSql(Insert(c));
  fb::Query get_deter(module.dm.FSS_t_read,
                      "select g.*,(g.app+g.st+g.dst) itog from get_deter(4, 5, 2013, '777') g");
  EXPECT_EQ(Rows(get_deter),
            (std::vector<std::string>{"1|ГКБ №1|0.00|100.50|50.00|150.50", "3|ГП №2|5.00|0.00|0.00|5.00"}));
}

}  // namespace
}  // namespace fssreg
