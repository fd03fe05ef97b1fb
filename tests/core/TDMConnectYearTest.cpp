// The year connection shared by the case search, the service matching and the answer intake.
#include <gtest/gtest.h>

#include "core/TDM.h"
#include "fb/Query.h"
#include "fixtures/TestDataModule.h"
#include "fixtures/TreatmentYear.h"

namespace fssreg {
namespace {

using Missing = TDM::MissingYearSection;

// Fixture that pairs a test data module with two treatment years, each with a hospital and a
// polyclinic database. The constructor closes both years before any test connects through the TDM.
class TDMConnectYear : public ::testing::Test {
 protected:
  TDMConnectYear() {
    y2013.Close();
    y2014.Close();
  }
  // Rewrites FSS.ini with the register options followed by the given year sections, replacing any
  // earlier content.
  void WriteIni(const std::string& sections) {
    module.dir.WriteIni("[Options]\nFSSDb=" + module.dir.RegisterPath() + "\nRunMode=TFOMS\n" + sections);
  }
  // The user the treatment connection `which` is logged in as, as the database sees it.
  std::string CurrentUser(fb::Transaction& read) {
    fb::Query user(read, "select current_user from rdb$database");
    user.Open();
    return user.FieldAt(0).AsText();
  }
  // Leaves both 2013 databases open and no messages shown, so each failure case starts from the
  // same state.
  void ConnectBoth() {
    WriteIni(y2013.IniSection());
    ASSERT_TRUE(dm.ConnectYear(2013, ui, Missing::Tell));
    ui.messages.clear();
  }

  test::TestDataModule module;
  TDM& dm = module.dm;
  test::ScriptedUi& ui = module.ui;
  test::TreatmentYear y2013{2013};
  test::TreatmentYear y2014{2014};
};

TEST_F(TDMConnectYear, ConnectsBothDatabasesOfTheSectionReadAfreshEachTime) {
  WriteIni(y2013.IniSection() + y2014.IniSection());
  ASSERT_TRUE(dm.ConnectYear(2013, ui, Missing::Tell));
  EXPECT_EQ(dm.stacBase.DatabaseName(), y2013.hospital.Path());
  EXPECT_EQ(dm.polBase.DatabaseName(), y2013.polyclinic.Path());
  // A section without User logs in with the fixed user, reported as SYSDBA.
  EXPECT_EQ(CurrentUser(dm.tr_stac_read), "SYSDBA");

  // The file changed since: the next connection follows it.
  WriteIni("[2013]\nStacDB=" + y2014.hospital.Path() + "\nPolDB=" + y2014.polyclinic.Path() + "\n");
  // ConnectYear reads the ini again, so the rewritten 2013 section now points at the 2014
  // databases.
  ASSERT_TRUE(dm.ConnectYear(2013, ui, Missing::Tell));
  EXPECT_EQ(dm.stacBase.DatabaseName(), y2014.hospital.Path());
  EXPECT_TRUE(dm.stacBase.IsOpen() && dm.polBase.IsOpen());
  EXPECT_TRUE(ui.messages.empty());

  dm.CloseYear();
  EXPECT_FALSE(dm.stacBase.IsOpen() || dm.polBase.IsOpen());
}

TEST_F(TDMConnectYear, UserAndPasswordOfTheSectionReplaceTheFixedLoginForThatYearOnly) {
  WriteIni(y2013.IniSection() + "User=clerk\nPassword=secret\n" + y2014.IniSection());
  ASSERT_TRUE(dm.ConnectYear(2013, ui, Missing::Tell));
  // The database reports the section's user in capitals.
  EXPECT_EQ(CurrentUser(dm.tr_stac_read), "CLERK");
  EXPECT_EQ(CurrentUser(dm.tr_pol_read), "CLERK");
  EXPECT_EQ(dm.polBase.Param("password"), "secret");
  // The 2014 section has no User, so the login goes back to the fixed user and password.
  ASSERT_TRUE(dm.ConnectYear(2014, ui, Missing::Tell));
  EXPECT_EQ(CurrentUser(dm.tr_stac_read), "SYSDBA");
  EXPECT_EQ(dm.stacBase.Param("password"), "qopnutvex");
}

TEST_F(TDMConnectYear, EachFailureShowsItsMessageAndLeavesTheConnectionsAsDescribed) {
  const std::string missing = y2013.File("missing.fdb");
  struct Case {
    const char* what;
    std::string sections;
    Missing flag;
    std::vector<std::string> messages;
    bool stacOpen, polOpen;  // afterwards, both having been open before
  };
  // A missing section, whether told or silent, leaves both open connections as they were. A
  // failing hospital database closes only the hospital connection, while a failing polyclinic
  // database leaves both closed. An absent StacDB gives the message with an empty path.
  const Case cases[] = {
      {"no section, told",
       y2014.IniSection(),
       Missing::Tell,
       {"В файле настроек отсутствует секция, отвечающая за 2013 год"},
       true,
       true},
      {"no section, silent", y2014.IniSection(), Missing::Silent, {}, true, true},
      {"hospital missing",
       "[2013]\nStacDB=" + missing + "\nPolDB=" + y2013.polyclinic.Path() + "\n",
       Missing::Silent,
       {"Ошибка подключения к базе: " + missing},
       false,
       true},
      {"hospital empty",
       "[2013]\nPolDB=" + y2013.polyclinic.Path() + "\n",
       Missing::Tell,
       {"Ошибка подключения к базе: "},
       false,
       true},
      {"polyclinic missing",
       "[2013]\nStacDB=" + y2013.hospital.Path() + "\nPolDB=" + missing + "\n",
       Missing::Silent,
       {"Ошибка подключения к базе: " + missing},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConnectBoth();
    WriteIni(c.sections);
    // ConnectYear returns false in every case, including the silent missing section.
    EXPECT_FALSE(dm.ConnectYear(2013, ui, c.flag));
    EXPECT_EQ(ui.MessageTexts(), c.messages);
    for (const auto& m : ui.messages) EXPECT_EQ(m.title, "Ошибка");
    EXPECT_EQ(dm.stacBase.IsOpen(), c.stacOpen);
    EXPECT_EQ(dm.polBase.IsOpen(), c.polOpen);
  }
}

}  // namespace
}  // namespace fssreg
