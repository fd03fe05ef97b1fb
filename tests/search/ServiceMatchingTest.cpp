/*
 * Tests ServiceMatching, which searches the yearly treatment databases named in FSS.ini for a
 * case's hospital stays and polyclinic records and records what it finds against the case. YearsOf
 * is checked on its own. The fixture builds person 1, one database pair per year with two
 * providers, and cases. It then drives the matching through Match or through CaseClicked,
 * DetailShown, DetailClosed and SaveTick. Found services are read back from findeduslug as Found
 * rows, and each test cost is chosen so its whole part tells which year or which source row gave a
 * service.
 */
#include "search/ServiceMatching.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "core/TDM.h"
#include "fb/Query.h"
#include "fb/WriteUnit.h"
#include "fixtures/InsurerRegister.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TreatmentYear.h"

namespace fssreg {
namespace {

using test::InsurerCase;
using test::kCaseLpuOgrn;
using test::kOtherLpuOgrn;

// Shorthand so the tables below stay readable.
Date D(int y, int m, int d) { return Date::FromYmd(y, m, d); }

// Both sides of every match use this birth date, so only names, dates and providers decide a
// match.
const Date kBirth = D(1970, 3, 5);

TEST(ServiceMatchingYears, FromTheFirstDaysYearToTheLastDaysPlusOneForNovemberAndDecember) {
  struct Case {
    Date from, to;
    int first, last;
  } cases[] = {
      {D(2012, 10, 15), D(2012, 11, 20), 2012, 2013},
      {D(2012, 10, 15), D(2012, 10, 20), 2012, 2012},
      {D(2011, 12, 20), D(2012, 1, 10), 2011, 2012},  // January is not above 10
      {D(2013, 5, 10), Date::Zero(), 2013, 2014},     // 30.12.1899: raised to 2013, December adds one
      {D(2013, 5, 10), D(2012, 3, 1), 2013, 2013},    // a last day before the first: raised
      {Date(), Date(), 1899, 1900},                   // absent days count as 30.12.1899
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from.ToDmy() + " - " + c.to.ToDmy());
    // Only the pair of years is checked here; whether a year's database exists is left to the
    // matching.
    const ServiceMatching::Years years = ServiceMatching::YearsOf(c.from, c.to);
    EXPECT_EQ(years.first, c.first);
    EXPECT_EQ(years.last, c.last);
  }
}

// A service recorded under a case, as the register holds it.
struct Found {
  // Read back as text: "1" for stays and "5" for polyclinic records in the expectations below.
  std::string vidpom;
  Date startd, finish;
  // Text as the register stores it, with two decimals, e.g. "2013.10"; YearsFound takes its whole
  // part.
  std::string cost;
  int lpuId;
  int selected;
  // Orders only by the columns the Services query sorts by, so provider and tick do not affect the
  // order.
  bool operator<(const Found& o) const {
    return std::tie(vidpom, startd, finish, cost) < std::tie(o.vidpom, o.startd, o.finish, o.cost);
  }
  // Unlike the ordering, equality also compares lpuId and selected, so the expectations check the
  // provider and the tick.
  bool operator==(const Found& o) const = default;
};

// The insurer 2778's copy with person 1 (ИВАНОВ ПЁТР ИВАНОВИЧ), its providers, and treatment
// databases of the years a test asks for, named in FSS.ini.
class ServiceMatchingTest : public ::testing::Test {
 protected:
  // The register holds this person in upper case while Record uses capitalised names; the names
  // test relies on the difference.
  ServiceMatchingTest() { reg.AddPerson(1, "ИВАНОВ", "ПЁТР", "ИВАНОВИЧ", kBirth); }

  // Each year gets provider 1 with the case's OGRN and provider 2 with another OGRN, so a test can
  // place a service at the wrong provider.
  test::TreatmentYear& Year(int year) {
    // Held by unique_ptr so the returned reference stays valid when a later Year call grows the
    // vector.
    auto& y = years.emplace_back(std::make_unique<test::TreatmentYear>(year));
    y->hospital.AddLpu(1, kCaseLpuOgrn);
    y->hospital.AddLpu(2, kOtherLpuOgrn);
    return *y;
  }
  // Must follow every Year call and every added row, since only the years present now get a
  // section. `extra` appends sections for years without a database.
  void WriteIni(const std::string& extra = {}) {
    std::string sections;
    for (const auto& y : years) {
      y->Close();  // what the test added is committed for the matching's connections
      sections += y->IniSection();
    }
    // The register path and RunMode point the matching at this fixture's register as insurer 2778.
    module.dir.WriteIni("[Options]\nFSSDb=" + module.dir.RegisterPath() + "\nRunMode=SMO_2778\n" + sections +
                        extra);
  }
  // A stay of person 1 at the case's provider; its cost tells where it was found.
  test::HospitalStay Stay(Date from, Date to, double cost, int lpu = 1) {
    test::HospitalStay s;
    s.family = "ИВАНОВ";
    s.name = "ПЁТР";
    s.father = "ИВАНОВИЧ";
    s.dr = kBirth;
    s.startd = from;
    s.finish = to;
    s.lpu = lpu;
    // Scaled to four decimals with rounding: 2013.10 becomes 20131000, i.e. 2013.1000, so the
    // fraction marks the row and the whole part the year.
    s.cost = Decimal(static_cast<std::int64_t>(cost * 10000 + 0.5), 4);
    // Set explicitly to zero so only `cost` varies between stays.
    s.onechCost = Decimal(0, 4);
    return s;
  }
  // Polyclinic records name the provider by OGRN, not by number, and use capitalised names, unlike
  // Stay.
  test::PolyclinicRecord Record(Date from, Date to, double cost, const std::string& ogrn = kCaseLpuOgrn) {
    test::PolyclinicRecord r;
    r.fam = "Иванов";
    r.im = "Пётр";
    r.ot = "Иванович";
    r.dr = kBirth;
    r.dZa = from;
    r.dPUsl = to;
    r.summ = cost;
    r.lpuOgrn = ogrn;
    return r;
  }
  // nPp picks the register person; nId counts up from 501 so each case gets a distinct number.
  std::int64_t AddCase(Date from, Date to, std::int64_t nPp = 1) {
    InsurerCase c;
    c.nPp = nPp;
    c.nId = nextNId++;
    c.dataNl = from;
    c.dataOl = to;
    return reg.AddCase(c);
  }
  // The lists on the case, as a click in the window leaves them.
  void Show(std::int64_t caseId) {
    dm.Tree.Close();
    dm.Tree.Open();
    dm.Tree.FetchAll();
    // A failed assertion here ends only Show; callers go on with whatever case is current.
    ASSERT_TRUE(dm.GoToSmoCase(caseId));
  }
  // Goes to the case first, because Match works on the case the data module stands on.
  bool MatchCase(std::int64_t caseId) {
    Show(caseId);
    return matching.Match();
  }
  // Reads the committed register through the read transaction, sorted as Found::operator< sorts,
  // so whole vectors can be compared.
  std::vector<Found> Services(std::int64_t caseId) {
    fb::Query q(dm.FSS_t_read,
                "select vidpom, startd, finish, cost, lpu_id, selected from findeduslug where medp_id=:id "
                "order by vidpom, startd, finish, cost");
    q.SetParam("id", caseId);
    std::vector<Found> found;
    for (q.Open(); !q.Eof(); q.Next())
      found.push_back({q.FieldAt(0).AsText(), q.FieldAt(1).AsDate(), q.FieldAt(2).AsDate(),
                       q.FieldAt(3).AsText(), static_cast<int>(q.FieldAt(4).AsInt()),
                       static_cast<int>(q.FieldAt(5).AsInt())});
    return found;
  }
  // The years whose databases gave the case's services: the whole part of each cost.
  std::set<int> YearsFound(std::int64_t caseId) {
    // A set, so a year that gave several services counts once.
    std::set<int> found;
    for (const Found& f : Services(caseId)) found.insert(std::stoi(f.cost));
    return found;
  }

  // Declaration order matters: dm, ui, reg and matching all refer into module, which must be built
  // first.
  test::TestDataModule module{"SMO_2778"};
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  test::InsurerRegister reg{dm.FSS_t_write};
  std::vector<std::unique_ptr<test::TreatmentYear>> years;
  ServiceMatching matching{dm, ui};
  // Start of the nId sequence used by AddCase.
  std::int64_t nextNId = 501;
};

// The indexes of db/treatment are those the two look-ups are planned by, case by case: none
// reads the whole year of a database.
TEST_F(ServiceMatchingTest, TheTreatmentScriptsHaveTheIndexesOfBothLookUps) {
  test::TreatmentYear& y = Year(2013);
  // Distinct surnames and spread dates make a table large enough that the planner shows whether it
  // uses the indexes.
  for (int i = 0; i < 200; ++i) {  // a year of many patients
    // i % 12 and i % 28 keep every month and day valid.
    test::HospitalStay stay = Stay(D(2013, 1 + i % 12, 1 + i % 28), D(2013, 1 + i % 12, 1 + i % 28), i);
    stay.family += std::to_string(i);
    y.hospital.AddStay(stay);
    test::PolyclinicRecord record = Record(stay.startd, stay.finish, i);
    record.fam += std::to_string(i);
    y.polyclinic.AddRecord(record);
  }
  WriteIni();
  // Opens the 2013 databases directly, without the matching, so the plans can be asked for.
  ASSERT_TRUE(dm.ConnectYear(2013, ui, TDM::MissingYearSection::Tell));
  const std::string stacPlan = fb::Query(dm.tr_stac_read, kFindStac1Sql).Plan();
  const std::string polPlan = fb::Query(dm.tr_pol_read, kFindPol1Sql).Plan();
  EXPECT_NE(stacPlan.find("HOSPREC_PERSON"), std::string::npos) << stacPlan;
  EXPECT_NE(polPlan.find("STATTALON_UPPER_FAM"), std::string::npos) << polPlan;
  // The stay look-up must not scan anything naturally; for polyclinic records only the text "S
  // NATURAL" is barred.
  EXPECT_EQ(stacPlan.find("NATURAL"), std::string::npos) << stacPlan;
  EXPECT_EQ(polPlan.find("S NATURAL"), std::string::npos) << polPlan;
  dm.CloseYear();
}

// Each year's database holds the same two stays, costed year+0.10 and year+0.20, so YearsFound
// names the databases that answered.
TEST_F(ServiceMatchingTest, SearchesEveryYearTheCaseTouchesAndTheNextAfterNovemberOrDecember) {
  for (int year : {2011, 2012, 2013}) {
    test::TreatmentYear& y = Year(year);
    y.hospital.AddStay(Stay(D(2012, 10, 16), D(2012, 10, 18), year + 0.10));
    y.hospital.AddStay(Stay(D(2011, 12, 21), D(2011, 12, 25), year + 0.20));
  }
  WriteIni();
  const struct {
    Date from, to;
    std::set<int> years;
  } cases[] = {
      {D(2012, 10, 15), D(2012, 11, 20), {2012, 2013}},
      {D(2012, 10, 15), D(2012, 10, 20), {2012}},
      {D(2011, 12, 20), D(2012, 1, 10), {2011, 2012}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToDmy() + " - " + c.to.ToDmy());
    // A new case each time, so services found earlier do not mix in.
    const std::int64_t id = AddCase(c.from, c.to);
    EXPECT_TRUE(MatchCase(id));
    EXPECT_EQ(YearsFound(id), c.years);
  }
  EXPECT_TRUE(ui.messages.empty());  // 2014 and 2010 have no section: passed over in silence
}

TEST_F(ServiceMatchingTest, AStayBegunAfterTheLastDayIsListedARecordEndedAfterItIsNot) {
  test::TreatmentYear& y = Year(2013);
  y.hospital.AddStay(Stay(D(2013, 5, 12), D(2013, 5, 18), 10));        // within
  y.hospital.AddStay(Stay(D(2013, 6, 1), D(2013, 6, 9), 11));          // begun after the last day
  y.hospital.AddStay(Stay(D(2013, 5, 15), D(2013, 5, 25), 12));        // begun within, ended after
  y.hospital.AddStay(Stay(D(2013, 5, 1), D(2013, 5, 12), 13));         // begun before the first day
  y.hospital.AddStay(Stay(D(2013, 5, 12), D(2013, 5, 18), 14, 2));     // another provider
  y.polyclinic.AddRecord(Record(D(2013, 5, 10), D(2013, 5, 20), 20));  // within, both days included
  y.polyclinic.AddRecord(Record(D(2013, 5, 15), D(2013, 5, 21), 21));  // ended after the last day
  y.polyclinic.AddRecord(Record(D(2013, 5, 9), D(2013, 5, 15), 22));   // begun before the first day
  y.polyclinic.AddRecord(Record(D(2013, 5, 12), D(2013, 5, 14), 23, kOtherLpuOgrn));
  WriteIni();
  const std::int64_t id = AddCase(D(2013, 5, 10), D(2013, 5, 20));
  EXPECT_TRUE(MatchCase(id));
  // Only stay 10, the late-begun stay 11 and record 20 are kept; all at provider 1 and unticked.
  const std::vector<Found> expected = {
      {"1", D(2013, 5, 12), D(2013, 5, 18), "10.00", 1, 0},
      {"1", D(2013, 6, 1), D(2013, 6, 9), "11.00", 1, 0},
      {"5", D(2013, 5, 10), D(2013, 5, 20), "20.00", 1, 0},
  };
  EXPECT_EQ(Services(id), expected);
}

TEST_F(ServiceMatchingTest, ALastDayOf30December1899TakesEverythingFromTheFirstDayAndNoLastDayNothing) {
  test::TreatmentYear& y = Year(2013);
  y.hospital.AddStay(Stay(D(2013, 7, 1), D(2013, 7, 9), 10));
  y.hospital.AddStay(Stay(D(2013, 5, 1), D(2013, 5, 9), 11));  // before the first day
  y.polyclinic.AddRecord(Record(D(2013, 8, 1), D(2013, 8, 20), 20));
  y.polyclinic.AddRecord(Record(D(2013, 5, 1), D(2013, 5, 20), 21));  // before the first day
  WriteIni();
  // Two cases of person 1 with the same first day: one ends on 30.12.1899, the other has no last
  // day.
  const std::int64_t zero = AddCase(D(2013, 5, 10), Date::Zero());
  const std::int64_t none = AddCase(D(2013, 5, 10), Date());
  EXPECT_TRUE(MatchCase(zero));
  // Both rows from the first day on are found, the July stay and the August record; those before
  // it are not.
  EXPECT_EQ(YearsFound(zero), (std::set<int>{10, 20}));
  EXPECT_TRUE(MatchCase(none));
  // With no last day nothing is searched and nothing is reported.
  EXPECT_TRUE(Services(none).empty());
  EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ServiceMatchingTest, NamesAreComparedAsTheRegisterHoldsThem) {
  // Names of case 2 are capitalised, and it finds none of the services that the upper-case person
  // 1 finds.
  reg.AddPerson(2, "Иванов", "Пётр", "Иванович", kBirth);  // the same person, not in upper case
  test::TreatmentYear& y = Year(2013);
  y.hospital.AddStay(Stay(D(2013, 5, 12), D(2013, 5, 18), 10));
  y.polyclinic.AddRecord(Record(D(2013, 5, 12), D(2013, 5, 14), 20));
  WriteIni();
  const std::int64_t upper = AddCase(D(2013, 5, 10), D(2013, 5, 20), 1);
  const std::int64_t capitalised = AddCase(D(2013, 5, 10), D(2013, 5, 20), 2);
  MatchCase(upper);
  MatchCase(capitalised);
  EXPECT_EQ(YearsFound(upper), (std::set<int>{10, 20}));
  EXPECT_TRUE(Services(capitalised).empty());
}

TEST_F(ServiceMatchingTest, MatchingAgainAfterTheLastDayChangedAddsOnlyTheNewServicesAndKeepsTheTicks) {
  test::TreatmentYear& y = Year(2013);
  y.polyclinic.AddRecord(Record(D(2013, 5, 12), D(2013, 5, 14), 20));
  y.polyclinic.AddRecord(Record(D(2013, 5, 21), D(2013, 5, 28), 21));
  WriteIni();
  const std::int64_t id = AddCase(D(2013, 5, 10), D(2013, 5, 20));
  Show(id);
  // Opening the panel searches the case and lists only record 20; record 21 ends after 20 May.
  matching.DetailShown();
  ASSERT_EQ(dm.findedusl1.RecordCount(), 1);
  // Ticking the listed row and saving it stores selected = 1 in findeduslug.
  dm.findedusl1.SetField("SELECTED", 1);
  matching.SaveTick();

  matching.CaseClicked();
  // Extending the last day to 31 May brings record 21 inside the period.
  dm.Medp2.SetField("DATA_OL", D(2013, 5, 31));
  ASSERT_TRUE(dm.Medp2.Post());  // saved, then matched for the new period
  // Record 20 keeps its tick and is not added twice; record 21 comes in unticked.
  const std::vector<Found> expected = {
      {"5", D(2013, 5, 12), D(2013, 5, 14), "20.00", 1, 1},
      {"5", D(2013, 5, 21), D(2013, 5, 28), "21.00", 1, 0},
  };
  EXPECT_EQ(Services(id), expected);

  // The same period again finds nothing new and searches nothing.
  EXPECT_FALSE(matching.Match());
  matching.CaseClicked();
  // A change that leaves the period alone must not trigger a search on save.
  dm.Medp2.SetField("N_ST", "42");
  ASSERT_TRUE(dm.Medp2.Post());
  EXPECT_EQ(Services(id), expected);
}

TEST_F(ServiceMatchingTest, AClickedCaseIsNotSearchedWhenItsPanelOpensAnotherCaseIs) {
  test::TreatmentYear& y = Year(2013);
  y.polyclinic.AddRecord(Record(D(2013, 5, 12), D(2013, 5, 14), 20));
  WriteIni();
  const std::int64_t clicked = AddCase(D(2013, 5, 10), D(2013, 5, 20));
  const std::int64_t opened = AddCase(D(2013, 5, 11), D(2013, 5, 19));
  Show(clicked);
  // The click marks the case so the panel opening right after it does not search.
  matching.CaseClicked();
  matching.DetailShown();
  // Nothing listed and nothing recorded for the clicked case.
  EXPECT_EQ(dm.findedusl1.RecordCount(), 0);
  EXPECT_TRUE(Services(clicked).empty());

  Show(opened);
  // A case reached without a click is searched when the panel opens.
  matching.DetailShown();
  ASSERT_EQ(dm.findedusl1.RecordCount(), 1);
  // The list shows the provider's name and the kind of care, not just their codes.
  EXPECT_EQ(dm.findedusl1.FieldByName("LPU_NAME").AsText(), "ГБУЗ ГБ №2");
  EXPECT_EQ(dm.findedusl1.FieldByName("NAIM").AsText(), "АПП");
  // Opening the panel again lists what is recorded without searching.
  EXPECT_FALSE(matching.Match());
}

TEST_F(ServiceMatchingTest, AClickAfterAClosedPanelReadsTheCaseListAgain) {
  WriteIni();
  const std::int64_t first = AddCase(D(2013, 5, 10), D(2013, 5, 20));
  const std::int64_t second = AddCase(D(2013, 5, 11), D(2013, 5, 19));
  Show(second);
  // With the panel still open the click is ignored and returns false.
  EXPECT_FALSE(matching.CaseClicked());
  matching.DetailClosed();
  // After DetailClosed a click reopens the case list, placed on its first row.
  EXPECT_TRUE(matching.CaseClicked());
  EXPECT_EQ(dm.Medp2.RecNo(), 0);
  EXPECT_EQ(dm.Medp2.RecordCount(), 2);
  // The row order is not fixed, so either case may come first.
  EXPECT_TRUE(dm.Medp2.FieldByName("ID").AsInt() == first || dm.Medp2.FieldByName("ID").AsInt() == second);
  EXPECT_FALSE(matching.CaseClicked());  // the flag was cleared
}

TEST_F(ServiceMatchingTest, ClearingTheAnswerMarkAsksOnceAtTheSaveAndNoKeepsTheRowInEditing) {
  WriteIni();
  InsurerCase sent;
  // A case already sent to the insurer, with its upload date set.
  sent.omsUpload = D(2013, 6, 10);
  const std::int64_t id = reg.AddCase(sent);
  Show(id);
  auto stored = [&] {
    fb::Query q(dm.FSS_t_read, "select oms_upload2, oms_upload from medp where id=:id");
    q.SetParam("id", id);
    q.Open();
    return q.FieldAt(0).AsText() + "|" + (q.FieldAt(1).IsNull() ? "null" : q.FieldAt(1).AsText());
  };

  dm.Medp2.SetField("OMS_UPLOAD2", 0);
  // Clearing the mark also clears the upload date in the row before any save.
  EXPECT_TRUE(dm.Medp2.FieldByName("OMS_UPLOAD").IsNull());
  ui.answers = {false};
  // Answering no refuses the save: the row stays in editing with the cleared mark, and the
  // register keeps mark 1 and the date.
  EXPECT_FALSE(dm.Medp2.Post());
  EXPECT_TRUE(dm.Medp2.IsEditing());
  EXPECT_EQ(dm.Medp2.FieldByName("OMS_UPLOAD2").AsInt(), 0);
  EXPECT_EQ(stored(), "1|10.06.2013");
  ASSERT_EQ(ui.questions.size(), 1u);
  EXPECT_EQ(ui.questions[0].title, "Информация");
  EXPECT_EQ(ui.questions[0].text, "Вы действительно хотите снять флаг выгрузки?");
  EXPECT_TRUE(ui.messages.empty());

  ui.answers = {true};
  // A yes stores both the cleared mark and a null date.
  EXPECT_TRUE(dm.Medp2.Post());
  EXPECT_EQ(stored(), "0|null");
  EXPECT_EQ(ui.questions.size(), 2u);

  // Once confirmed, other changes save without a question.
  dm.Medp2.SetField("N_ST", "18");
  EXPECT_TRUE(dm.Medp2.Post());
  EXPECT_EQ(ui.questions.size(), 2u);
}

TEST_F(ServiceMatchingTest, AYearWhoseDatabaseCannotBeOpenedIsToldAndSkipped) {
  test::TreatmentYear& y = Year(2013);
  // The stay's cost is 2013, so YearsFound shows that the 2013 database answered.
  y.hospital.AddStay(Stay(D(2012, 10, 16), D(2012, 10, 18), 2013));
  // The 2012 section names database files that do not exist.
  WriteIni("[2012]\nStacDB=" + module.dir.Path() + "/missing_stac.fdb\nPolDB=" + module.dir.Path() +
           "/missing_pol.fdb\n");
  const std::int64_t id = AddCase(D(2012, 10, 15), D(2012, 11, 20));
  EXPECT_TRUE(MatchCase(id));
  // The case touches 2012 and, through November, 2013; the failed 2012 is skipped and 2013 still
  // searched.
  EXPECT_EQ(YearsFound(id), std::set<int>{2013});
  // One error message, naming only the hospital file that could not be opened.
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");
  EXPECT_EQ(ui.LastMessage().text, "Ошибка подключения к базе: " + module.dir.Path() + "/missing_stac.fdb");
}

// FIND_SMOUSL itself, called as the matching calls it.
TEST_F(ServiceMatchingTest, TheProcedureRecordsOnlyServicesTheListCanShowAndEachOnce) {
  // The calls record services against this case; each expected flag says whether its call adds a
  // row.
  const std::int64_t id = AddCase(D(2013, 5, 10), D(2013, 5, 20));
  struct Call {
    int vidpom;
    Value lpuId, ogrn;
    const char* what;
    bool recorded;
  } calls[] = {
      {5, Value(), kCaseLpuOgrn, "a polyclinic record: the provider from its OGRN", true},
      {5, Value(), kCaseLpuOgrn, "the same record again", false},
      {5, Value(), "1027899999999", "an OGRN the register does not know", false},
      {2, 1, Value(), "a stay", true},
      {2, 7, Value(), "a provider number the register does not know", false},
      {12, 1, Value(), "a kind of care medp_t does not have", false},
  };
  fb::Query proc(
      dm.FSS_t_write,
      "EXECUTE PROCEDURE FIND_SMOUSL (?vidpom, ?startd, ?finish, ?diag, ?cost, ?medp_id, ?lpu_id, ?ogrn)");
  std::size_t expected = 0;
  for (const Call& c : calls) {
    SCOPED_TRACE(c.what);
    // Each call is committed on its own, so Services reads what that call alone left.
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::Commit);
    proc.SetParam("vidpom", c.vidpom);
    proc.SetParam("startd", D(2013, 5, 12));
    proc.SetParam("finish", D(2013, 5, 14));
    proc.SetParam("diag", "S72.0");
    proc.SetParam("cost", Decimal(123456, 4));
    proc.SetParam("medp_id", id);
    proc.SetParam("lpu_id", c.lpuId);
    // Value() passes null: polyclinic calls give only an OGRN, stays only a provider number.
    proc.SetParam("ogrn", c.ogrn);
    proc.Execute();
    unit.Commit();
    // Counts only the calls that should record, so duplicates and unknown providers must add
    // nothing.
    expected += c.recorded;
    ASSERT_EQ(Services(id).size(), expected);
    // Both the OGRN and provider number 1 resolve to provider 1, and a new row is never ticked.
    EXPECT_EQ(Services(id).back().lpuId, 1);
    EXPECT_EQ(Services(id).back().selected, 0);
  }
}

}  // namespace
}  // namespace fssreg
