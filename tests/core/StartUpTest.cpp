/*
 * Checks StartUp, which reads FSS.ini from the program folder and connects to the register
 * database named by FSSDb. It then checks that this database is a register and that an SMO code
 * taken from RunMode exists, and opens the working datasets. Any failure shows a single error
 * titled Ошибка, returns false and leaves the register database closed. The ini check comes first,
 * so a missing file stops the start before any connection.
 */
#include "core/StartUp.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fb/Connection.h"
#include "fixtures/ScriptedUi.h"
#include "fixtures/TestProgramDir.h"

namespace fssreg {
namespace {

using test::ScriptedUi;
using test::TestProgramDir;

const std::string kNoIni = "Не найден файл настроек FSS.ini. Приложение будет закрыто";
const std::string kNoConnection = "Ошибка подключения.Проверьте правильность путей в файле FSS.ini";

// Builds the message for an SMO code missing from the smo table, with the code in quotes and
// "\n\r" before the hint.
std::string UnknownSmo(const std::string& code) {
  return "Страховая компания с кодом \"" + code +
         "\" не найдена. \n\rПроверьте правильность заполнения параметра RunMode в файле Fss.ini";
}

TEST(StartUp, MissingIniStopsBeforeAnythingElse) {
  TestProgramDir home;
  std::filesystem::remove(home.Path() + "/FSS.ini");
  TDM dm;
  ScriptedUi ui;
  EXPECT_FALSE(StartUp(dm, home.Path(), ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
  EXPECT_EQ(ui.LastMessage().title, "Ошибка");
  EXPECT_EQ(ui.LastMessage().text, kNoIni);
  EXPECT_FALSE(dm.dbFSS.IsOpen());
  // When the ini was never read, the configuration is not available and GetConfig throws
  // std::logic_error.
  EXPECT_THROW(dm.GetConfig(), std::logic_error);
}

TEST(StartUp, FailedConnectionStopsWithItsMessage) {
  TestProgramDir home;
  // Each ini fails to connect for a different reason: no FSSDb, an empty one, a missing file, or a
  // file that is not a database.
  const std::string cases[] = {
      "[Options]\nRunMode=TFOMS\n",                                        // FSSDb absent
      "[Options]\nFSSDb=\nRunMode=TFOMS\n",                                // FSSDb empty
      "[Options]\nFSSDb=" + home.Path() + "/absent.fdb\n",                 // no such database
      "[Options]\nFSSDb=" + home.Path() + "/FSS.ini\nRunMode=SMO_1234\n",  // not a database
  };
  for (const auto& ini : cases) {
    SCOPED_TRACE(ini);
    home.WriteIni(ini);
    TDM dm;
    ScriptedUi ui;
    EXPECT_FALSE(StartUp(dm, home.Path(), ui));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
    EXPECT_EQ(ui.LastMessage().title, "Ошибка");
    EXPECT_EQ(ui.LastMessage().text, kNoConnection);
    EXPECT_FALSE(dm.dbFSS.IsOpen());
    EXPECT_FALSE(dm.Tree.IsOpen());
  }
  // Failing to connect to a missing path must not create a database there.
  EXPECT_FALSE(std::filesystem::exists(home.Path() + "/absent.fdb"));
}

TEST(StartUp, QuotedOptionsAreReadWithoutTheirQuotes) {
  TestProgramDir home;
  for (const std::string q : {"\"", "'"}) {
    SCOPED_TRACE(q);
    // The Polis value also has a space after the equals sign, which is dropped along with the
    // quotes.
    home.WriteIni("[Options]\nFSSDb=" + q + home.RegisterPath() + q + "\nRunMode=" + q + "TFOMS" + q +
                  "\nPolis= " + q + "/data/Реестр полисов" + q + "\n");
    TDM dm;
    ScriptedUi ui;
    EXPECT_TRUE(StartUp(dm, home.Path(), ui));
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(dm.dbFSS.IsOpen());
    // RunMode TFOMS, read without its quotes, turns the register test on.
    EXPECT_TRUE(dm.GetConfig().RegisterTest());
    EXPECT_EQ(dm.GetConfig().Polis(), "/data/Реестр полисов");
  }
}

// A Firebird database that is not a register says so, instead of the server's "Table unknown".
TEST(StartUp, ADatabaseThatIsNoRegisterIsNamedAsSuch) {
  TestProgramDir home;
  const std::string other = home.Path() + "/other.fdb";
  {
    // A freshly created database has none of the register's tables.
    fb::Connection connection;
    connection.SetDatabaseName(other);
    connection.CreateDatabase();
  }
  home.WriteIni("[Options]\nFSSDb=" + other + "\nRunMode=TFOMS\n");
  TDM dm;
  ScriptedUi ui;
  EXPECT_FALSE(StartUp(dm, home.Path(), ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().text,
            "База данных \"" + other +
                "\" из параметра FSSDb файла FSS.ini не является базой данных реестра. "
                "Приложение будет закрыто");
  EXPECT_FALSE(dm.dbFSS.IsOpen());
}

TEST(StartUp, UnreadableIniIsReportedAndStops) {
  TestProgramDir home;
  std::filesystem::remove(home.Path() + "/FSS.ini");
  // A folder in place of FSS.ini exists but cannot be read as a file.
  std::filesystem::create_directory(home.Path() + "/FSS.ini");
  TDM dm;
  ScriptedUi ui;
  EXPECT_FALSE(StartUp(dm, home.Path(), ui));
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
  EXPECT_NE(ui.LastMessage().text.find("FSS.ini"), std::string::npos);
  EXPECT_NE(ui.LastMessage().text.find("Приложение будет закрыто"), std::string::npos);
  EXPECT_FALSE(dm.dbFSS.IsOpen());
}

struct RunModeCase {
  std::string runMode;  // empty: the key is absent
  bool goesOn;
  std::string smoCodeLookedUp;  // the code in the message when the start stops
  // registerTest and tfomsTest are the expected values of the configuration's RegisterTest and the
  // run mode's IsTfoms after StartUp.
  bool registerTest;
  bool tfomsTest;
};

TEST(StartUp, RunModeDecidesTheSmoCheck) {
  // Only smo 1234 exists. TFOMS, an absent key and an unrelated text skip the SMO check; SMO_1234
  // passes it; SMO_9999 and SMO_12 fail it, and the message shows the code that was looked up.
  const RunModeCase cases[] = {
      {"", true, "", false, true},  // absent: TFOMS window, but the register is not prepared
      {"TFOMS", true, "", true, true},       {"SMO_1234", true, "", false, false},
      {"smo_1234", true, "", false, false},  // the prefix test ignores case
      {"XYZ", true, "", false, false},       {"SMO_9999", false, "9999", false, false},
      {"SMO_12", false, "12", false, false},  // the short code is what is looked up
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("RunMode '" + c.runMode + "'");
    // Each case gets a fresh program folder with its own RunMode, and the smo row is inserted
    // before StartUp runs.
    TestProgramDir home(c.runMode);
    home.RunSql("insert into smo (smo_id, name, ogrn) values ('1234', 'Страховая', '1027700000001')@");
    TDM dm;
    ScriptedUi ui;
    EXPECT_EQ(StartUp(dm, home.Path(), ui), c.goesOn);
    EXPECT_EQ(dm.GetConfig().RegisterTest(), c.registerTest);
    EXPECT_EQ(dm.GetRunMode().IsTfoms(), c.tfomsTest);
    if (c.goesOn) {
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_TRUE(dm.dbFSS.IsOpen());
      EXPECT_TRUE(dm.Tree.IsOpen());
      EXPECT_TRUE(dm.MONTHS.IsOpen());
      // The MONTHS dataset holds one record per month.
      EXPECT_EQ(dm.MONTHS.RecordCount(), 12);
    } else {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.LastMessage().icon, MessageIcon::Error);
      EXPECT_EQ(ui.LastMessage().title, "Ошибка");
      EXPECT_EQ(ui.LastMessage().text, UnknownSmo(c.smoCodeLookedUp));
      EXPECT_FALSE(dm.dbFSS.IsOpen());
    }
  }
}

}  // namespace
}  // namespace fssreg
