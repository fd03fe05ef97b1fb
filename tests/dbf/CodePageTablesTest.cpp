/*
 * Tests the shared CodePageTables instance that maps bytes between the Windows (cp1251) and DOS
 * (cp866) code pages. The byte maps are checked as a permutation of all 256 values with an exact
 * inverse. Encode and Decode pick the DOS page when their flag is true and the Windows page when
 * it is false, and must agree with the util/CodePage converters. Characters that cp866 lacks must
 * still survive a round trip through the DOS page.
 */
#include "dbf/CodePageTables.h"

#include <gtest/gtest.h>

#include <set>

#include "util/CodePage.h"

using namespace fssreg;

TEST(CodePageTables, WindowsToDosIsAPermutationAndDosToWindowsItsInverse) {
  const auto& t = CodePageTables::Instance();
  std::set<int> targets;
  // Each of the 256 bytes must map back to itself, and all 256 targets must be distinct. Together
  // these make the map one-to-one.
  for (int b = 0; b < 256; ++b) {
    targets.insert(t.AnsiToOem(static_cast<unsigned char>(b)));
    EXPECT_EQ(t.OemToAnsi(t.AnsiToOem(static_cast<unsigned char>(b))), b) << b;
  }
  EXPECT_EQ(targets.size(), 256u);
  // Bytes 0 to 32 (control codes and the blank) are left as they are.
  for (int b = 0; b <= 32; ++b) EXPECT_EQ(t.AnsiToOem(static_cast<unsigned char>(b)), b);
}

TEST(CodePageTables, CyrillicFollowsTheDosCodePage) {
  const auto& t = CodePageTables::Instance();
  const std::string text = "Съешь же ещё этих мягких французских булок, ЁЖ";
  EXPECT_EQ(t.Encode(text, true), FromUtf8(text, CodePage::Cp866));
  EXPECT_EQ(t.Decode(t.Encode(text, true), true), text);
  EXPECT_EQ(t.Encode(text, false), Utf8ToCp1251(text));
  EXPECT_EQ(t.Decode(Utf8ToCp1251(text), false), text);
}

TEST(CodePageTables, BytesWithoutRoundTripStillTranslateBothWays) {
  // Characters of cp1251 that cp866 lacks (the euro sign, typographic quotes) get
  // a free byte, so a text survives being written and read back.
  const auto& t = CodePageTables::Instance();
  // The euro sign and typographic quotes are not in cp866. They still decode back to the same text
  // after encoding.
  const std::string text = "€ „quoted“ №5 ©";
  EXPECT_EQ(t.Decode(t.Encode(text, true), true), text);
}
