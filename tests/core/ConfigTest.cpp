/*
 * Checks how Config reads FSS.ini written in cp1251 with CR LF line ends. It covers the defaults,
 * case-blind section and key names, the reports folder taken from the program directory and the
 * exact TFOMS check. Year sections are read from the file again on each call, while the Options
 * values are fixed at construction; an unreadable or UTF-16 file raises ConfigError.
 */
#include "core/Config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fixtures/DbfTestSupport.h"
#include "fixtures/TestPaths.h"
#include "util/CodePage.h"

namespace fssreg {
namespace {

using test::TempDir;

// FSS.ini written as the users write it: cp1251, CR LF line ends.
std::string WriteIni(const TempDir& dir, const std::string& utf8) {
  // Each LF gets a CR before it after the text is converted to cp1251.
  std::string bytes;
  for (char c : Utf8ToCp1251(utf8)) {
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  // The file goes where Config::PathIn places it for that directory, so ProgramDir can be derived
  // from it.
  const std::string path = Config::PathIn(dir.Path().string());
  test::WriteBytes(path, bytes);
  return path;
}

TEST(Config, DefaultsWhenOptionsAreAbsent) {
  TempDir dir;
  // With no Options section FssDb is empty, the run mode text is TFOMS and Polis keeps its Windows
  // default path.
  const Config config(WriteIni(dir, "[Other]\nx=1\n"));
  EXPECT_EQ(config.FssDb(), "");
  EXPECT_EQ(config.RunModeText(), "TFOMS");
  // the register test reads RunMode with an empty default
  EXPECT_FALSE(config.RegisterTest());
  EXPECT_EQ(config.Polis(), "e:\\Enter");
}

TEST(Config, ReadsOptionsWithoutRegardToCase) {
  TempDir dir;
  // A comment line, a lower-case section name, spaces around '=' and keys in any case are all
  // accepted.
  const Config config(WriteIni(dir,
                               "; register of the fund\n[options]\nfssdb = localhost:/data/fss.fdb\n"
                               "RUNMODE=TFOMS\npolis=/data/Реестр\n"));
  EXPECT_EQ(config.FssDb(), "localhost:/data/fss.fdb");
  EXPECT_EQ(config.RunModeText(), "TFOMS");
  EXPECT_TRUE(config.RegisterTest());
  EXPECT_EQ(config.Polis(), "/data/Реестр");
}

TEST(Config, ReportsFolderIsTakenFromTheProgramDirectory) {
  TempDir dir;
  const std::string programDir = dir.Path().string();
  const struct {
    const char* ini;
    std::string folder;
  } cases[] = {
      {"[Options]\nFSSDb=a\n", programDir + "/reports"},
      {"[Options]\nReports=  \n", programDir + "/reports"},
      {"[Options]\nReports=Отчёты\n", programDir + "/Отчёты"},
      {"[Options]\nreports=/srv/fss/отчёты\n", "/srv/fss/отчёты"},
  };
  for (const auto& c : cases) {
    const Config config(WriteIni(dir, c.ini));
    EXPECT_EQ(config.ProgramDir(), programDir);
    EXPECT_EQ(config.ReportsDir(), c.folder) << c.ini;
  }
}

TEST(Config, RegisterTestNeedsTfomsExactly) {
  TempDir dir;
  // Only "TFOMS" in exactly that case turns the register test on, and RunModeText returns the
  // value as written, even when empty.
  for (const char* mode : {"tfoms", "SMO_1234", "XYZ", ""}) {
    SCOPED_TRACE(mode);
    const Config config(WriteIni(dir, std::string("[Options]\nRunMode=") + mode + "\n"));
    EXPECT_FALSE(config.RegisterTest());
    EXPECT_EQ(config.RunModeText(), mode);
  }
}

TEST(Config, YearSectionsReflectTheFileAsItIsNow) {
  TempDir dir;
  const std::string path = WriteIni(dir, "[Options]\nFSSDb=a\n[2013]\nStacDB=s13\nPolDB=p13\n");
  const Config config(path);
  EXPECT_TRUE(config.YearSectionExists(2013));
  EXPECT_FALSE(config.YearSectionExists(2014));
  EXPECT_EQ(config.StacDb(2013), "s13");
  EXPECT_EQ(config.PolDb(2013), "p13");
  EXPECT_EQ(config.StacDb(2014), "");

  // Rewriting the file changes what the year sections report through the same Config object.
  WriteIni(dir, "[Options]\nFSSDb=b\n[2014]\nStacDB=s14\n");
  EXPECT_FALSE(config.YearSectionExists(2013));
  EXPECT_TRUE(config.YearSectionExists(2014));
  EXPECT_EQ(config.StacDb(2014), "s14");
  EXPECT_EQ(config.PolDb(2014), "");
  // the Options values stay as read at start-up
  EXPECT_EQ(config.FssDb(), "a");

  // A deleted file reads as no sections and empty paths, without an exception.
  std::filesystem::remove(path);
  EXPECT_FALSE(config.YearSectionExists(2014));
  EXPECT_EQ(config.StacDb(2014), "");
}

TEST(Config, UnreadableOrBinaryFileIsAConfigError) {
  TempDir dir;
  // A missing file and a directory in place of the file both raise ConfigError.
  EXPECT_THROW(Config(dir.File("absent.ini")), ConfigError);
  std::filesystem::create_directory(dir.File("FSS.ini"));
  EXPECT_THROW(Config(dir.File("FSS.ini")), ConfigError);
  // a UTF-16 file as some editors save it
  test::WriteBytes(dir.File("utf16.ini"), std::string("\xFF\xFE[\0O\0p\0t\0]\0", 12));
  EXPECT_THROW(Config(dir.File("utf16.ini")), ConfigError);
}

}  // namespace
}  // namespace fssreg
