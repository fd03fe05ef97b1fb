#include "tfoms/LoadAnswer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/TDM.h"
#include "fb/Query.h"
#include "fb/WriteUnit.h"
#include "fixtures/AnswerPairFiles.h"
#include "fixtures/InsurerRegister.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TestPaths.h"
#include "fixtures/TreatmentYear.h"
#include "smo/ExportAnswer.h"

namespace fssreg {
namespace {

using test::AnswerCaseRecord;
using test::AnswerServiceRecord;
using test::HospitalStay;
using test::PolyclinicRecord;

// The register's providers: a hospital by its code 1, a polyclinic by its OGRN.
constexpr const char* kHospitalOgrn = "1027800000011";
constexpr const char* kPolyclinicOgrn = "1027800000022";
// Ivanov's cases: a stay at the hospital, a visit at the polyclinic, another stay.
constexpr int kStayCase = 17;
constexpr int kVisitCase = 42;
constexpr int kOtherCase = 43;
constexpr const char* kCaseFile = "opl_2778_0211.dbf";
constexpr const char* kServiceFile = "OplUsl_2778_0211.dbf";
constexpr const char* kNotFoundLine = " не найдена в реестрах мед.помощи";

Date D(int year, int month, int day) { return Date::FromYmd(year, month, day); }
Date Plus(Date date, int days) { return Date::FromDays(date.Days() + days); }

// A register with two providers, the person Ivanov with three cases, a data module started on it,
// the hospital and polyclinic databases of 2010 and 2011 named in FSS.ini, and a folder for the
// insurer's answer.
class LoadAnswerTest : public ::testing::Test {
 protected:
  LoadAnswerTest() {
    module.dir.RunSql(
        std::string("insert into lpu (lpu_id, name, ogrn) values (1, 'ГКБ №1', '") + kHospitalOgrn +
        "')@insert into lpu (lpu_id, name, ogrn) values (2, 'ГП №2', '" + kPolyclinicOgrn +
        "')@insert into enter_fss (id, fam, im, ot, dr, data_ns, months, years)"
        " values (5, 'ИВАНОВ', 'ИВАН', 'ИВАНОВИЧ', '1970-05-01', '2010-03-01', 3, 2010)@" +
        Case(kStayCase, kHospitalOgrn) + Case(kVisitCase, kPolyclinicOgrn) + Case(kOtherCase, kHospitalOgrn));
    WriteIni(y2010.IniSection() + y2011.IniSection());
  }
  static std::string Case(int id, const char* ogrn) {
    return "insert into medp (id, n_pp, l_ogrn, type_h, data_nl, data_ol, kod_d, sum_l, months, years) "
           "values (" +
           std::to_string(id) + ", 5, '" + ogrn +
           "', '1', '2010-03-02', '2010-03-09', 'S72.0', 999, 3, 2010)@";
  }
  void WriteIni(const std::string& sections) {
    module.dir.WriteIni("[Options]\nFSSDb=" + module.dir.RegisterPath() + "\nRunMode=TFOMS\n" + sections);
  }

  // Ivanov's stay at hospital 1 of `kind` from `start` for `days` days.
  static HospitalStay Stay(Date start, int days, const std::string& diag, int64_t costKopecks, int kind = 1) {
    HospitalStay stay;
    stay.family = "ИВАНОВ";
    stay.name = "ИВАН";
    stay.father = "ИВАНОВИЧ";
    stay.dr = D(1970, 5, 1);
    stay.tipStac = kind;
    stay.startd = start;
    stay.finish = Plus(start, days);
    stay.diag = diag;
    stay.cost = Decimal(costKopecks * 100, 4);
    return stay;
  }
  // Ivanov's accepted record at the polyclinic from `start` for `days` days.
  static PolyclinicRecord Visit(Date start, int days, double summ) {
    PolyclinicRecord record;
    record.fam = "Иванов";
    record.im = "Иван";
    record.ot = "Иванович";
    record.dr = D(1970, 5, 1);
    record.dZa = start;
    record.dPUsl = Plus(start, days);
    record.lpuOgrn = kPolyclinicOgrn;
    record.summ = summ;
    return record;
  }
  // The insurer's record of a service of case `nId`.
  static AnswerServiceRecord Service(int64_t nId, int vidpom, Date start, int days, const std::string& diag,
                                     int64_t costKopecks, int selected = 1) {
    AnswerServiceRecord r;
    r.nId = nId;
    r.vidpom = vidpom;
    r.startd = start;
    r.finish = Plus(start, days);
    r.diag = diag;
    r.cost = Decimal(costKopecks, 2);
    r.lpuId = vidpom == 5 ? 2 : 1;
    r.selected = selected;
    return r;
  }
  static AnswerCaseRecord CaseAnswer(int64_t nId) {
    AnswerCaseRecord r;
    r.nId = nId;
    r.nSt = "СЧ-" + std::to_string(nId);
    r.dSt = D(2011, 2, 10);
    r.sumS = 1500.25;
    r.sPol = "ХЖ";
    r.nPol = "777";
    r.typeH = "2";
    r.dataNl = D(2010, 3, 3);
    r.dataOl = D(2010, 3, 8);
    r.kodD = "S72.1";
    return r;
  }

  void Answer(const std::vector<AnswerServiceRecord>& services, const std::vector<AnswerCaseRecord>& cases,
              const std::string& serviceFile = kServiceFile) {
    test::WriteAnswerServiceFile(files.File(serviceFile), services);
    test::WriteAnswerCaseFile(files.File(kCaseFile), cases);
  }
  LoadAnswerResult Load() {
    y2010.Close();
    y2011.Close();
    return RunLoadAnswer(dm, ui, {files.File(kCaseFile)});
  }

  std::vector<std::string> Rows(const std::string& sql) {
    fb::Query query(dm.FSS_t_read, sql);
    std::vector<std::string> rows;
    for (query.Open(); !query.Eof(); query.Next()) {
      std::string row;
      for (int i = 0; i < query.FieldCount(); ++i) row += (i ? "|" : "") + query.FieldAt(i).AsText();
      rows.push_back(row);
    }
    return rows;
  }
  // The stored services in id order.
  std::vector<std::string> Services() {
    return Rows(
        "select medp_id,vidpom,startd,finish,diag,cost,cost_tfoms,lpu_id,selected from findeduslug order by "
        "id");
  }
  // The columns of the cases that an answer sets, in id order.
  std::vector<std::string> CaseRows() {
    return Rows(
        "select id,sum_l,sum_s,n_st,d_st,lpu_remove,s_pol,n_pol,type_h,data_nl,data_ol,kod_d,"
        "trim(iif(oms_upload=current_date,'today',iif(oms_upload is null,'','other'))) from medp order by "
        "id");
  }
  std::string Cost(int64_t caseId) {
    return Rows("select sum_l from medp where id=" + std::to_string(caseId)).at(0);
  }
  // The services' fund costs, in id order.
  std::vector<std::string> FundCosts() { return Rows("select cost_tfoms from findeduslug order by id"); }

  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  test::TreatmentYear y2010{2010};
  test::TreatmentYear y2011{2011};
  test::TempDir files;
};

TEST_F(LoadAnswerTest, StoresEveryServiceWithBothCostsAndSetsTheAnsweredCases) {
  // The hospital writes the diagnosis with a Latin T; the insurer typed a Cyrillic Т.
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "T21.3", 1234567));
  y2010.hospital.AddStay(Stay(D(2010, 4, 1), 3, "S72.0", 30000));
  y2010.polyclinic.AddRecord(Visit(D(2010, 3, 10), 2, 543.25));
  Answer({Service(kStayCase, 1, D(2010, 3, 2), 7, "Т21.3", 1200000),
          Service(kStayCase, 1, D(2010, 4, 1), 3, "S72.0", 25000, 0),  // found, not marked by the insurer
          Service(kVisitCase, 5, D(2010, 3, 10), 2, "S72.0", 50000)},
         {CaseAnswer(kStayCase), CaseAnswer(kVisitCase)});

  const LoadAnswerResult result = Load();
  ASSERT_EQ(result.outcome, Outcome::Done) << ui.MessageTexts().size();
  EXPECT_EQ(result.message->text, "Успешно загружено!");
  EXPECT_EQ(result.records, 3);
  EXPECT_EQ(result.cases, 2);
  EXPECT_TRUE(result.errors.Empty());
  // The stored diagnosis keeps the insurer's spelling.
  EXPECT_EQ(Services(), (std::vector<std::string>{
                            "17|1|02.03.2010|09.03.2010|Т21.3|12000.00|12345.67|1|1",
                            "17|1|01.04.2010|04.04.2010|S72.0|250.00|300.00|1|0",
                            "42|5|10.03.2010|12.03.2010|S72.0|500.00|543.25|2|1",
                        }));
  // sum_l: the fund's costs of the marked services only; the other columns as the insurer answered.
  EXPECT_EQ(CaseRows(),
            (std::vector<std::string>{
                "17|12345.67|1500.25|СЧ-17|10.02.2011|0|ХЖ|777|2|03.03.2010|08.03.2010|S72.1|today",
                "42|543.25|1500.25|СЧ-42|10.02.2011|0|ХЖ|777|2|03.03.2010|08.03.2010|S72.1|today",
                "43|999.00||||0|||1|02.03.2010|09.03.2010|S72.0|",
            }));
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

// A service is looked for in the year of its last day, then in each following year with a section.
TEST_F(LoadAnswerTest, EachServiceIsFoundInTheFirstYearFromItsLastDayThatHoldsIt) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 5, "A1", 11100));
  y2011.hospital.AddStay(Stay(D(2010, 12, 20), 10, "A2", 22200));  // ends in 2010, paid in 2011
  y2010.hospital.AddStay(Stay(D(2010, 5, 1), 5, "A3", 33300));     // in both: the first year counts
  y2011.hospital.AddStay(Stay(D(2010, 5, 1), 5, "A3", 44400));
  y2011.polyclinic.AddRecord(Visit(D(2011, 1, 10), 1, 55.5));
  y2010.polyclinic.AddRecord(Visit(D(2011, 1, 10), 1, 66.6));  // an earlier year is never searched
  // In file order the years change back and forth: each service gets its own year's cost.
  Answer({Service(kStayCase, 1, D(2010, 3, 2), 5, "A1", 100),
          Service(kStayCase, 1, D(2010, 12, 20), 10, "A2", 100),
          Service(kVisitCase, 5, D(2011, 1, 10), 1, "", 100),
          Service(kStayCase, 1, D(2010, 5, 1), 5, "A3", 100)},
         {CaseAnswer(kStayCase), CaseAnswer(kVisitCase)});
  ASSERT_EQ(Load().outcome, Outcome::Done);
  EXPECT_EQ(FundCosts(), (std::vector<std::string>{"111.00", "222.00", "55.50", "333.00"}));
  EXPECT_EQ(Cost(kStayCase), "666.00");
}

TEST_F(LoadAnswerTest, AYearWithoutSectionEndsTheSearch) {
  y2011.hospital.AddStay(Stay(D(2010, 12, 20), 10, "A2", 22200));
  WriteIni(y2010.IniSection());  // 2011 has no section: the stay there is never seen
  Answer({Service(kStayCase, 1, D(2010, 12, 20), 10, "A2", 100)}, {CaseAnswer(kStayCase)});
  const LoadAnswerResult result = Load();
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_EQ(result.errors.Lines(),
            (std::vector<std::string>{"   - запись с номером 17" + std::string(kNotFoundLine)}));
  EXPECT_TRUE(ui.messages.empty());  // a year without a section is passed over in silence
}

// Kind 5 is polyclinic care, searched only in the polyclinic; any other kind only in the hospital,
// as that kind of hospital care.
TEST_F(LoadAnswerTest, TheKindOfCareChoosesTheDatabaseAndTheKindOfStay) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 5, "S72.0", 10000, 2));
  // Hospital 1 keeps a polyclinic as well: its records name it by its OGRN.
  PolyclinicRecord visit = Visit(D(2010, 4, 2), 5, 200);
  visit.lpuOgrn = kHospitalOgrn;
  y2010.polyclinic.AddRecord(visit);
  y2010.hospital.AddStay(Stay(D(2010, 5, 2), 5, "", 30000, 5));
  struct Row {
    const char* what;
    int vidpom;
    Date start;
    const char* diag;
    bool found;
  };
  const Row rows[] = {
      {"a stay of kind 2 as kind 2", 2, D(2010, 3, 2), "S72.0", true},
      {"a stay of kind 2 as kind 1", 1, D(2010, 3, 2), "S72.0", false},
      {"a polyclinic record as kind 5", 5, D(2010, 4, 2), "S72.0", true},
      {"a polyclinic record as hospital care", 1, D(2010, 4, 2), "S72.0", false},
      {"a hospital stay of kind 5 as kind 5", 5, D(2010, 5, 2), "", false},
  };
  y2010.Close();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Answer({Service(kStayCase, row.vidpom, row.start, 5, row.diag, 100)}, {CaseAnswer(kStayCase)});
    const LoadAnswerResult result = Load();
    EXPECT_EQ(result.outcome, row.found ? Outcome::Done : Outcome::Refused);
  }
  EXPECT_EQ(FundCosts(), (std::vector<std::string>{"100.00", "200.00"}));
}

// A second intake of an answer finds the services of the first by case and days and updates them;
// within one answer the second record of the same days updates the row the first one added.
TEST_F(LoadAnswerTest, ServicesWithTheSameCaseAndDaysAreUpdatedNotAdded) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 10000));
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.9", 20000));
  Answer({Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 500),
          Service(kOtherCase, 1, D(2010, 3, 2), 7, "S72.0", 600)},
         {CaseAnswer(kStayCase), CaseAnswer(kOtherCase)});
  ASSERT_EQ(Load().outcome, Outcome::Done);

  Answer({Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 700, 0),
          Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.9", 800)},
         {CaseAnswer(kStayCase)});
  ASSERT_EQ(Load().outcome, Outcome::Done);
  EXPECT_EQ(Services(), (std::vector<std::string>{"17|1|02.03.2010|09.03.2010|S72.9|8.00|200.00|1|1",
                                                  "43|1|02.03.2010|09.03.2010|S72.0|6.00|100.00|1|1"}));
  EXPECT_EQ(Cost(kStayCase), "200.00");
}

// The insurer writes a placeholder for a case without a marked service: stored as it is, without a
// search, and the case is loaded; its cost then has no value.
TEST_F(LoadAnswerTest, APlaceholderIsStoredWithoutSearchAndLoadsItsCase) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 10000));
  Answer({AnswerServiceRecord::Placeholder(kVisitCase), Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 500),
          AnswerServiceRecord::Placeholder(kOtherCase)},
         {CaseAnswer(kStayCase), CaseAnswer(kVisitCase), CaseAnswer(kOtherCase)});
  const LoadAnswerResult result = Load();
  ASSERT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.cases, 3);
  EXPECT_EQ(Services(), (std::vector<std::string>{"42|0|30.12.1899|30.12.1899||0.00|0.00|0|0",
                                                  "17|1|02.03.2010|09.03.2010|S72.0|5.00|100.00|1|1",
                                                  "43|0|30.12.1899|30.12.1899||0.00|0.00|0|0"}));
  EXPECT_EQ(Rows("select id,sum_l,n_st from medp order by id"),
            (std::vector<std::string>{"17|100.00|СЧ-17", "42||СЧ-42", "43||СЧ-43"}));
}

// Every record is decided on its own. A service not found refuses the whole answer: nothing of it
// stays, and each such record is named.
TEST_F(LoadAnswerTest, AServiceNotFoundRefusesTheWholeAnswer) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 10000));
  const AnswerServiceRecord found = Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 500);
  const AnswerServiceRecord missing = Service(kVisitCase, 1, D(2010, 6, 1), 7, "S72.0", 500);
  // A real service of a year without a section is never searched: not found, whatever came before.
  const AnswerServiceRecord unsearchable = Service(kOtherCase, 1, D(2009, 6, 1), 7, "S72.0", 500);
  struct Row {
    const char* what;
    std::vector<AnswerServiceRecord> services;
    std::vector<int> named;
  };
  const Row rows[] = {
      {"not found, then found", {missing, found}, {kVisitCase}},
      {"found, then a year without a section", {found, unsearchable}, {kOtherCase}},
      {"a placeholder, then a year without a section",
       {AnswerServiceRecord::Placeholder(kStayCase), unsearchable},
       {kOtherCase}},
      {"found, not found, found, not found", {found, missing, found, unsearchable}, {kVisitCase, kOtherCase}},
  };
  const std::vector<std::string> casesBefore = CaseRows();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Answer(row.services, {CaseAnswer(kStayCase), CaseAnswer(kVisitCase), CaseAnswer(kOtherCase)});
    const LoadAnswerResult result = Load();
    EXPECT_EQ(result.outcome, Outcome::Refused);
    EXPECT_FALSE(result.message.has_value());
    std::vector<std::string> lines;
    for (int id : row.named) lines.push_back("   - запись с номером " + std::to_string(id) + kNotFoundLine);
    EXPECT_EQ(result.errors.Lines(), lines);
    EXPECT_TRUE(Services().empty());
    EXPECT_EQ(CaseRows(), casesBefore);
    EXPECT_FALSE(dm.FSS_t_write.IsActive());
  }
}

TEST_F(LoadAnswerTest, ACaseWithoutServiceRecordsIsSkipped) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 10000));
  AnswerCaseRecord unknown = CaseAnswer(777);  // LOAD_SMOANSW would refuse it
  unknown.dSt = Date();
  Answer({Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 500)},
         {CaseAnswer(kVisitCase), unknown, CaseAnswer(kStayCase)});
  const LoadAnswerResult result = Load();
  ASSERT_EQ(result.outcome, Outcome::Done);
  EXPECT_EQ(result.cases, 1);
  EXPECT_EQ(Rows("select id,n_st,sum_l from medp order by id"),
            (std::vector<std::string>{"17|СЧ-17|100.00", "42||999.00", "43||999.00"}));
}

// LOAD_SMOANSW refuses a case it does not know and a case without an invoice date (none, or the
// 30.12.1899 the insurer writes for none): each refused case's reasons and an empty line.
TEST_F(LoadAnswerTest, RefusedCasesAreListedWithTheirReasons) {
  AnswerCaseRecord unknownUndated = CaseAnswer(777);
  unknownUndated.dSt = Date();
  AnswerCaseRecord undated = CaseAnswer(kVisitCase);
  undated.dSt = Date::Zero();
  Answer({AnswerServiceRecord::Placeholder(777), AnswerServiceRecord::Placeholder(kVisitCase),
          AnswerServiceRecord::Placeholder(kStayCase)},
         {CaseAnswer(kStayCase), unknownUndated, undated});
  const std::vector<std::string> casesBefore = CaseRows();
  const LoadAnswerResult result = Load();
  EXPECT_EQ(result.outcome, Outcome::Refused);
  EXPECT_EQ(result.errors.Lines(),
            (std::vector<std::string>{"   - запись с номером 777 не найдена в реестре ТФОМС",
                                      "   - номер записи 777: не указана дата счёта", "",
                                      "   - номер записи 42: не указана дата счёта", ""}));
  EXPECT_TRUE(Services().empty());
  EXPECT_EQ(CaseRows(), casesBefore);
}

TEST_F(LoadAnswerTest, TheServiceFileIsFoundWhateverTheCaseOfItsName) {
  for (const char* name :
       {"OplUsl_2778_0211.dbf", "oplUsl_2778_0211.dbf", "oplusl_2778_0211.dbf", "OPLUSL_2778_0211.DBF"}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    test::WriteAnswerServiceFile(dir.File(name), {AnswerServiceRecord::Placeholder(kStayCase)});
    test::WriteAnswerCaseFile(dir.File(kCaseFile), {CaseAnswer(kStayCase)});
    EXPECT_EQ(FindAnswerServiceFile(dir.File(kCaseFile)), dir.File(name));
    EXPECT_EQ(RunLoadAnswer(dm, ui, {dir.File(kCaseFile)}).outcome, Outcome::Done);
  }
  // Of several spellings, the one the name is built with wins, then the insurer's.
  test::TempDir dir;
  for (const char* name : {"OPLUSL_2778_0211.dbf", "OplUsl_2778_0211.dbf"})
    test::WriteAnswerServiceFile(dir.File(name), {});
  EXPECT_EQ(FindAnswerServiceFile(dir.File(kCaseFile)), dir.File("OplUsl_2778_0211.dbf"));
  test::WriteAnswerServiceFile(dir.File("oplUsl_2778_0211.dbf"), {});
  EXPECT_EQ(FindAnswerServiceFile(dir.File(kCaseFile)), dir.File("oplUsl_2778_0211.dbf"));
}

// A file the intake cannot open as its layout says: the message names it, nothing is started.
TEST_F(LoadAnswerTest, AFileThatCannotBeOpenedIsNamed) {
  auto without = [](std::vector<std::string> fields, const std::string& name) {
    std::erase_if(fields, [&](const std::string& f) { return f.starts_with(name + ";"); });
    return fields;
  };
  auto replaced = [](std::vector<std::string> fields, const std::string& name, const std::string& def) {
    for (std::string& f : fields)
      if (f.starts_with(name + ";")) f = def;
    return fields;
  };
  struct Row {
    const char* what;
    std::vector<std::string> caseFields, serviceFields;
    const char* serviceFile;  // nullptr: none
    const char* named;
  };
  const auto& caseFields = AnswerCaseFieldList();
  const auto& serviceFields = AnswerServiceFieldList();
  const Row rows[] = {
      {"no service file", caseFields, serviceFields, nullptr, "oplUsl_2778_0211.dbf"},
      {"the case file without KOD_D", without(caseFields, "KOD_D"), serviceFields, kServiceFile, kCaseFile},
      {"the case file's SUM_S without decimals", replaced(caseFields, "SUM_S", "SUM_S;N;15;0"), serviceFields,
       kServiceFile, kCaseFile},
      {"the service file without COST", caseFields, without(serviceFields, "COST"), kServiceFile,
       kServiceFile},
      {"the service file's VIDPOM as text", caseFields, replaced(serviceFields, "VIDPOM", "VIDPOM;C;3;0"),
       kServiceFile, kServiceFile},
  };
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 10000));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::TempDir dir;
    if (row.serviceFile)
      test::WriteAnswerServiceFile(dir.File(row.serviceFile),
                                   {Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 5)}, row.serviceFields);
    test::WriteAnswerCaseFile(dir.File(kCaseFile), {CaseAnswer(kStayCase)}, row.caseFields);
    const LoadAnswerResult result = RunLoadAnswer(dm, ui, {dir.File(kCaseFile)});
    EXPECT_EQ(result.outcome, Outcome::Refused);
    ASSERT_TRUE(result.message.has_value());
    EXPECT_EQ(result.message->text, std::string("Ошибка при открытии файла ") + row.named);
    EXPECT_EQ(result.message->title, "Ошибка");
    EXPECT_TRUE(Services().empty());
  }
  // The insurer's own widths of the whole numbers are taken (VIDPOM, LPU_ID of 3 digits, N_ID of 11).
  test::TempDir dir;
  test::WriteAnswerServiceFile(dir.File(kServiceFile), {Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 5)},
                               replaced(serviceFields, "N_ID", "N_ID;N;5;0"));
  test::WriteAnswerCaseFile(dir.File(kCaseFile), {CaseAnswer(kStayCase)});
  y2010.Close();
  EXPECT_EQ(RunLoadAnswer(dm, ui, {dir.File(kCaseFile)}).outcome, Outcome::Done);
}

// Failures after the unit began leave the register exactly as it was.
TEST_F(LoadAnswerTest, AFailureInTheMiddleLeavesTheRegisterAsItWas) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 10000));
  const AnswerServiceRecord found = Service(kStayCase, 1, D(2010, 3, 2), 7, "S72.0", 500);
  const std::vector<std::string> casesBefore = CaseRows();

  // A year whose hospital database cannot be opened: the connection's message, the intake ends.
  WriteIni("[2010]\nStacDB=" + files.File("missing.fdb") + "\nPolDB=" + files.File("missing2.fdb") + "\n");
  Answer({AnswerServiceRecord::Placeholder(kOtherCase), found},
         {CaseAnswer(kStayCase), CaseAnswer(kOtherCase)});
  LoadAnswerResult result = Load();
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_EQ(ui.MessageTexts(),
            (std::vector<std::string>{"Ошибка подключения к базе: " + files.File("missing.fdb")}));
  EXPECT_TRUE(Services().empty());

  // A value the register cannot keep (a kind of care of two digits): the database's text.
  WriteIni(y2010.IniSection());
  AnswerServiceRecord wide = AnswerServiceRecord::Placeholder(kOtherCase);
  wide.vidpom = 12;
  Answer({found, wide}, {CaseAnswer(kStayCase), CaseAnswer(kOtherCase)});
  result = Load();
  EXPECT_EQ(result.outcome, Outcome::Failed);
  ASSERT_TRUE(result.message.has_value());
  EXPECT_NE(result.message->text.find("truncation"), std::string::npos) << result.message->text;
  EXPECT_TRUE(Services().empty());
  EXPECT_EQ(CaseRows(), casesBefore);

  // The cost update refused: the unit is rolled back, not left open.
  module.dir.RunSql(
      "create exception e_cost 'Стоимость не изменить'@commit@"
      "set term ^ @"
      "create trigger medp_cost for medp before update as begin"
      " if (new.sum_l is distinct from old.sum_l) then exception e_cost; end^"
      "set term @ ^");
  Answer({found}, {CaseAnswer(kStayCase)});
  result = Load();
  EXPECT_EQ(result.outcome, Outcome::Failed);
  EXPECT_NE(result.message->text.find("Стоимость не изменить"), std::string::npos) << result.message->text;
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
  EXPECT_TRUE(Services().empty());
  EXPECT_EQ(CaseRows(), casesBefore);
}

// An answer service file without records puts no case on the list: no case is loaded, no cost is
// recomputed, nothing is committed.
TEST_F(LoadAnswerTest, AServiceFileWithoutRecordsLoadsNothing) {
  Answer({}, {CaseAnswer(kStayCase)});
  const std::vector<std::string> casesBefore = CaseRows();
  const LoadAnswerResult result = Load();
  EXPECT_EQ(result.outcome, Outcome::Refused);
  ASSERT_TRUE(result.message.has_value());
  EXPECT_EQ(result.message->text, "В файле OplUsl_2778_0211.dbf нет ни одной записи: ответ не загружен");
  EXPECT_EQ(CaseRows(), casesBefore);
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

// The round trip: the insurer's copy writes its answer on the fund's cases 17, 42 and 43 (ticked
// services only, a placeholder for the case without one) and the fund's copy takes it in.
TEST_F(LoadAnswerTest, TakesTheAnswerTheInsurersCopyWrites) {
  y2010.hospital.AddStay(Stay(D(2010, 3, 2), 7, "S72.0", 1234567));
  y2010.hospital.AddStay(Stay(D(2010, 3, 20), 5, "S72.0", 40000));
  PolyclinicRecord visit = Visit(D(2010, 3, 10), 2, 543.25);
  y2010.polyclinic.AddRecord(visit);

  test::TestDataModule insurer("SMO_2778");
  test::InsurerRegister reg(insurer.dm.FSS_t_write);
  reg.AddPerson(5, "ИВАНОВ", "ИВАН", "ИВАНОВИЧ", D(1970, 5, 1));
  auto service = [](const char* vidpom, Date start, int days, int64_t kopecks, int selected) {
    test::InsurerService s;
    s.vidpom = vidpom;
    s.startd = start;
    s.finish = Plus(start, days);
    s.cost = Decimal(kopecks, 2);
    s.selected = selected;
    return s;
  };
  for (int nId : {kStayCase, kVisitCase, kOtherCase}) {
    test::InsurerCase c;
    c.nPp = 5;
    c.nId = nId;
    const int64_t id = reg.AddCase(c);
    if (nId == kStayCase) {
      reg.AddService(id, service("1", D(2010, 3, 2), 7, 1100000, 1));
      reg.AddService(id, service("1", D(2010, 3, 20), 5, 30000, 1));
      reg.AddService(id, service("1", D(2010, 4, 1), 5, 99900, 0));  // not ticked: not sent
    }
    if (nId == kVisitCase) reg.AddService(id, service("5", D(2010, 3, 10), 2, 50000, 1));
  }
  const ExportAnswerResult exported =
      RunExportAnswer(insurer.dm, insurer.ui, {files.Path().string(), false, {}});
  ASSERT_EQ(exported.outcome, Outcome::Done) << insurer.ui.MessageTexts().size();
  std::string caseFile;
  for (const auto& entry : std::filesystem::directory_iterator(files.Path()))
    if (entry.path().filename().string().starts_with("opl_")) caseFile = entry.path().string();

  y2010.Close();
  y2011.Close();
  const LoadAnswerResult result = RunLoadAnswer(dm, ui, {caseFile});
  ASSERT_EQ(result.outcome, Outcome::Done) << result.errors.Lines().size();
  EXPECT_EQ(result.records, 4);
  EXPECT_EQ(result.cases, 3);
  EXPECT_EQ(Services(), (std::vector<std::string>{"17|1|02.03.2010|09.03.2010|S72.0|11000.00|12345.67|1|1",
                                                  "17|1|20.03.2010|25.03.2010|S72.0|300.00|400.00|1|1",
                                                  "42|5|10.03.2010|12.03.2010|S72.0|500.00|543.25|1|1",
                                                  "43|0|30.12.1899|30.12.1899||0.00|0.00|0|0"}));
  // Each answered case's cost is the sum of its ticked services' fund costs.
  EXPECT_EQ(Rows("select id,sum_l,sum_s,n_st,d_st from medp order by id"),
            (std::vector<std::string>{"17|12745.67|12345.50|17|03.06.2013",
                                      "42|543.25|12345.50|17|03.06.2013", "43||12345.50|17|03.06.2013"}));
}

}  // namespace
}  // namespace fssreg
