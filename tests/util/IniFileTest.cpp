/*
 * Checks IniFile reading a profile file: Cp1251 or UTF-8 with a byte order mark, CRLF or LF line
 * ends, section and key names in any case, trimmed values, ";" comments, matching quotes stripped,
 * and an exception for a missing file.
 */
#include "util/Ini.h"

#include <gtest/gtest.h>

#include <fstream>

#include "fixtures/TestPaths.h"
#include "util/CodePage.h"

namespace fssreg {

TEST(IniFile, ReadsLikeAWindowsProfileFile) {
  test::TempDir dir;
  const std::string path = dir.File("FSS.ini");
  // The file is written in Cp1251 with CRLF line ends, and Cyrillic values come back as UTF-8.
  std::ofstream(path, std::ios::binary) << Utf8ToCp1251(
      "; comment\r\n[options]\r\n  fssdb =  localhost:/data/fss.fdb  \r\nPolis=e:\\Enter\r\n"
      "Name=Иванов\r\n;RunMode=SMO_2778\r\n[2013]\r\nStacDB=s:/stac.fdb\r\n");
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Options", "FSSDb", ""), "localhost:/data/fss.fdb");
  EXPECT_EQ(ini.ReadString("OPTIONS", "polis", ""), "e:\\Enter");
  EXPECT_EQ(ini.ReadString("Options", "Name", ""), "Иванов");
  // The RunMode line is commented out, so the default is returned, as it is for a key missing from
  // an existing section.
  EXPECT_EQ(ini.ReadString("Options", "RunMode", "TFOMS"), "TFOMS");
  EXPECT_TRUE(ini.SectionExists("2013"));
  EXPECT_FALSE(ini.SectionExists("2014"));
  EXPECT_EQ(ini.ReadString("2013", "PolDB", ""), "");
}

TEST(IniFile, FileWithUtf8ByteOrderMarkKeepsItsFirstSection) {
  test::TempDir dir;
  const std::string path = dir.File("FSS.ini");
  // The byte order mark right before "[Options]" must not hide that first section.
  std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF[Options]\nRunMode=SMO_2778\nName=Пётр\n";
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("Options", "RunMode", ""), "SMO_2778");
  EXPECT_EQ(ini.ReadString("Options", "Name", ""), "Пётр");
}

TEST(IniFile, ValueBetweenMatchingQuotesLosesThem) {
  struct Case {
    const char* line;
    const char* value;
  };
  // Quotes are removed only when the same quote opens and closes the value, and spaces inside them
  // are kept; for ""x"" only the outer pair goes, which leaves "x" in quotes.
  const Case cases[] = {
      {"FSSDb=\"/srv/fss.fdb\"", "/srv/fss.fdb"},
      {"FSSDb = '/srv/fss.fdb'  ", "/srv/fss.fdb"},
      {"FSSDb=\"  spaced  \"", "  spaced  "},
      {"FSSDb=\"\"", ""},
      {"FSSDb=\"/srv/fss.fdb'", "\"/srv/fss.fdb'"},
      {"FSSDb=\"/srv/fss.fdb", "\"/srv/fss.fdb"},
      {"FSSDb=\"", "\""},
      {"FSSDb=a \"b\" c", "a \"b\" c"},
      {"FSSDb=\"\"x\"\"", "\"x\""},
  };
  test::TempDir dir;
  const std::string path = dir.File("FSS.ini");
  for (const Case& c : cases) {
    // The file is rewritten for each case, and a new IniFile reads it each time.
    std::ofstream(path, std::ios::binary) << "[Options]\r\n" << c.line << "\r\n";
    EXPECT_EQ(IniFile(path).ReadString("Options", "FSSDb", "-"), c.value) << c.line;
  }
}

TEST(IniFile, MissingFileIsAnError) { EXPECT_THROW(IniFile("/nonexistent/FSS.ini"), std::runtime_error); }

}  // namespace fssreg
