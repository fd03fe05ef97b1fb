/*
 * Tests the case search end to end. The fixture starts a test data module on a register with one
 * hospital, one polyclinic and one insurer, fills the 2013 hospital and polyclinic databases
 * through TreatmentYear, and writes an ini naming them. Search closes those databases and calls
 * RunSearchCases, which connects the year, looks up each register person in both databases and
 * records the qualifying stays and records as medp cases; tests then read medp back in id order.
 * Other tests cover the year dialog AskSearchCases, SplitPolicy, refusals when the year cannot be
 * connected, failures midway that keep no case, and the index plans of the two look-up statements.
 */
#include "search/SearchCases.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/TDM.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fb/WriteUnit.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TestProgramDir.h"
#include "fixtures/TreatmentYear.h"

namespace fssreg {
namespace {

using test::HospitalStay;
using test::PolyclinicRecord;

constexpr int kYear = 2013;
// The register's providers: a hospital by its code 1, a polyclinic by its OGRN; one insurer.
constexpr const char* kHospitalOgrn = "1027800000011";
constexpr const char* kPolyclinicOgrn = "1027800000022";
constexpr const char* kSmoOgrn = "1037800000001";

Date D(int year, int month, int day) { return Date::FromYmd(year, month, day); }

// A register with two providers and an insurer, a data module started on it, and the 2013
// treatment databases named in FSS.ini.
class SearchCasesTest : public ::testing::Test {
 protected:
  // RunSql takes statements separated by @; here it adds two providers and insurer 2778.
  SearchCasesTest() {
    module.dir.RunSql(std::string("insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '") +
                      kHospitalOgrn + "')@insert into lpu (lpu_id, name, ogrn) values (2, 'ГП №2', '" +
                      kPolyclinicOgrn + "')@insert into smo (smo_id, name, ogrn) values ('2778', 'СМО', '" +
                      kSmoOgrn + "')@");
    // Tests that need other year sections call WriteIni again, which replaces the whole ini; the
    // register stays named as FSSDb.
    WriteIni(year.IniSection());
  }
  void WriteIni(const std::string& sections) {
    module.dir.WriteIni("[Options]\nFSSDb=" + module.dir.RegisterPath() + "\nRunMode=TFOMS\n" + sections);
  }

  // A person of the register as stored (no trimming, no change of case); returns its id.
  int AddPerson(const std::string& fam, const std::string& im, const std::string& ot, Date dr,
                Date accident) {
    // The insert runs on the module's write transaction and is committed before returning, so the
    // search sees the person.
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
    fb::Query insert(dm.FSS_t_write,
                     "insert into enter_fss (fam, im, ot, dr, data_ns, months, years)"
                     " values (:fam, :im, :ot, :dr, :data_ns, 3, 2013) returning id");
    insert.SetParam("fam", fam);
    insert.SetParam("im", im);
    insert.SetParam("ot", ot);
    insert.SetParam("dr", dr);
    insert.SetParam("data_ns", accident);
    insert.Execute();
    // The id that RETURNING gives back is the n_pp the person's cases carry, as the first test's
    // expected rows show.
    const int id = static_cast<int>(insert.FieldByName("ID").AsInt());
    unit.Commit();
    return id;
  }
  int AddIvanov(Date accident = D(2013, 3, 10)) {
    return AddPerson("ИВАНОВ", "ИВАН", "ИВАНОВИЧ", D(1970, 5, 1), accident);
  }
  // A paid, checked stay of Ivanov at hospital 1 from `start`; `diag` tells the stays apart.
  HospitalStay IvanovStay(Date start, const std::string& diag = "S72.0") {
    HospitalStay stay;
    stay.family = "ИВАНОВ";
    stay.name = "ИВАН";
    stay.father = "ИВАНОВИЧ";
    stay.dr = D(1970, 5, 1);
    stay.startd = start;
    // The last day is seven days after the first: a stay from 2013-03-12 ends 2013-03-19, as the
    // first test expects.
    stay.finish = Date::FromDays(start.Days() + 7);
    stay.diag = diag;
    return stay;
  }
  // An accepted record of Ivanov at the polyclinic from `start`.
  PolyclinicRecord IvanovRecord(Date start, const std::string& diag = "S72.0") {
    PolyclinicRecord record;
    record.fam = "Иванов";
    record.im = "Иван";
    record.ot = "Иванович";
    record.dr = D(1970, 5, 1);
    record.dZa = start;
    // The last service date is three days after the visit: 2013-04-01 gives data_ol 04.04.2013.
    record.dPUsl = Date::FromDays(start.Days() + 3);
    record.dOs = diag;
    record.lpuOgrn = kPolyclinicOgrn;
    return record;
  }

  SearchCasesResult Search() {
    // TreatmentYear's own hold on the databases is closed before the search connects to them.
    year.Close();
    return RunSearchCases(dm, ui, {kYear});
  }

  // The cases of the register in id order, the columns the search fills joined by "|".
  std::vector<std::string> Cases(
      const std::string& columns =
          "n_pp,type_h,s_pol,n_pol,l_ogrn,data_nl,data_ol,kod_d,sum_l,s_ogrn,dat_n,"
          "months,years") {
    // Id order is the order the search recorded the cases in.
    fb::Query medp(dm.FSS_t_read, "select " + columns + " from medp order by id");
    std::vector<std::string> rows;
    for (medp.Open(); !medp.Eof(); medp.Next()) {
      std::string row;
      for (int i = 0; i < medp.FieldCount(); ++i) row += (i ? "|" : "") + medp.FieldAt(i).AsText();
      rows.push_back(row);
    }
    return rows;
  }
  // The diagnoses of the recorded cases, in id order: which of the offered records became cases.
  std::vector<std::string> Diagnoses() { return Cases("kod_d"); }

  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  // Declared after module, so the treatment databases are built after the data module and released
  // before it.
  test::TreatmentYear year{kYear};
};

TEST_F(SearchCasesTest, RecordsEachStayAndRecordOfThePersonWithTheValuesOfTheTreatmentDatabases) {
  const int id = AddIvanov();
  HospitalStay stay = IvanovStay(D(2013, 3, 12));
  // tipStac 2 is stored as type_h 2, and the cost 12345.6789 is stored as 12345.68.
  stay.tipStac = 2;
  stay.seria = "ХЖ";
  stay.number = "123456";
  stay.dateN = D(2012, 1, 15);
  stay.cost = Decimal(123456789, 4);  // 12345.6789
  year.hospital.AddStay(stay);
  PolyclinicRecord record = IvanovRecord(D(2013, 4, 1), "T21.3");
  // The record's policy is one text, split at its first blank into series and number.
  record.snPol = "АБ 654321";
  record.summ = 543.25;
  record.company = kSmoOgrn;  // the insurer named by its OGRN
  // dNa is stored as dat_n 02.02.2013.
  record.dNa = D(2013, 2, 2);
  year.polyclinic.AddRecord(record);

  const SearchCasesResult result = Search();
  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_FALSE(result.message.has_value());
  EXPECT_EQ(result.persons, 1);
  EXPECT_EQ(result.records, 2);
  EXPECT_TRUE(ui.messages.empty());
  const std::string n = std::to_string(id);
  // The stay comes first in id order, then the record. The stay gets the hospital's OGRN by its
  // code, and the record gets the OGRN it names.
  EXPECT_EQ(Cases(), (std::vector<std::string>{
                         n + "|2|ХЖ|123456|" + kHospitalOgrn + "|12.03.2013|19.03.2013|S72.0|12345.68|" +
                             kSmoOgrn + "|15.01.2012|3|2013",
                         n + "|5|АБ|654321|" + kPolyclinicOgrn + "|01.04.2013|04.04.2013|T21.3|543.25|" +
                             kSmoOgrn + "|02.02.2013|4|2013"}));

  // The tool panel was off while it ran, the gauge went person by person; both connections are closed.
  EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
  // Pairs are (position, total): 0 of 1 before the one person, 1 of 1 after, then 0 of 0 to reset
  // the gauge.
  EXPECT_EQ(ui.progress, (std::vector<std::pair<int, int>>{{0, 1}, {1, 1}, {0, 0}}));
  EXPECT_FALSE(dm.stacBase.IsOpen());
  EXPECT_FALSE(dm.polBase.IsOpen());
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

TEST_F(SearchCasesTest, NamesGoUpperCasedAndTrimmedToTheHospitalAndAsWrittenToThePolyclinic) {
  // Stored with blanks around: the hospital's ИВАНОВ and the polyclinic's Иванов, never its ИВАНОВ.
  AddPerson(" Иванов ", "Иван", "Иванович ", D(1970, 5, 1), D(2013, 3, 10));
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12), "H1"));
  year.polyclinic.AddRecord(IvanovRecord(D(2013, 3, 12), "P1"));
  PolyclinicRecord upper = IvanovRecord(D(2013, 3, 13), "P2");
  upper.fam = "ИВАНОВ";
  year.polyclinic.AddRecord(upper);
  // Stored in lower case: the polyclinic is asked for петров as it stands, not for Петров.
  AddPerson("петров", "пётр", "ильич", D(1980, 1, 2), D(2013, 3, 10));
  HospitalStay petrov = IvanovStay(D(2013, 3, 14), "H3");
  petrov.family = "ПЕТРОВ";
  petrov.name = "ПЁТР";
  petrov.father = "ИЛЬИЧ";
  petrov.dr = D(1980, 1, 2);
  year.hospital.AddStay(petrov);
  for (const char* fam : {"петров", "Петров"}) {
    PolyclinicRecord record = IvanovRecord(D(2013, 3, 15), std::string("P") + fam);
    record.fam = fam;
    record.im = "пётр";
    record.ot = "ильич";
    record.dr = D(1980, 1, 2);
    year.polyclinic.AddRecord(record);
  }

  ASSERT_EQ(Search().outcome, Outcome::Done);
  // Cases come person by person, stays before records. Among the polyclinic records only P1 and
  // Pпетров match; P2 and PПетров, which differ from them only in case, do not.
  EXPECT_EQ(Diagnoses(), (std::vector<std::string>{"H1", "P1", "H3", "Pпетров"}));
}

TEST_F(SearchCasesTest, RecordsFromTheAccidentDayOn) {
  AddIvanov(D(2013, 3, 10));
  year.hospital.AddStay(IvanovStay(D(2013, 3, 9), "H-1"));  // the day before
  year.hospital.AddStay(IvanovStay(D(2013, 3, 10), "H0"));  // the same day
  year.polyclinic.AddRecord(IvanovRecord(D(2013, 3, 9), "P-1"));
  year.polyclinic.AddRecord(IvanovRecord(D(2013, 3, 10), "P0"));
  ASSERT_EQ(Search().outcome, Outcome::Done);
  // For both databases, treatment starting on the accident day is taken and treatment from the day
  // before is not.
  EXPECT_EQ(Diagnoses(), (std::vector<std::string>{"H0", "P0"}));
}

TEST_F(SearchCasesTest, APersonWithoutAccidentDateIsSearchedFromDayZero) {
  // A default Date gives no accident day, so even a record of 2012-12-31 is taken.
  AddIvanov(Date());
  year.hospital.AddStay(IvanovStay(D(2013, 1, 1), "H"));
  year.polyclinic.AddRecord(IvanovRecord(D(2012, 12, 31), "P"));
  ASSERT_EQ(Search().outcome, Outcome::Done);
  EXPECT_EQ(Diagnoses(), (std::vector<std::string>{"H", "P"}));
}

TEST_F(SearchCasesTest, OnlyPaidAndTwiceCheckedStaysAndRecordsOfAcceptedReportsAreRecorded) {
  AddIvanov();
  struct StayMarks {
    const char* diag;
    int oplat, see1, see2;
  };
  // Every stay except H-ok lacks one of the three marks, and only H-ok is recorded.
  for (const StayMarks& m : {StayMarks{"Hunpaid", 0, 1, 1}, StayMarks{"H-see1", 1, 0, 1},
                             StayMarks{"H-see2", 1, 1, 0}, StayMarks{"H-ok", 1, 1, 1}}) {
    HospitalStay stay = IvanovStay(D(2013, 4, 1), m.diag);
    stay.oplat = m.oplat;
    stay.see1 = m.see1;
    stay.see2 = m.see2;
    year.hospital.AddStay(stay);
  }
  // Of economState values 3, 5 and 4, only the record with 4 is recorded.
  for (const int state : {3, 5, 4}) {
    PolyclinicRecord record = IvanovRecord(D(2013, 4, 2), "P-" + std::to_string(state));
    record.economState = state;
    year.polyclinic.AddRecord(record);
  }
  ASSERT_EQ(Search().outcome, Outcome::Done);
  EXPECT_EQ(Diagnoses(), (std::vector<std::string>{"H-ok", "P-4"}));
}

TEST_F(SearchCasesTest, PolicyOfARecordIsSplitAtItsFirstBlank) {
  AddIvanov();
  int day = 1;
  for (const char* snPol : {"АБ 123456", "АБ 12 34", "123456"}) {
    PolyclinicRecord record = IvanovRecord(D(2013, 5, day++));
    record.snPol = snPol;
    year.polyclinic.AddRecord(record);
  }
  ASSERT_EQ(Search().outcome, Outcome::Done);
  // Only the first blank splits, so "12 34" stays one number; a policy with no blank becomes the
  // number, with an empty series.
  EXPECT_EQ(Cases("s_pol,n_pol"), (std::vector<std::string>{"АБ|123456", "АБ|12 34", "|123456"}));
}

TEST(SplitPolicy, CutsTheTrimmedTextAtTheFirstBlank) {
  struct Case {
    const char* snPol;
    const char* series;
    const char* number;
  };
  for (const Case& c :
       {Case{"АБ 123456", "АБ", "123456"}, Case{"АБ 12 34", "АБ", "12 34"}, Case{"123456", "", "123456"},
        Case{"123456   ", "", "123456"},  // padded as in a CHAR column
        Case{"", "", ""}}) {
    const PolicyParts parts = SplitPolicy(c.snPol);
    EXPECT_EQ(parts.series, c.series) << c.snPol;
    EXPECT_EQ(parts.number, c.number) << c.snPol;
  }
}

TEST_F(SearchCasesTest, AbsentDatesArePassedAsDayZero) {
  AddIvanov();
  HospitalStay stay = IvanovStay(D(2013, 3, 12));
  stay.finish = Date();  // no last day, no policy date
  year.hospital.AddStay(stay);
  PolyclinicRecord record = IvanovRecord(D(2013, 3, 13));
  record.dNa.reset();  // no registrat row
  year.polyclinic.AddRecord(record);
  ASSERT_EQ(Search().outcome, Outcome::Done);
  // Both absent dates read back as 30.12.1899, while the record's last day still comes from dPUsl:
  // 16.03.2013.
  EXPECT_EQ(Cases("type_h,data_ol,dat_n"),
            (std::vector<std::string>{"1|30.12.1899|30.12.1899", "5|16.03.2013|30.12.1899"}));
}

TEST_F(SearchCasesTest, ASecondSearchOfTheYearRecordsNothingNew) {
  AddIvanov();
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));
  year.polyclinic.AddRecord(IvanovRecord(D(2013, 3, 13)));
  ASSERT_EQ(Search().records, 2);
  const std::vector<std::string> first = Cases("id,sum_l");

  // The hospital has revised its cost since: the case, not sent anywhere yet, takes it.
  test::RunSqlOn(year.hospital.Path(), "update mtl set ocncost = 250.5@");
  const SearchCasesResult second = Search();
  EXPECT_EQ(second.outcome, Outcome::Done);
  EXPECT_EQ(second.persons, 1);
  // Both treatments match their recorded cases, so nothing is added, yet the one person still
  // counts as searched.
  EXPECT_EQ(second.records, 0);
  ASSERT_EQ(Cases("id,sum_l").size(), 2u);
  // The first case keeps its id, the text before the first |, and now holds 250.50; the record's
  // case is unchanged.
  EXPECT_EQ(Cases("id,sum_l")[0], first[0].substr(0, first[0].find('|')) + "|250.50");
  EXPECT_EQ(Cases("id,sum_l")[1], first[1]);
}

TEST_F(SearchCasesTest, AnEmptyRegisterEndsAtOnceAndRefreshesTheLists) {
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));
  const SearchCasesResult result = Search();
  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.persons, 0);
  EXPECT_EQ(result.records, 0);
  // With no person to search, the gauge is only set to 0 of 0 and reset, with no step in between.
  EXPECT_EQ(ui.progress, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}}));
  EXPECT_TRUE(Cases().empty());
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

TEST_F(SearchCasesTest, TheYearDialogIsPresetFromThePeriodTreeAndCancelChangesNothing) {
  // build_tree(2012) builds the period tree, and reopening Tree makes the 2012 year node its
  // current row.
  module.dir.RunSql("execute procedure build_tree(2012)@");
  dm.Tree.Close();
  dm.Tree.Open();  // the year node of 2012 is the current row
  AddIvanov();
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));

  // The first call returns no input after presetting the dialog with 2012; nothing is shown and
  // the tool panel is never touched.
  EXPECT_FALSE(AskSearchCases(dm, ui).has_value());
  EXPECT_EQ(ui.yearPresets, std::vector<int>{2012});
  EXPECT_TRUE(ui.toolPanelStates.empty());
  EXPECT_TRUE(ui.messages.empty());

  // With 2013 chosen the input carries that year, and asking alone records no case.
  ui.year = 2013;
  const std::optional<SearchCasesInput> input = AskSearchCases(dm, ui);
  ASSERT_TRUE(input.has_value());
  EXPECT_EQ(input->year, 2013);
  EXPECT_TRUE(Cases().empty());
}

// A year that cannot be connected: its message, nobody searched, the register as it was.
TEST_F(SearchCasesTest, AYearThatCannotBeConnectedSearchesNobody) {
  AddIvanov();
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));
  year.Close();
  const std::string stac = year.hospital.Path(), pol = year.polyclinic.Path();
  const std::string missing = year.File("missing.fdb");
  struct Case {
    std::string sections;
    std::string message;
  };
  // The cases are: no 2013 section; a StacDB that does not exist; no StacDB key, so the message
  // ends with an empty path; and a missing PolDB after a valid StacDB, whose connection must be
  // closed again.
  const Case cases[] = {
      {"[2012]\nStacDB=" + stac + "\nPolDB=" + pol + "\n",
       "В файле настроек отсутствует секция, отвечающая за 2013 год"},
      {"[2013]\nStacDB=" + missing + "\nPolDB=" + pol + "\n", "Ошибка подключения к базе: " + missing},
      {"[2013]\nPolDB=" + pol + "\n", "Ошибка подключения к базе: "},
      {"[2013]\nStacDB=" + stac + "\nPolDB=" + missing + "\n", "Ошибка подключения к базе: " + missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sections);
    WriteIni(c.sections);
    // Messages are cleared per case, so each case sees exactly its own message.
    ui.messages.clear();
    const SearchCasesResult result = RunSearchCases(dm, ui, {kYear});
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_FALSE(result.message.has_value());  // told by the connection
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Ошибка");
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_FALSE(dm.stacBase.IsOpen());
    EXPECT_FALSE(dm.polBase.IsOpen());
    EXPECT_TRUE(ui.toolPanelStates.empty());
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_TRUE(Cases().empty());
  }
}

TEST_F(SearchCasesTest, ALockedHospitalDatabaseIsAConnectionFailure) {
  AddIvanov();
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));
  year.Close();
  // Shut down for maintenance: nobody may attach until it is brought online again.
  ASSERT_EQ(std::system(("gfix -shut full -force 0 '" + year.hospital.Path() + "' 2>&1").c_str()), 0);
  const SearchCasesResult result = RunSearchCases(dm, ui, {kYear});
  EXPECT_EQ(result.outcome, Outcome::Refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].text, "Ошибка подключения к базе: " + year.hospital.Path());
  EXPECT_TRUE(Cases().empty());
}

// A failure in the middle of the search: the cases of the persons before stay unrecorded too.
TEST_F(SearchCasesTest, AFailureInTheMiddleKeepsNoCaseOfTheSearch) {
  AddIvanov();
  const int second = AddPerson("ПЕТРОВ", "ПЁТР", "ИЛЬИЧ", D(1980, 1, 2), D(2013, 3, 1));
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));
  year.polyclinic.AddRecord(IvanovRecord(D(2013, 3, 12)));
  HospitalStay petrov = IvanovStay(D(2013, 3, 14));
  petrov.family = "ПЕТРОВ";
  petrov.name = "ПЁТР";
  petrov.father = "ИЛЬИЧ";
  petrov.dr = D(1980, 1, 2);
  year.hospital.AddStay(petrov);  // id_ill 2
  year.Close();
  struct Case {
    const char* what;
    std::string hospitalSql;  // run on the hospital database
    std::string registerSql;  // run on the register
    const char* shown;        // a piece of the database's text
  };
  // The first case breaks the hospital query with a computed column that divides by zero for
  // id_ill 2, the second person's stay. The second case makes the register refuse that person's
  // case through a trigger on medp. Either way Ivanov's cases, handled earlier, must be gone too.
  const Case cases[] = {
      {"the hospital query breaks on the second person's stay",
       "alter table hosprec drop seria@"
       "alter table hosprec add seria computed by (iif(id_ill = 2, cast(1 / (id_ill - 2) as varchar(16)), "
       "number))@",
       "", "divide"},
      {"the register refuses the second person's case", "",
       "create exception no_case 'Случай отклонён'@"
       "create trigger medp_refuse for medp before insert as begin if (new.n_pp = " +
           std::to_string(second) + ") then exception no_case; end@",
       "Случай отклонён"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.hospitalSql.empty()) test::RunSqlOn(year.hospital.Path(), c.hospitalSql);
    if (!c.registerSql.empty()) {  // on the data module's own attachment, which has the procedures compiled
      fb::ScriptRunner(dm.FSS_t_write).Run(c.registerSql);
      dm.FSS_t_write.Commit();
    }
    ui.toolPanelStates.clear();
    ui.progress.clear();
    const SearchCasesResult result = RunSearchCases(dm, ui, {kYear});
    // The database's text becomes result.message, the tool panel is switched back on, the gauge is
    // reset and both databases are closed.
    EXPECT_EQ(result.outcome, Outcome::Failed);
    ASSERT_TRUE(result.message.has_value());
    EXPECT_NE(result.message->text.find(c.shown), std::string::npos) << result.message->text;
    EXPECT_TRUE(Cases().empty());
    EXPECT_EQ(ui.toolPanelStates, (std::vector<bool>{false, true}));
    EXPECT_EQ(ui.progress.back(), (std::pair<int, int>{0, 0}));
    EXPECT_FALSE(dm.stacBase.IsOpen());
    EXPECT_FALSE(dm.polBase.IsOpen());
    EXPECT_FALSE(dm.FSS_t_write.IsActive());
    if (!c.hospitalSql.empty())  // mended for the next case
      test::RunSqlOn(year.hospital.Path(),
                     "alter table hosprec drop seria@alter table hosprec add seria varchar(16)@");
  }
}

// The indexes of db/treatment are those the two statements are planned by, person by person.
TEST_F(SearchCasesTest, TheTreatmentScriptsHaveTheIndexesOfBothStatements) {
  // 200 distinct patients per database, with dates cycling through months and days and each
  // surname suffixed with the loop number.
  for (int i = 0; i < 200; ++i) {  // a year of many patients
    HospitalStay stay = IvanovStay(D(2013, 1 + i % 12, 1 + i % 28));
    stay.family += std::to_string(i);
    year.hospital.AddStay(stay);
    PolyclinicRecord record = IvanovRecord(stay.startd);
    record.fam += std::to_string(i);
    year.polyclinic.AddRecord(record);
  }
  year.Close();
  // The year is connected directly, so the plans are those of the two statements against the real
  // treatment databases.
  ASSERT_TRUE(dm.ConnectYear(kYear, ui, TDM::MissingYearSection::Tell));
  fb::Query shStac(dm.tr_stac_read, kShStacSql), shPol(dm.tr_pol_read, kShPolSql);
  const std::string stacPlan = shStac.Plan(), polPlan = shPol.Plan();
  for (const char* index : {"HOSPREC_PERSON", "MTL_ILL", "PK_REPORTS"})
    EXPECT_NE(stacPlan.find(index), std::string::npos) << stacPlan;
  for (const char* index : {"STATTALON_PERSON", "PK_REPORT", "REGISTRAT_TALON"})
    EXPECT_NE(polPlan.find(index), std::string::npos) << polPlan;
  // NATURAL in a plan means reading a table without an index; neither statement may have one.
  EXPECT_EQ(stacPlan.find("NATURAL"), std::string::npos) << stacPlan;
  EXPECT_EQ(polPlan.find("NATURAL"), std::string::npos) << polPlan;
  dm.CloseYear();
}

TEST_F(SearchCasesTest, ATreatmentDatabaseWithoutAListedColumnIsReportedAndChangesNothing) {
  AddIvanov();
  year.hospital.AddStay(IvanovStay(D(2013, 3, 12)));
  year.Close();
  // With stattalon.company dropped, the polyclinic statement fails with a message naming COMPANY,
  // and the search records nothing.
  test::RunSqlOn(year.polyclinic.Path(), "alter table stattalon drop company@");
  const SearchCasesResult result = RunSearchCases(dm, ui, {kYear});
  EXPECT_EQ(result.outcome, Outcome::Failed);
  ASSERT_TRUE(result.message.has_value());
  EXPECT_NE(result.message->text.find("COMPANY"), std::string::npos) << result.message->text;
  EXPECT_TRUE(Cases().empty());
  EXPECT_FALSE(dm.stacBase.IsOpen());
  EXPECT_FALSE(dm.polBase.IsOpen());
}

}  // namespace
}  // namespace fssreg
