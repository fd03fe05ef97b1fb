/*
 * Tests the insurer's load of the fund's two files into its register: SMO file #1, persons named
 * fss_mmyy, goes into enter_smo, and SMO file #2, cases named medp_xxxx_fss_mmyy, goes into medp.
 * Each load takes its period from the file name and adds that year's tree rows. Each test writes
 * files through the TfomsFiles helpers and runs Load, which calls RunLoadTfoms and then
 * ShowResult, so the scripted Ui holds the messages and error lists. It then compares
 * RegisterState before and after: a file either goes in whole or leaves the register as it was,
 * with the write transaction closed.
 */
#include "smo/LoadTfoms.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "dbf/DbfTable.h"
#include "fb/Query.h"
#include "fb/ScriptRunner.h"
#include "fixtures/DbfTestSupport.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TfomsFiles.h"

namespace fssreg {
namespace {

namespace fs = std::filesystem;
using test::Smo1Person;
using test::Smo2Case;

// The OGRN given to provider 1 by the fixture, so every case built by CaseOf points to that
// provider.
constexpr const char* kLpuOgrn = "1027800061234";

// The first test reads these dates back: the second is stored as d_ins and the third as data_ns.
Smo1Person Person(std::int64_t nPp, const std::string& fam = "Петров") {
  return {nPp,
          fam,
          "Пётр",
          "Павлович",
          Date::FromYmd(1970, 3, 5),
          Date::FromYmd(2010, 3, 12),
          Date::FromYmd(2010, 2, 20)};
}

// lpuPhone differs from provider 1's stored phone, so a load that takes the phone over is visible;
// nPp ties the case to its person.
Smo2Case CaseOf(std::int64_t nPp, std::int64_t nId) {
  Smo2Case c;
  c.nPp = nPp;
  c.nId = nId;
  c.sPol = "78";
  c.nPol = "7800001234567890";
  c.lOgrn = kLpuOgrn;
  c.typeH = "1";
  c.kodD = "S72.0";
  c.dataNl = Date::FromYmd(2010, 12, 1);
  c.dataOl = Date::FromYmd(2010, 12, 15);
  c.sumL = Decimal(1234550, 2);
  c.sudl = "40 03";
  c.nudl = "123456";
  c.dudl = Date::FromYmd(2003, 5, 14);
  c.vudl = "ОВД Кировского района";
  c.lpuNaim = "ГБУЗ Городская больница №2";
  c.lpuAdr = "194354, г. Санкт-Петербург, Учебный пер., д. 5";
  c.lpuPhone = "(812) 511-22-41";
  return c;
}

// The insurer 2778's copy on a fresh register with one provider, a scripted Ui
// and a folder for the fund's files.
class LoadTfomsTest : public ::testing::Test {
 protected:
  // Provider 1's telephone here is the value the SMO file #2 test expects to be replaced by the
  // file's.
  LoadTfomsTest() {
    module.dir.RunSql(
        "insert into smo (smo_id, name, ogrn) values ('2778', 'Надежда-Мед', '1037800123455')@"
        "insert into lpu (lpu_id, name, ogrn, phone_n) values (1, 'ГБУЗ ГБ №2', '1027800061234', "
        "'(812) 000-00-00')@");
  }

  WorkflowResult Load(const std::string& path) {
    WorkflowResult result = RunLoadTfoms(dm, ui, {path});
    ShowResult(ui, result);
    return result;
  }
  std::string Smo1(const std::string& name, const std::vector<Smo1Person>& persons) {
    const std::string path = in.File(name);
    test::WriteSmo1File(path, persons);
    return path;
  }
  std::string Smo2(const std::string& name, const std::vector<Smo2Case>& cases,
                   const std::vector<std::string>& fields = {}) {
    const std::string path = in.File(name);
    test::WriteSmo2File(path, cases, fields);
    return path;
  }

  // Reads the first column of the first row, so it fits only single-value queries such as counts.
  int Count(const std::string& sql) {
    fb::Query q(dm.FSS_t_read, sql);
    q.Open();
    return static_cast<int>(q.FieldAt(0).AsInt());
  }
  // What the loads store, in one line, so that "exactly as before" is one comparison.
  std::string RegisterState() {
    return std::to_string(Count("select count(*) from enter_smo")) + " persons, " +
           std::to_string(Count("select count(*) from medp")) + " cases, " +
           std::to_string(Count("select count(*) from tree")) + " tree rows";
  }
  // Success means exactly one information message and no error list.
  void ExpectSuccess(const WorkflowResult& result) {
    EXPECT_EQ(result.outcome, Outcome::Done);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Information);
    EXPECT_EQ(ui.LastMessage().title, "Информация");
    EXPECT_EQ(ui.LastMessage().text, "Успешно загружено!");
    EXPECT_TRUE(ui.errorLists.empty());
  }

  test::TestDataModule module{"SMO_2778"};
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  test::TempDir in;
};

// Both spellings of the name give month 3 and year 2010. nPp moves on by two each pass so the
// second file brings new persons, since a person already present refuses the whole file.
TEST_F(LoadTfomsTest, SmoFile1LoadsWithThePeriodOfItsNameWhateverItsCase) {
  std::int64_t nPp = 1;
  for (const char* name : {"fss_0310.dbf", "FSS_0310.DBF"}) {
    SCOPED_TRACE(name);
    ui.messages.clear();
    Smo1Person blanks = Person(nPp + 1, "Сидоров");
    blanks.ot.clear();
    // An empty Date is written as a blank date field.
    blanks.dr = Date();
    const WorkflowResult result = Load(Smo1(name, {Person(nPp), blanks}));
    ExpectSuccess(result);
    EXPECT_EQ(result.records, 2);

    fb::Query stored(dm.FSS_t_read,
                     "select fam, im, ot, dr, d_ins, data_ns, months, years from enter_smo where n_pp=:n_pp");
    stored.SetParam("n_pp", nPp);
    stored.Open();
    ASSERT_FALSE(stored.IsEmpty());
    EXPECT_EQ(stored.FieldByName("FAM").AsText(), "Петров");
    EXPECT_EQ(stored.FieldByName("IM").AsText(), "Пётр");
    EXPECT_EQ(stored.FieldByName("OT").AsText(), "Павлович");
    EXPECT_EQ(stored.FieldByName("DR").AsDate(), Date::FromYmd(1970, 3, 5));
    EXPECT_EQ(stored.FieldByName("D_INS").AsDate(), Date::FromYmd(2010, 3, 12));
    EXPECT_EQ(stored.FieldByName("DATA_NS").AsDate(), Date::FromYmd(2010, 2, 20));
    EXPECT_EQ(stored.FieldByName("MONTHS").AsInt(), 3);
    EXPECT_EQ(stored.FieldByName("YEARS").AsInt(), 2010);
    // Values of SMO file #1 go through as read: a blank field is no value.
    stored.Close();
    stored.SetParam("n_pp", nPp + 1);
    stored.Open();
    EXPECT_TRUE(stored.FieldByName("OT").IsNull());
    EXPECT_TRUE(stored.FieldByName("DR").IsNull());
    nPp += 2;
  }
  // After two loads into the same year there are still 13 tree rows for it, so a year's rows are
  // not added twice.
  EXPECT_EQ(Count("select count(*) from tree where years=2010"), 13);
}

// A bad fss-shaped name is refused as an error and a bad medp-shaped name as a warning; only
// abc.dbf is shown with its full path. Five or three digits fail the shape. fss_ab13 passes the
// shape and fails later on conversion, as a later test shows.
TEST_F(LoadTfomsTest, NamesOfTheWrongShapeAreRefusedWithNothingChanged) {
  struct Row {
    std::string name;
    std::string shown;  // what the message names
    MessageIcon icon;
    const char* title;
  } rows[] = {
      {"abc.dbf", in.File("abc.dbf"), MessageIcon::Error, "Ошибка"},
      {"fss_03100.dbf", "fss_03100.dbf", MessageIcon::Error, "Ошибка"},
      {"fss_310.dbf", "fss_310.dbf", MessageIcon::Error, "Ошибка"},
      {"medp_x.dbf", "medp_x.dbf", MessageIcon::Warning, "Внимание"},
      {"medp_2778_fss_ab10.dbf", "medp_2778_fss_ab10.dbf", MessageIcon::Warning, "Внимание"},
  };
  const std::string before = RegisterState();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.messages.clear();
    // A well-formed file of either kind, only its name is wrong.
    if (row.name[0] == 'm')
      Smo2(row.name, {});
    else
      Smo1(row.name, {Person(1)});
    // The file written above is SMO file #2 with no cases when the name starts with 'm', otherwise
    // SMO file #1 with one person.
    const WorkflowResult result = Load(in.File(row.name));
    EXPECT_EQ(result.outcome, Outcome::Refused);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage().icon, row.icon);
    EXPECT_EQ(ui.LastMessage().title, row.title);
    EXPECT_EQ(ui.LastMessage().text, "Имя файла " + row.shown + " не соответствует формату");
    EXPECT_EQ(RegisterState(), before);
  }
}

// The person already present is listed, every person of the file is still
// passed on, and the file is rolled back with the tree rows of its year.
TEST_F(LoadTfomsTest, APersonAlreadyPresentRollsBackTheWholeFileWithOneFourLineBlock) {
  // Person 2 goes in first, under January 2010.
  ASSERT_EQ(Load(Smo1("fss_0110.dbf", {Person(2, "Петров")})).outcome, Outcome::Done);
  const std::string before = RegisterState();
  ui.messages.clear();

  // The surname carries padding around it; the error block shows it trimmed, with initials.
  const WorkflowResult result =
      Load(Smo1("fss_0311.dbf", {Person(1, "Иванов"), Person(2, "  Петров  "), Person(3, "Сидоров")}));

  EXPECT_EQ(result.outcome, Outcome::Refused);
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0],
            (std::vector<std::string>{"--------- Петров П.П. ---------", "  -   уже присутствует в регистре",
                                      "--------------------------------", ""}));
  // The refusal shows only as the error list, with no separate message.
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(RegisterState(), before);
  // The 2011 tree rows this file would add are rolled back with it.
  EXPECT_EQ(Count("select count(*) from tree where years=2011"), 0);
  // The rollback leaves no write transaction open.
  EXPECT_FALSE(dm.FSS_t_write.IsActive());
}

// The file has no persons, yet its year's tree rows stay and December 2012 can be selected.
TEST_F(LoadTfomsTest, AnEmptySmoFile1KeepsOnlyTheTreeRowsOfItsYear) {
  const WorkflowResult result = Load(Smo1("fss_1212.dbf", {}));
  ExpectSuccess(result);
  EXPECT_EQ(result.records, 0);
  EXPECT_EQ(RegisterState(), "0 persons, 0 cases, 13 tree rows");
  EXPECT_TRUE(dm.SelectPeriod(2012, 12));
}

// The code in the name is not checked; values are converted by type, so blanks
// arrive as empty texts and day zero; the provider's telephone is taken over.
TEST_F(LoadTfomsTest, SmoFile2StoresEachCaseAsSentWithThePeriodOfItsName) {
  // Person 7 must be present, since a case without its person refuses the file. The case file's
  // name carries code 1234, not 2778, and still loads.
  ASSERT_EQ(Load(Smo1("fss_1210.dbf", {Person(7)})).outcome, Outcome::Done);
  ui.messages.clear();
  // A case with a blank policy series and document issuer and with empty document and leave-end
  // dates, to see how blanks are stored.
  Smo2Case blanks = CaseOf(7, 42);
  blanks.sPol.clear();
  blanks.dudl = Date();
  blanks.dataOl = Date();
  blanks.vudl.clear();

  const WorkflowResult result = Load(Smo2("medp_1234_fss_0111.dbf", {CaseOf(7, 41), blanks}));
  ExpectSuccess(result);
  EXPECT_EQ(result.records, 2);

  fb::Query stored(
      dm.FSS_t_read,
      "select n_pp, s_pol, n_pol, l_ogrn, type_h, kod_d, data_nl, data_ol, sum_l, sudl, nudl, dudl, "
      "vudl, fss_check, smo_upload, months, years from medp where n_id=:n_id");
  stored.SetParam("n_id", 41);
  stored.Open();
  ASSERT_FALSE(stored.IsEmpty());
  EXPECT_EQ(stored.FieldByName("N_PP").AsInt(), 7);
  EXPECT_EQ(stored.FieldByName("S_POL").AsText(), "78");
  EXPECT_EQ(stored.FieldByName("N_POL").AsText(), "7800001234567890");
  EXPECT_EQ(stored.FieldByName("L_OGRN").AsText(), kLpuOgrn);
  // The file sends TYPE_H as "1", yet it is stored as null.
  EXPECT_TRUE(stored.FieldByName("TYPE_H").IsNull());  // the insurer fills the kind of care
  EXPECT_EQ(stored.FieldByName("KOD_D").AsText(), "S72.0");
  EXPECT_EQ(stored.FieldByName("DATA_NL").AsDate(), Date::FromYmd(2010, 12, 1));
  EXPECT_EQ(stored.FieldByName("DATA_OL").AsDate(), Date::FromYmd(2010, 12, 15));
  EXPECT_EQ(stored.FieldByName("SUM_L").AsDecimal(2), Decimal(1234550, 2));
  EXPECT_EQ(stored.FieldByName("SUDL").AsText(), "40 03");
  EXPECT_EQ(stored.FieldByName("NUDL").AsText(), "123456");
  EXPECT_EQ(stored.FieldByName("DUDL").AsDate(), Date::FromYmd(2003, 5, 14));
  EXPECT_EQ(stored.FieldByName("VUDL").AsText(), "ОВД Кировского района");
  // Loaded cases get fss_check 1 and no smo_upload stamp.
  EXPECT_EQ(stored.FieldByName("FSS_CHECK").AsInt(), 1);
  EXPECT_TRUE(stored.FieldByName("SMO_UPLOAD").IsNull());
  // From 0111 in the name: January 2011.
  EXPECT_EQ(stored.FieldByName("MONTHS").AsInt(), 1);
  EXPECT_EQ(stored.FieldByName("YEARS").AsInt(), 2011);

  stored.Close();
  stored.SetParam("n_id", 42);
  stored.Open();
  ASSERT_FALSE(stored.IsEmpty());
  // A blank text is stored as an empty string, not null, and a blank date as Date::Zero(); SMO
  // file #1 instead stores blanks as null.
  EXPECT_FALSE(stored.FieldByName("S_POL").IsNull());
  EXPECT_EQ(stored.FieldByName("S_POL").AsText(), "");
  EXPECT_EQ(stored.FieldByName("VUDL").AsText(), "");
  EXPECT_EQ(stored.FieldByName("DUDL").AsDate(), Date::Zero());
  EXPECT_EQ(stored.FieldByName("DATA_OL").AsDate(), Date::Zero());

  // The cases' period is in the tree, though no file of persons brought its year.
  EXPECT_EQ(Count("select count(*) from tree where years=2011"), 13);

  fb::Query phone(dm.FSS_t_read, "select phone_n from lpu where lpu_id=1");
  phone.Open();
  EXPECT_EQ(phone.FieldAt(0).AsText(), "(812) 511-22-41");
}

// Person 1 and case 1/500 are loaded first. The new file mixes good case 501, case 502 of unknown
// person 99, a repeat of 1/500 and good case 503. Each fault gets one line, 99 before 1/500, and
// the good cases are rolled back too.
TEST_F(LoadTfomsTest, ACaseWithoutItsPersonAndACaseLoadedBeforeRollBackTheFileWithALineEach) {
  ASSERT_EQ(Load(Smo1("fss_1210.dbf", {Person(1)})).outcome, Outcome::Done);
  ASSERT_EQ(Load(Smo2("medp_2778_fss_0111.dbf", {CaseOf(1, 500)})).outcome, Outcome::Done);
  const std::string before = RegisterState();
  ui.messages.clear();

  const WorkflowResult result =
      Load(Smo2("medp_2778_fss_0211.dbf", {CaseOf(1, 501), CaseOf(99, 502), CaseOf(1, 500), CaseOf(1, 503)}));

  EXPECT_EQ(result.outcome, Outcome::Refused);
  ASSERT_EQ(ui.errorLists.size(), 1u);
  EXPECT_EQ(ui.errorLists[0],
            (std::vector<std::string>{"   - в реестре не найдена запись с номером 99",
                                      "   - запись с номером 1/500 уже существует в базе"}));
  EXPECT_TRUE(ui.messages.empty());
  EXPECT_EQ(RegisterState(), before);
}

// An error the load has no handler of its own for ends it with the error's text
// and the whole file rolled back, tree rows included.
TEST_F(LoadTfomsTest, AnUnexpectedErrorInTheMiddleRollsBackTheFileAndShowsItsText) {
  // Three persons; the trigger below refuses person 2, so person 1, inserted before it, must be
  // rolled back.
  const std::string good = Smo1("fss_0313.dbf", {Person(1), Person(2), Person(3)});
  const std::string notATable = in.File("fss_0413.dbf");
  // 600 bytes of 'x' under a well-formed name: a file that is no dBase table.
  test::WriteBytes(notATable, std::string(600, 'x'));
  // A well-formed SMO file #2 whose field list leaves out LPU_PHONE.
  const std::string withoutPhone =
      Smo2("medp_2778_fss_0513.dbf", {CaseOf(1, 1)},
           {"N_PP;N;11;0", "N_ID;N;11;0", "S_POL;C;16;0", "N_POL;C;16;0", "L_OGRN;C;15;0", "TYPE_H;C;1;0",
            "KOD_D;C;7;0", "DATA_NL;D;8;0", "DATA_OL;D;8;0", "SUM_L;N;15;2", "SUDL;C;10;0", "NUDL;C;10;0",
            "DUDL;D;8;0", "VUDL;C;150;0", "LPU_NAIM;C;150;0", "LPU_ADR;C;200;0"});
  const std::string locked = Smo1("fss_0613.dbf", {Person(1)});
  // This table holds fss_0613.dbf open exclusively for the whole loop, so the load's own open of
  // it fails with an access error.
  DbfTable holder;
  holder.SetDatabaseName(in.Path().string());
  holder.SetTableName("fss_0613.dbf");
  holder.SetExclusive(true);
  holder.Open();
  // A refusal raised inside the register; its exception text must reach the message.
  module.dir.RunSql(
      "create exception person_refused 'the register refuses person 2'@"
      "create trigger enter_smo_refuse for enter_smo active before insert as\n"
      "begin\n"
      "  if (new.n_pp = 2) then exception person_refused;\n"
      "end@");

  struct Row {
    std::string path;
    std::string text;  // a part of the message
  } rows[] = {
      {good, "the register refuses person 2"},
      {in.File("fss_ab13.dbf"), "'ab' is not a valid integer value"},
      {notATable, "Table Header for " + notATable + " is invalid"},
      {in.File("fss_0713.dbf"), "Cannot find file " + in.File("fss_0713.dbf")},
      {locked, "Access denied to file " + locked},
      {withoutPhone, "Field 'LPU_PHONE' not found"},
  };
  // Every row fails with one error message while the register and the write transaction stay as
  // before.
  const std::string before = RegisterState();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    ui.messages.clear();
    const WorkflowResult result = Load(row.path);
    EXPECT_EQ(result.outcome, Outcome::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage().title, "Ошибка");
    EXPECT_NE(ui.LastMessage().text.find(row.text), std::string::npos) << ui.LastMessage().text;
    EXPECT_EQ(RegisterState(), before);
    EXPECT_FALSE(dm.FSS_t_write.IsActive());
  }
}

// The redefined load_smo_1 takes no data_ns, so one field of SMO file #1 has no parameter to go
// to. The file is refused as having the wrong structure, with no error list, and nothing is
// stored.
TEST_F(LoadTfomsTest, AFieldWithoutAParameterOfTheProcedureRefusesTheFile) {
  module.dir.RunSql(
      "create or alter procedure load_smo_1 (n_pp integer, fam varchar(40), im varchar(40), ot varchar(40),\n"
      "  dr date, d_ins date, months smallint, years smallint)\n"
      "returns (err1 char(1)) as\n"
      "begin\n"
      "  err1 = '0';\n"
      "end@");
  const std::string before = RegisterState();
  const WorkflowResult result = Load(Smo1("fss_0310.dbf", {Person(1)}));
  EXPECT_EQ(result.outcome, Outcome::Refused);
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");
  EXPECT_EQ(ui.LastMessage().text, "Неверная структура файла fss_0310.dbf. Загрузка не возможна!");
  EXPECT_TRUE(ui.errorLists.empty());
  EXPECT_EQ(RegisterState(), before);
}

// With no file chosen, AskLoadTfoms gives nothing; with one, it passes the path on. The filter is
// recorded once per call, both times offering fss_*.dbf and this insurer's medp_2778*.dbf.
TEST_F(LoadTfomsTest, AskOffersTheFundsFilesOfThisInsurer) {
  ui.fileToOpen.reset();
  EXPECT_FALSE(AskLoadTfoms(dm, ui));
  ui.fileToOpen = in.File("fss_0310.dbf");
  const auto input = AskLoadTfoms(dm, ui);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->file, in.File("fss_0310.dbf"));
  EXPECT_EQ(ui.openFileFilters,
            std::vector<std::string>(
                2, "Файлы ТФОМС (fss_mmyy.dbf;medp_xxxx_fss_mmyy.dbf)|fss_*.dbf;medp_2778*.dbf"));
}

// Another program cuts SMO file #1 short while the load reads it (past what
// the first read fetched): the load breaks off with the table's error and
// nothing of the file stays.
TEST_F(LoadTfomsTest, AFileCutShortWhileItIsReadLeavesNothing) {
  // A thousand records make the file far longer than the 4096 bytes it is cut to.
  std::vector<Smo1Person> persons;
  for (int i = 1; i <= 1000; ++i) persons.push_back(Person(i));
  const std::string path = Smo1("fss_0713.dbf", persons);
  const std::string before = RegisterState();
  // The Ui's first event call during the load cuts the file, so later reads run past its new end.
  ui.onProcessEvents = [&](int call) {
    if (call == 1) std::filesystem::resize_file(path, 4096);
  };

  const WorkflowResult result = Load(path);

  EXPECT_EQ(result.outcome, Outcome::Failed);
  // The table's read error is shown as it stands.
  EXPECT_EQ(ui.LastMessage().text, "Error on Read of file " + path);
  EXPECT_EQ(RegisterState(), before);
}

}  // namespace
}  // namespace fssreg
