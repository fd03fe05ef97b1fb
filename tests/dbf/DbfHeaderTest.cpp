#include "dbf/DbfHeader.h"

#include <gtest/gtest.h>

namespace fssreg {
namespace {

DbfHeader WithByte(size_t offset, unsigned char value) {
  DbfHeader h;
  h.Bytes()[offset] = value;
  return h;
}

// xBase systems store years since 1900, we store the year modulo 100: a byte
// below 100 is this century's year unless that is still to come.
TEST(DbfHeader, UpdateYearReadsBothWaysOfStoringTheYear) {
  struct Case {
    unsigned char stored;
    int currentYear;
    int year;
  };
  const Case cases[] = {
      {13, 2026, 2013}, {26, 2026, 2026},  {27, 2026, 1927},  {95, 2026, 1995},  {0, 2026, 2000},
      {99, 2026, 1999}, {126, 2026, 2026}, {113, 2026, 2013}, {255, 2026, 2155}, {99, 2099, 2099},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithByte(dbf::kOffYear, c.stored).UpdateYear(c.currentYear), c.year)
        << int(c.stored) << " in " << c.currentYear;
}

TEST(DbfHeader, LanguageDriverNamesTheCodePageOfTheText) {
  struct Case {
    unsigned char driver;
    std::optional<CodePage> codePage;
  };
  const Case cases[] = {
      {0x26, CodePage::Cp866}, {0x65, CodePage::Cp866}, {0xC9, CodePage::Cp1251}, {0x57, CodePage::Cp1251},
      {0x00, std::nullopt},    {0x03, std::nullopt},    {0x01, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WithByte(dbf::kOffLanguageDriver, c.driver).LanguageDriverCodePage(), c.codePage)
        << int(c.driver);
}

}  // namespace
}  // namespace fssreg
