/*
 * Exercises the FSS-1 load end to end: each test writes an XML file of cases through the fixtures,
 * lets a scripted UI choose it, and runs the button's three steps (AskLoadFss1, RunLoadFss1,
 * ShowResult) against a test program folder with its own register database and an insured-persons
 * register on disk. The base fixture seeds organisations, insurers and insured persons and starts
 * TDM on them. The derived fixtures add helpers for the organisation lookup DBF tables and for
 * rewriting the insured-persons register. Assertions read enter_fss, medp and tree back through
 * fresh read transactions, and check what ScriptedUi recorded: messages, error lists and tool
 * panel states.
 */
#include "tfoms/LoadFss1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "admin/LpuDictionary.h"
#include "core/TDM.h"
#include "dbf/DbfTable.h"
#include "dbf/DbfTableCreator.h"
#include "fb/Connection.h"
#include "fb/Query.h"
#include "fb/Transaction.h"
#include "fixtures/FssXmlBuilder.h"
#include "fixtures/RegisterFixture.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

using test::FssCase;
namespace fs = std::filesystem;

// A case that passes every check of the load.
FssCase ValidCase(const std::string& fam, const std::string& im = "Иван",
                  const std::string& ot = "Иванович") {
  // The birth date 19700102 matches the 02.01.1970 given to every insured person below, and the
  // last field is the short name of seeded organisation 1. The second date after birth is the one
  // that comes back as data_nl 02.03.2013.
  return {fam,     im,      ot,       "19700102", "20130301", "20130302",
          "S72.0", "45 04", "123456", "20050607", "ОВД",      "ГКБ №1"};
}

// SetUp builds a fresh folder, register and data module for every test, so rows stored by one test
// are never seen by another.
class LoadFss1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    // The load refuses to start without fss.xtr (see MissingMappingFileIsRefused), so the template
    // mapping is copied in before anything else.
    fs::copy_file(test::SourceDir() / "templates" / "fss.xtr", dir_.Path() + "/fss.xtr");
    // Two organisations and two insurers; their OGRNs are the values that medp's l_ogrn and s_ogrn
    // columns are compared with below.
    dir_.RunSql(
        "insert into lpu (lpu_id, name, fname, ogrn) values (1, 'ГКБ №1', 'Городская клиническая больница "
        "№1', "
        "'1027700000001')@"
        "insert into lpu (lpu_id, name, fname, ogrn) values (2, 'ОКБ', 'Областная больница', "
        "'1027700000002')@"
        "insert into smo (smo_id, name, ogrn) values ('2778', 'СМО-1', '1027800000001')@"
        "insert into smo (smo_id, name, ogrn) values ('2779', 'СМО-2', '1027800000002')@");
    // Everyone the tests name is insured (born 02.01.1970, contract C1 of insurer 2778).
    for (const char* fam :
         {"Петров-Водкин", "Первов",    "Вторых",       "Третьяков",   "Сидоров",        "Иванов",
          "Петров",        "Безденный", "Безслучайный", "Безлечебный", "Бездокументный", "Годный",
          "Документов",    "Затравкин", "Латинский",    "Смешанный",   "Горный",         "Речной",
          "Второй",        "Призрак",   "Третий",       "Призраков"})
      register_.polis.push_back({fam, "Иван", "Иванович", "02.01.1970", "C1", "С", "АБ", "7700"});
    // A person with an empty patronymic and a ninth field, so the load must find people who lack a
    // patronymic.
    register_.polis.push_back({"Ёлкина", "Анна", "", "02.01.1970", "C1", "П", "", "", "5500000001"});
    // Policy tests show that C1 leads to the first insurer and C2 to the second; a contract
    // leading to no seeded insurer gives "не установлена страховая компания".
    register_.contracts = {{"C1", "01"}, {"C2", "07"}};
    // Runs last, so the register files are written only after every row is in register_.
    InsureAndStart();
  }

  // Writes the insured-persons register and starts the data module on it.
  void InsureAndStart() {
    // Written before the ini and Start, so the data module opens complete files.
    register_.Write();
    // Points FSSDb at the test register database, selects TFOMS mode and names the folder that
    // holds polis.dbf and its companions.
    dir_.WriteIni("[Options]\nFSSDb=" + dir_.RegisterPath() +
                  "\nRunMode=TFOMS\nPolis=" + polis_.Path().string() + "\n");
    // Start must succeed without showing any message; otherwise every later check would run
    // against a module that did not start.
    ASSERT_TRUE(dm_.Start(dir_.Path(), ui_));
    ASSERT_TRUE(ui_.messages.empty());
  }

  // Writes the cases as `name` in the files folder and loads it.
  bool Load(const std::vector<FssCase>& cases, const std::string& name = "9900_20130301.xml",
            const std::string& encoding = "windows-1251") {
    fs::create_directories(files_.Path());
    // WriteFssXml returns the path it wrote, which the scripted dialog then hands out as the
    // chosen file.
    ui_.fileToOpen = test::WriteFssXml(files_.File(name), cases, encoding);
    return LoadChosen();
  }

  // The button's steps: the file dialog, the load, the result shown. True when it ended with its success
  // message.
  bool LoadChosen() {
    // An empty result, from a cancelled dialog or a refusal this step reports itself, ends the
    // button before the load runs.
    const auto input = AskLoadFss1(dm_, ui_);
    if (!input) return false;
    // Kept in the fixture so tests can still inspect outcome, message and errors after ShowResult.
    result_ = RunLoadFss1(dm_, ui_, *input);
    ShowResult(ui_, result_);
    // Only Outcome::Done counts as success; a load that stores some persons but lists errors
    // returns false.
    return result_.outcome == Outcome::Done;
  }

  // Opens its own connection and read transaction for each call, so it sees only what the load
  // committed. Every field comes back as text, so a count of thirteen reads "13".
  std::vector<std::vector<std::string>> Rows(const std::string& sql) {
    fb::Connection db;
    db.SetDatabaseName(dir_.RegisterPath());
    db.Open();
    fb::Transaction read(db, fb::TransactionKind::Read);
    fb::Query q(read, sql);
    std::vector<std::vector<std::string>> rows;
    for (q.Open(); !q.Eof(); q.Next()) {
      rows.emplace_back();
      for (int i = 0; i < q.FieldCount(); ++i) rows.back().push_back(q.FieldAt(i).AsText());
    }
    return rows;
  }

  // Takes the single value of a count query; for example, Count("medp") after three stored cases
  // gives 3.
  size_t Count(const std::string& table) { return std::stoul(Rows("select count(*) from " + table)[0][0]); }

  // An empty vector when no error list was shown, so comparisons do not need a separate size
  // check.
  std::vector<std::string> LastErrorList() const {
    return ui_.errorLists.empty() ? std::vector<std::string>{} : ui_.errorLists.back();
  }

  test::TestProgramDir dir_;
  test::TempDir files_;
  test::TempDir polis_;
  // Initialised from polis_.Path(), so it must stay declared after polis_: members are built in
  // declaration order.
  test::RegisterFixture register_{polis_.Path().string()};
  test::ScriptedUi ui_;
  TDM dm_;
  // Overwritten by each LoadChosen; it keeps its old value when the dialog step returns nothing.
  WorkflowResult result_;
};

TEST_F(LoadFss1Test, StoresEveryPersonAndCaseOfTheFile) {
  // The same file name is loaded in both encodings, so the second pass reloads the same persons;
  // messages are cleared so each pass checks only its own success message.
  for (const std::string encoding : {"windows-1251", "UTF-8"}) {
    SCOPED_TRACE(encoding);
    ui_.messages.clear();
    EXPECT_TRUE(Load({ValidCase("ПЕТРОВ-ВОДКИН", "иВАН"), ValidCase("Ёлкина", "Анна", "")},
                     "9900_20130301.xml", encoding));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(ui_.messages[0].title, "Информация");
    EXPECT_EQ(ui_.messages[0].text, "Успешно загружено!");
    EXPECT_TRUE(ui_.errorLists.empty());
  }
  // Loaded twice: neither the persons nor the cases are doubled.
  const auto persons =
      Rows("select fam, im, ot, dr, data_ns, months, years, kod_t from enter_fss order by fam");
  // Two rows after two loads: the second load replaced the file's persons instead of adding them
  // again.
  ASSERT_EQ(persons.size(), 2u);
  EXPECT_EQ(persons[0],
            (std::vector<std::string>{"ЁЛКИНА", "АННА", "", "02.01.1970", "01.03.2013", "3", "2013", "2"}));
  EXPECT_EQ(persons[1][0], "ПЕТРОВ-ВОДКИН");
  const auto cases = Rows(
      "select e.fam, m.l_ogrn, m.s_ogrn, m.data_nl, m.kod_d, m.sudl, m.nudl, m.dudl, m.vudl, m.months, "
      "m.years "
      "from medp m join enter_fss e on e.id = m.n_pp order by e.fam");
  ASSERT_EQ(cases.size(), 2u);
  // Rows are ordered by surname, so this is the first person of the file; its OGRNs come from the
  // organisation short name and from contract C1.
  EXPECT_EQ(cases[1],
            (std::vector<std::string>{"ПЕТРОВ-ВОДКИН", "1027700000001", "1027800000001", "02.03.2013",
                                      "S72.0", "45 04", "123456", "07.06.2005", "ОВД", "3", "2013"}));
  // The year and its months are in the period tree; the tool panel was given back.
  EXPECT_EQ(Rows("select count(*) from tree where years = 2013")[0][0], "13");
  ASSERT_FALSE(ui_.toolPanelStates.empty());
  // The panel is switched off first and given back last, so the user cannot start another load
  // meanwhile.
  EXPECT_FALSE(ui_.toolPanelStates.front());
  EXPECT_TRUE(ui_.toolPanelStates.back());
}

TEST_F(LoadFss1Test, PersonWithAnErrorIsRolledBackAndLaterPersonsAreStored) {
  // An empty surname and birth date: the person is not found in the register, so the error lines
  // begin with a blank where the surname would be.
  FssCase noName = ValidCase("");
  noName.dr = "";
  FssCase unknownLpu = ValidCase("Сидоров");
  // Padded with blanks; the error line and the dictionary show it trimmed.
  unknownLpu.monaim = "  Неизвестная больница ";
  EXPECT_FALSE(Load({ValidCase("Первов"), noName, ValidCase("Вторых"), unknownLpu, ValidCase("Третьяков")}));
  // Three of the five cases pass, so three persons and three cases remain after the two failures
  // roll back.
  EXPECT_EQ(Count("enter_fss"), 3u);
  EXPECT_EQ(Count("medp"), 3u);
  EXPECT_EQ(Rows("select count(*) from enter_fss where fam in ('ПЕРВОВ', 'ВТОРЫХ', 'ТРЕТЬЯКОВ')")[0][0], "3");
  ASSERT_EQ(ui_.errorLists.size(), 1u);
  // Missing fields are grouped under a dashed header with the person's name, other errors are each
  // prefixed with the full name, and every person's block ends with two empty lines.
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 " Иван Иванович не найден в базе застрахованных",
                                 " Иван Иванович не установлена страховая компания",
                                 "---------  Иван.Иванович. ---------",
                                 "  -   не заполнена фамилия",
                                 "  -   не заполнена дата рождения",
                                 "",
                                 "",
                                 "Сидоров Иван Иванович не установлен ОГРН медицинской организации,",
                                 "   проводившая лечение: (Неизвестная больница)",
                                 "",
                                 "",
                             }));
  // Any error list suppresses the success message, even though some persons were stored.
  EXPECT_TRUE(ui_.messages.empty());  // no success message
  // The refused organisation waits in the dictionary for its id.
  DbfTable dictionary;
  dictionary.SetDatabaseName(dir_.Path());
  dictionary.SetTableName("LPU_dictionary.dbf");
  dictionary.SetTranslateASCII(false);
  dictionary.Open();
  // The unknown organisation was added once, with an empty ID for staff to fill in later.
  ASSERT_EQ(dictionary.RecordCount(), 1u);
  dictionary.First();
  EXPECT_EQ(dictionary.FieldByName("NAME").AsText(), "Неизвестная больница");
  EXPECT_EQ(dictionary.FieldByName("ID").AsText(), "");
}

TEST_F(LoadFss1Test, RefusesBeforeAnythingChanges) {
  // Taken before the attempts, so the end can prove that no refusal added period rows.
  const size_t treeRows = Count("tree");
  struct Case {
    std::string name;
    std::string message;
  } cases[] = {
      {"9900_2013030.xml", "Имя файла 9900_2013030.xml не соответствует формату"},
      {"9900_201303011.xml", "Имя файла 9900_201303011.xml не соответствует формату"},
      {"9900_20a30301.xml", "'20a3' is not a valid integer value"},
      {"9900_2013x301.xml", "'x3' is not a valid integer value"},
      {"9900_20131301.xml", "Имя файла 9900_20131301.xml не соответствует формату"},
  };
  for (const Case& c : cases) {
    ui_.messages.clear();
    // The streamed name identifies which entry failed.
    EXPECT_FALSE(Load({ValidCase("Иванов")}, c.name)) << c.name;
    ASSERT_EQ(ui_.messages.size(), 1u) << c.name;
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ui_.messages[0].title, "Ошибка");
    EXPECT_EQ(ui_.messages[0].text, c.message);
  }
  // A malformed file: refused with its name and line, nothing stored, not even the tree.
  ui_.messages.clear();
  std::string xml = test::FssXmlText({ValidCase("Иванов"), ValidCase("Петров")}, "UTF-8");
  xml.insert(xml.find("</FSS>"), "<SLUCH><FAM>Сидоров</IM></SLUCH>\n");
  ui_.fileToOpen = files_.File("9900_20130301.xml");
  // Written raw in binary, bypassing the builder, so the broken text reaches the reader unchanged.
  std::ofstream(*ui_.fileToOpen, std::ios::binary) << xml;
  EXPECT_FALSE(LoadChosen());
  ASSERT_EQ(ui_.messages.size(), 1u);
  // rfind from position 0 checks only that the text starts with the file name and line; the
  // reader's own wording follows.
  EXPECT_EQ(ui_.messages[0].text.rfind("Ошибка в файле 9900_20130301.xml, строка 5: ", 0), 0u)
      << ui_.messages[0].text;
  // A cancelled dialog does nothing at all.
  ui_.messages.clear();
  // Without a file to open, the scripted dialog behaves as if cancelled.
  ui_.fileToOpen.reset();
  EXPECT_FALSE(LoadChosen());
  EXPECT_TRUE(ui_.messages.empty());

  EXPECT_EQ(Count("tree"), treeRows);
  EXPECT_EQ(Count("enter_fss"), 0u);
  // No refusal here reached the stage that switches the tool panel off.
  EXPECT_TRUE(ui_.toolPanelStates.empty());
  // The dictionary is created only when a load meets an unknown organisation, which none of these
  // did.
  EXPECT_FALSE(fs::exists(dir_.Path() + "/LPU_dictionary.dbf"));
}

// An interrupted copy of polis.dbf must not answer "not insured" or lend
// another person's policy: the load stops with the mismatch of the two files.
TEST_F(LoadFss1Test, ACutInsuredPersonsRegisterStopsTheLoadNamingBothFiles) {
  const std::string polis = polis_.File("polis.dbf");
  // Halving polis.dbf leaves the index polisfioy.ntx pointing at records that are no longer in the
  // table.
  fs::resize_file(polis, fs::file_size(polis) / 2);
  std::vector<FssCase> cases;
  for (const char* fam : {"Первов", "Вторых", "Третьяков", "Сидоров", "Петров", "Иванов", "Ёлкина"})
    cases.push_back(ValidCase(fam));
  EXPECT_FALSE(Load(cases));
  // Any outcome but Done; the message that explains it must name both files.
  EXPECT_NE(result_.outcome, Outcome::Done);
  ASSERT_TRUE(result_.message);
  EXPECT_NE(result_.message->text.find("polisfioy.ntx"), std::string::npos) << result_.message->text;
  EXPECT_NE(result_.message->text.find("polis.dbf"), std::string::npos) << result_.message->text;
  // Whoever was stored before the mismatch was met is stored whole, with a case.
  EXPECT_EQ(Count("enter_fss"), Count("medp"));
  // A lookup that fell into the cut part must not be reported as an uninsured person.
  for (const auto& line : result_.errors.Lines())
    EXPECT_EQ(line.find("не найден в базе застрахованных"), std::string::npos) << line;
}

TEST_F(LoadFss1Test, MissingMappingFileIsRefused) {
  // Removed after SetUp, so the data module started normally and only the load sees the gap.
  fs::remove(dir_.Path() + "/fss.xtr");
  EXPECT_FALSE(Load({ValidCase("Иванов")}));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "Не найден файл fss.xtr");
  // No filter was recorded, so the check runs before the file dialog would open.
  EXPECT_TRUE(ui_.openFileFilters.empty());  // the dialog is not even shown
  EXPECT_EQ(Count("enter_fss"), 0u);
}

TEST_F(LoadFss1Test, MappingWithoutACaseFieldIsRefused) {
  // A mapping with only fam: the message names im, the next field the load requires.
  std::ofstream(dir_.Path() + "/fss.xtr")
      << "<xtr><record path=\"FSS\"><list name=\"SLUCH\" path=\"SLUCH\"><field name=\"fam\" path=\"FAM\"/>"
         "</list></record></xtr>";
  EXPECT_FALSE(Load({ValidCase("Иванов")}));
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].text, "В файле fss.xtr не описано поле im");
  EXPECT_EQ(Count("enter_fss"), 0u);
}

TEST_F(LoadFss1Test, DiagnosisLosesBlanksAndCyrillicLookAlikes) {
  FssCase c = ValidCase("Иванов");
  c.diag = "Т 06.4";  // Cyrillic Т and a blank
  EXPECT_TRUE(Load({c}));
  // The blank is dropped and the Cyrillic letter becomes its Latin twin, giving T06.4.
  EXPECT_EQ(Rows("select kod_d from medp")[0][0], "T06.4");
}

TEST_F(LoadFss1Test, EmptyOrImpossibleDatesAreErrorsOfThePerson) {
  FssCase noBirth = ValidCase("Безденный");
  // An impossible calendar date is reported as not filled in, the same as an empty one.
  noBirth.dr = "19700231";  // 31 February
  FssCase noAccident = ValidCase("Безслучайный");
  noAccident.ds = "";
  FssCase noTreatment = ValidCase("Безлечебный");
  // A four-character date is shown quoted in the error, as the file spelled it.
  noTreatment.dl = "2013";
  FssCase noDocDate = ValidCase("Бездокументный");
  noDocDate.dudl = "";
  EXPECT_FALSE(Load({noBirth, noAccident, noTreatment, noDocDate, ValidCase("Годный")}));
  EXPECT_EQ(Rows("select fam from enter_fss"), (std::vector<std::vector<std::string>>{{"ГОДНЫЙ"}}));
  EXPECT_EQ(Count("medp"), 1u);
  // A bad birth date also defeats the register lookup, so that person gets the not-found and
  // no-insurer lines ahead of the field block.
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 "Безденный Иван Иванович не найден в базе застрахованных",
                                 "Безденный Иван Иванович не установлена страховая компания",
                                 "--------- Безденный Иван.Иванович. ---------",
                                 "  -   не заполнена дата рождения",
                                 "",
                                 "",
                                 "--------- Безслучайный Иван.Иванович. ---------",
                                 "  -   не заполнена дата несчастного случая",
                                 "",
                                 "",
                                 "Безлечебный Иван Иванович неверная дата начала лечения: \"2013\"",
                                 "",
                                 "",
                                 "Бездокументный Иван Иванович не заполнена дата выдачи документа",
                                 "",
                                 "",
                             }));
}

TEST_F(LoadFss1Test, TextsLongerThanTheirColumnsAreErrorsOfThePerson) {
  std::string fam41;
  // Forty-one Cyrillic letters, one more than the FAM column holds.
  for (int i = 0; i < 41; ++i) fam41 += "ж";
  FssCase longDoc = ValidCase("Документов");
  // Eleven digits, one more than the ten NUDL allows; the diagnosis has eight characters, one more
  // than seven.
  longDoc.nudl = "12345678901";
  longDoc.diag = "S72.0001";
  EXPECT_FALSE(Load({ValidCase(fam41), longDoc, ValidCase("Годный")}));
  EXPECT_EQ(Rows("select fam from enter_fss"), (std::vector<std::vector<std::string>>{{"ГОДНЫЙ"}}));
  const std::vector<std::string> errors = LastErrorList();
  // Cyrillic letters take two bytes in UTF-8, so substr(2) drops exactly the first letter; the
  // error shows the name with a capital first letter.
  const std::string who41 = "Ж" + fam41.substr(2) + " Иван Иванович";
  EXPECT_EQ(errors, (std::vector<std::string>{
                        who41 + " не найден в базе застрахованных",
                        who41 + " не установлена страховая компания",
                        who41 + " поле FAM длиннее 40 символов",
                        "",
                        "",
                        "Документов Иван Иванович поле DIAG длиннее 7 символов",
                        "Документов Иван Иванович поле NUDL длиннее 10 символов",
                        "",
                        "",
                    }));
}

// A value longer than the reader keeps is never repeated whole: the lines
// show its start and its length, and the next person is stored.
TEST_F(LoadFss1Test, AnOverLongValueIsShownByItsStartAndItsLength) {
  std::string hugeFam;
  for (int i = 0; i < 5000; ++i) hugeFam += "ж";
  FssCase huge = ValidCase(hugeFam);
  // Three thousand characters for the organisation name and two thousand for the treatment date,
  // far beyond what either column or check keeps.
  huge.monaim = std::string(3000, 'x');
  huge.dl = std::string(2000, '9');
  EXPECT_FALSE(Load({huge, ValidCase("Годный")}));
  EXPECT_EQ(Rows("select fam from enter_fss"), (std::vector<std::vector<std::string>>{{"ГОДНЫЙ"}}));
  // After the capital, 39 letters (78 bytes) follow, so 40 letters are shown, then an ellipsis and
  // the full length in letters, 5000.
  const std::string who = "Ж" + hugeFam.substr(0, 39 * 2) + "…(длина 5000) Иван Иванович";
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 who + " не найден в базе застрахованных",
                                 who + " не установлена страховая компания",
                                 who + " не установлен ОГРН медицинской организации,",
                                 "   проводившая лечение: (" + std::string(250, 'x') + "…(длина 3000))",
                                 who + " поле FAM длиннее 40 символов (длина 5000)",
                                 who + " поле MONAIM длиннее 250 символов (длина 3000)",
                                 who + " неверная дата начала лечения: \"99999999…(длина 2000)\"",
                                 "",
                                 "",
                             }));
}

}  // namespace
}  // namespace fssreg

namespace fssreg {
namespace {

// The organisation lookup tables beside the program, as the staff keep them.
class LoadFss1LpuTest : public LoadFss1Test {
 protected:
  // Every helper below opens its tables through this, against the program folder and with the same
  // SetTranslateASCII(false) setting.
  void OpenTable(DbfTable& table, const char* file) {
    table.SetDatabaseName(dir_.Path());
    table.SetTableName(file);
    table.SetTranslateASCII(false);
    table.Open();
  }

  // The dictionary with these NAME/ID rows (created by a first load when absent).
  void SetDictionary(const std::vector<std::pair<std::string, std::string>>& rows) {
    // The dictionary file is made by a load that meets an unknown name; that load's result does
    // not matter here.
    if (!fs::exists(dir_.Path() + "/LPU_dictionary.dbf")) {
      FssCase unknown = ValidCase("Затравкин");
      unknown.monaim = "Затравка";
      Load({unknown});
    }
    DbfTable dictionary;
    // Opened exclusive before EmptyTable clears every earlier row.
    dictionary.SetExclusive(true);
    OpenTable(dictionary, "LPU_dictionary.dbf");
    dictionary.EmptyTable();
    for (const auto& [name, id] : rows) {
      dictionary.Append();
      dictionary.FieldByName("NAME").SetText(name);
      dictionary.FieldByName("ID").SetText(id);
      dictionary.Post();
    }
  }

  // Reads two named columns from every record of a DBF file in its stored order.
  std::vector<std::pair<std::string, std::string>> TableRows(const char* file, const char* a, const char* b) {
    DbfTable table;
    OpenTable(table, file);
    std::vector<std::pair<std::string, std::string>> rows;
    for (table.First(); !table.Eof(); table.Next())
      rows.emplace_back(table.FieldByName(a).AsText(), table.FieldByName(b).AsText());
    return rows;
  }

  FssCase TreatedAt(const std::string& fam, const std::string& monaim) {
    FssCase c = ValidCase(fam);
    c.monaim = monaim;
    return c;
  }

  // Ordered by surname, so each expectation lists organisation OGRNs in the alphabetical order of
  // their persons.
  std::vector<std::string> CaseOgrns() {
    std::vector<std::string> ogrns;
    for (const auto& row :
         Rows("select m.l_ogrn from medp m join enter_fss e on e.id = m.n_pp order by e.fam"))
      ogrns.push_back(row[0]);
    return ogrns;
  }
};

TEST_F(LoadFss1LpuTest, NameTypedWithLatinLookAlikesIsFoundInTheRegister) {
  // Latin O, K and B (capital B has a Cyrillic twin) inside Cyrillic words.
  EXPECT_TRUE(Load({TreatedAt("Латинский", "OKБ"), TreatedAt("Смешанный", "клиническая бoльница")}));
  // The first person is found through the short name of organisation 2; the second's name is part
  // of organisation 1's full name.
  EXPECT_EQ(CaseOgrns(), (std::vector<std::string>{"1027700000002", "1027700000001"}));
  // Both names resolved in the register, so the dictionary file was never created.
  EXPECT_FALSE(fs::exists(dir_.Path() + "/LPU_dictionary.dbf"));  // never needed
}

TEST_F(LoadFss1LpuTest, DictionaryEntryWithoutIdIsAnErrorOnEveryLoad) {
  // One entry with an empty ID and one whose ID is not a number; neither gives an organisation.
  SetDictionary({{"Больница на горе", ""}, {"Больница у реки", "нет"}});
  // Two loads give the same lines: the unresolved entries stay unresolved.
  for (int load = 0; load < 2; ++load) {
    // The file's spelling differs from the entry only in letter case and is still matched, while
    // the error repeats the file's spelling.
    EXPECT_FALSE(Load({TreatedAt("Горный", "больница НА горе"), TreatedAt("Речной", "Больница у реки")}));
    EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                   "Горный Иван Иванович не установлен ОГРН медицинской организации,",
                                   "   проводившая лечение: (больница НА горе)",
                                   "",
                                   "",
                                   "Речной Иван Иванович не установлен ОГРН медицинской организации,",
                                   "   проводившая лечение: (Больница у реки)",
                                   "",
                                   "",
                               }));
  }
  EXPECT_EQ(Count("enter_fss"), 0u);
  // Known names are not added again.
  EXPECT_EQ(TableRows("LPU_dictionary.dbf", "NAME", "ID").size(), 2u);
}

// An ID the register does not know resolves nothing: the case is not stored
// without an organisation under a success message, its person gets the error lines.
TEST_F(LoadFss1LpuTest, DictionaryIdResolvesAndIsListedAmongBadNames) {
  SetDictionary({{"Больница на горе", "2"}, {"Призрачная больница", "99"}});
  // The bad-name list holds rows of an earlier load: emptied once, then filled.
  EXPECT_FALSE(Load({TreatedAt("Горный", "БОЛЬНИЦА НА ГОРЕ"), TreatedAt("Второй", "Больница на горе"),
                     TreatedAt("Призрак", "Призрачная больница")}));
  // Both spellings resolve through ID 2 to the second organisation; ID 99 is not in lpu, so that
  // person is not stored.
  EXPECT_EQ(CaseOgrns(), (std::vector<std::string>{"1027700000002", "1027700000002"}));
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 "Призрак Иван Иванович не установлен ОГРН медицинской организации,",
                                 "   проводившая лечение: (Призрачная больница)",
                                 "",
                                 "",
                             }));
  // One row for each case resolved through the dictionary: NAME holds the register's full name,
  // B_NAME the spelling found in the file.
  EXPECT_EQ(TableRows("LPU_badname_array.dbf", "NAME", "B_NAME"),
            (std::vector<std::pair<std::string, std::string>>{{"Областная больница", "БОЛЬНИЦА НА ГОРЕ"},
                                                              {"Областная больница", "Больница на горе"}}));
  // The next load starts the list afresh.
  EXPECT_TRUE(Load({TreatedAt("Третий", "Больница на горе")}));
  // The second load left exactly its own single row.
  EXPECT_EQ(TableRows("LPU_badname_array.dbf", "NAME", "B_NAME").size(), 1u);
}

// A dictionary carried over from an older installation keeps ID as a number:
// a blank number is "not filled in", never organisation 0.
TEST_F(LoadFss1LpuTest, ANumericIdFieldThatIsBlankIsNotFilledIn) {
  DbfTable dictionary;
  dictionary.SetTranslateASCII(false);
  dictionary.SetDatabaseName(dir_.Path());
  dictionary.SetTableName("LPU_dictionary.dbf");
  DbfTableCreator creator;
  creator.SetDBFTable(&dictionary);
  // ID is numeric here, five digits wide, unlike the text ID the load itself creates.
  creator.SetCreateFields({"NAME;C;254;0", "ID;N;5;0"});
  creator.CreateTable();
  for (const auto& [name, id] : {std::pair<const char*, std::optional<int>>{"Больница на горе", std::nullopt},
                                 {"Больница у реки", 2}}) {
    dictionary.Append();
    dictionary.FieldByName("NAME").SetText(name);
    // The first row leaves the number blank; the second holds 2.
    if (id) dictionary.FieldByName("ID").SetInt(*id);
    dictionary.Post();
  }
  dictionary.Close();

  EXPECT_FALSE(Load({TreatedAt("Горный", "Больница на горе"), TreatedAt("Речной", "Больница у реки")}));
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 "Горный Иван Иванович не установлен ОГРН медицинской организации,",
                                 "   проводившая лечение: (Больница на горе)",
                                 "",
                                 "",
                             }));
  // Only the second person, whose ID is 2, is stored.
  EXPECT_EQ(CaseOgrns(), std::vector<std::string>{"1027700000002"});
}

// A file's organisation name is text, never a pattern; a name too long for the
// register cannot match and is only that person's problem.
TEST_F(LoadFss1LpuTest, NamesAreMatchedLiterallyAndALongNameDoesNotStopTheLoad) {
  // Eight letters and 143 characters, 151 in all.
  const std::string longName = "Больница" + std::string(143, 'x');  // longer than both columns
  // Fifty-one characters in all.
  const std::string nameOf51 = "Больница" + std::string(43, 'x');   // longer than lpu.name
  // The percent sign and underscore are SQL LIKE wildcards; here they must match no organisation.
  EXPECT_FALSE(Load({TreatedAt("Горный", "%"), TreatedAt("Речной", "_"), TreatedAt("Второй", longName),
                     TreatedAt("Годный", nameOf51), TreatedAt("Третий", "ГКБ №1"),
                     TreatedAt("Призрак", "Городская клиническая больница №1")}));
  // The short name and the full name of organisation 1 both resolve; the four other names do not.
  EXPECT_EQ(CaseOgrns(), (std::vector<std::string>{"1027700000001", "1027700000001"}));
  const auto errors = LastErrorList();
  for (const std::string& who : {"Горный", "Речной", "Второй", "Годный"})
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        who + " Иван Иванович не установлен ОГРН медицинской организации,"),
              errors.end())
        << who;
  EXPECT_EQ(Count("enter_fss"), 2u);
}

// The staff fill in the dictionary's ID through its editor, not a DBF editor.
TEST_F(LoadFss1LpuTest, AnIdFilledInThroughTheDictionaryResolvesTheNextLoad) {
  // The first load fails and adds the unknown name to the dictionary.
  EXPECT_FALSE(Load({TreatedAt("Горный", "Больница на горе")}));
  LpuDictionary dictionary(dm_);
  // An ID missing from the organisation register is refused rather than stored.
  EXPECT_EQ(dictionary.SetId("Больница на горе", "99").outcome, Outcome::Refused);  // not in the register
  // The entry is matched regardless of letter case.
  EXPECT_EQ(dictionary.SetId("БОЛЬНИЦА НА ГОРЕ", "2").outcome, Outcome::Done);
  EXPECT_TRUE(Load({TreatedAt("Горный", "Больница на горе")}));
  EXPECT_EQ(CaseOgrns(), std::vector<std::string>{"1027700000002"});
  // The entry keeps the spelling the first load met and now holds the accepted ID.
  EXPECT_EQ(TableRows("LPU_dictionary.dbf", "NAME", "ID"),
            (std::vector<std::pair<std::string, std::string>>{{"Больница на горе", "2"}}));
}

TEST_F(LoadFss1LpuTest, ConvertedNameWhoseIdIsNotInTheRegisterStaysUnresolved) {
  SetDictionary({{"Бoльница-призрак", "99"}});  // a Latin o: the name is converted before the search
  EXPECT_FALSE(Load({TreatedAt("Призраков", "Бoльница-призрак")}));
  EXPECT_EQ(LastErrorList().at(1), "   проводившая лечение: (Бoльница-призрак)");
  // An unresolved name adds nothing to the bad-name list.
  EXPECT_TRUE(TableRows("LPU_badname_array.dbf", "NAME", "B_NAME").empty());
}

TEST_F(LoadFss1LpuTest, BadNameListHeldByAnotherProgramTurnsTheDictionaryOff) {
  SetDictionary({{"Больница на горе", "2"}});
  // Whether the other program holds the list exclusively or shared, the load cannot get exclusive
  // access to it.
  for (const bool holderExclusive : {true, false}) {
    SCOPED_TRACE(holderExclusive);
    ui_.messages.clear();
    DbfTable holder;
    holder.SetExclusive(holderExclusive);
    OpenTable(holder, "LPU_badname_array.dbf");
    EXPECT_FALSE(Load({TreatedAt("Горный", "Больница на горе"), TreatedAt("Второй", "Больница на горе")}));
    // Reported once per load, even though two cases reach the dictionary.
    ASSERT_EQ(ui_.messages.size(), 1u);  // once per load
    EXPECT_EQ(ui_.messages[0].text,
              "Не удалось получить монопольный доступ к таблице - " + dir_.Path() + "/LPU_badname_array.dbf");
    EXPECT_EQ(Count("enter_fss"), 0u);
    // Four lines per person, two lines and two blanks, for both persons: without the dictionary
    // neither resolves.
    EXPECT_EQ(LastErrorList().size(), 8u);
  }
}

}  // namespace
}  // namespace fssreg

namespace fssreg {
namespace {

// Persons identified in the insured-persons register: their insurer and policy.
class LoadFss1RegisterTest : public LoadFss1Test {
 protected:
  // Rewrites the register files with the rows added by the test.
  void Rewrite() { register_.Write(); }

  // s_ogrn, s_pol, n_pol of the case of the person `fam`.
  std::vector<std::string> PolicyOf(const std::string& fam) {
    // Returns insurer OGRN, policy series and number of the person's case, or an empty vector when
    // the person was not stored.
    const auto rows = Rows(
        "select m.s_ogrn, m.s_pol, m.n_pol from medp m join enter_fss e on e.id = m.n_pp where e.fam = '" +
        fam + "'");
    return rows.empty() ? std::vector<std::string>{} : rows[0];
  }
};

TEST_F(LoadFss1RegisterTest, CapitalisedNamesFindThePersonWrittenInAnyCase) {
  // Blanks and mixed letter case in the file still find the person written in the register's own
  // case.
  EXPECT_TRUE(Load({ValidCase("  пЕТРОВ-вОДКИН ", "иВАН", "ИВАНОВИЧ")}));
  // Series and number come from the register row's last two fields.
  EXPECT_EQ(PolicyOf("ПЕТРОВ-ВОДКИН"), (std::vector<std::string>{"1027800000001", "АБ", "7700"}));
}

TEST_F(LoadFss1RegisterTest, ThePersonTwiceInPolisTakesTheLaterRecord) {
  register_.polis.push_back({"Дважды", "Иван", "Иванович", "02.01.1970", "C1", "С", "АА", "1"});
  register_.polis.push_back({"Дважды", "Иван", "Иванович", "02.01.1970", "C2", "С", "ББ", "2"});
  Rewrite();
  EXPECT_TRUE(Load({ValidCase("Дважды")}));
  // The later row, on contract C2, wins, so the second insurer's OGRN and that row's policy are
  // stored.
  EXPECT_EQ(PolicyOf("ДВАЖДЫ"), (std::vector<std::string>{"1027800000002", "ББ", "2"}));
}

TEST_F(LoadFss1RegisterTest, ArchiveOnlyPersonTakesTheLatestDeletion) {
  register_.archive.push_back({"Архивный", "Иван", "Иванович", "02.01.1970", "01.06.2012", "C2"});
  // The later deletion date comes first in the file, so the choice goes by date, not by record
  // order.
  register_.archive.push_back({"Архивный", "Иван", "Иванович", "02.01.1970", "01.03.2010", "C1"});
  Rewrite();
  EXPECT_TRUE(Load({ValidCase("Архивный")}));
  ASSERT_FALSE(PolicyOf("АРХИВНЫЙ").empty());
  // The later deletion carries contract C2, hence the second insurer.
  EXPECT_EQ(PolicyOf("АРХИВНЫЙ")[0], "1027800000002");
}

TEST_F(LoadFss1RegisterTest, AnotherBirthDayIsNotFoundAndTheNextPersonIs) {
  // Same name on another day of birth, so the file's person does not match this record.
  register_.polis.push_back({"Другодневный", "Иван", "Иванович", "03.01.1970", "C2", "С", "ДД", "3"});
  Rewrite();
  EXPECT_FALSE(Load({ValidCase("Другодневный"), ValidCase("Годный")}));
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 "Другодневный Иван Иванович не найден в базе застрахованных",
                                 "Другодневный Иван Иванович не установлена страховая компания",
                                 "",
                                 "",
                             }));
  EXPECT_EQ(Rows("select fam from enter_fss"), (std::vector<std::vector<std::string>>{{"ГОДНЫЙ"}}));
  EXPECT_EQ(PolicyOf("ГОДНЫЙ"), (std::vector<std::string>{"1027800000001", "АБ", "7700"}));
}

TEST_F(LoadFss1RegisterTest, SingleNumberPolicyHasNoSeries) {
  // Policy type Э with a ninth field; the stored number comes from that ninth field.
  register_.polis.push_back(
      {"Электронный", "Иван", "Иванович", "02.01.1970", "C1", "Э", "ЯЯ", "222", "7700000009"});
  Rewrite();
  EXPECT_TRUE(Load({ValidCase("Электронный")}));
  // The series is left empty for this kind of policy.
  EXPECT_EQ(PolicyOf("ЭЛЕКТРОННЫЙ"), (std::vector<std::string>{"1027800000001", "", "7700000009"}));
}

TEST_F(LoadFss1RegisterTest, ContractOfAnUnknownInsurerIsAnError) {
  register_.polis.push_back({"Бесхозный", "Иван", "Иванович", "02.01.1970", "C9", "С", "АА", "1"});
  // The contract exists but names no seeded insurer.
  register_.contracts.push_back({"C9", "05"});
  Rewrite();
  EXPECT_FALSE(Load({ValidCase("Бесхозный")}));
  // The person is found, so only the no-insurer line and the block's two blanks appear.
  EXPECT_EQ(LastErrorList(), (std::vector<std::string>{
                                 "Бесхозный Иван Иванович не установлена страховая компания",
                                 "",
                                 "",
                             }));
  EXPECT_EQ(Count("enter_fss"), 0u);
}

TEST_F(LoadFss1RegisterTest, RegisterTableOrIndexThatCannotBeOpenedRefusesTheLoad) {
  const size_t treeRows = Count("tree");
  // Rewrite restores every file before each removal, so only one file is missing per round.
  for (const char* file : {"archive.dbf", "polisfioy.ntx"}) {
    SCOPED_TRACE(file);
    Rewrite();
    fs::remove(register_.File(file));
    ui_.messages.clear();
    EXPECT_FALSE(Load({ValidCase("Годный")}));
    ASSERT_EQ(ui_.messages.size(), 1u);
    EXPECT_EQ(ui_.messages[0].icon, MessageIcon::Error);
    // The message names the file that could not be opened.
    EXPECT_NE(ui_.messages[0].text.find(file), std::string::npos) << ui_.messages[0].text;
  }
  // Neither refusal left period rows or persons behind.
  EXPECT_EQ(Count("tree"), treeRows);
  EXPECT_EQ(Count("enter_fss"), 0u);
}

// Another program cuts the file short after it was checked, while its persons
// are stored: the load breaks off with the reader's message, and the persons
// stored before stay, as a load stores person by person.
TEST_F(LoadFss1Test, AFileCutShortWhileItIsStoredBreaksOffKeepingWhatWasStored) {
  // Six hundred cases are enough for the reader to still be working when the file is cut.
  const std::vector<FssCase> cases(600, ValidCase("Иванов"));
  fs::create_directories(files_.Path());
  const std::string path = test::WriteFssXml(files_.File("9900_20130301.xml"), cases);
  ui_.fileToOpen = path;
  // The callback counts calls to processing events; the first call comes after the file was
  // checked, and the file is halved there.
  ui_.onProcessEvents = [&](int call) {
    if (call == 1) fs::resize_file(path, fs::file_size(path) / 2);
  };

  EXPECT_FALSE(LoadChosen());

  // Failed, not just not Done: the reader's error ended the load.
  EXPECT_EQ(result_.outcome, Outcome::Failed);
  EXPECT_EQ(ui_.LastMessage().title, "Ошибка");
  EXPECT_TRUE(ui_.LastMessage().text.starts_with("Ошибка в файле 9900_20130301.xml"))
      << ui_.LastMessage().text;
  // Every case names the same person, so what was stored before the cut comes to one person with
  // one case.
  EXPECT_EQ(Count("enter_fss"), 1u);
  EXPECT_EQ(Count("medp"), 1u);
}

}  // namespace
}  // namespace fssreg
