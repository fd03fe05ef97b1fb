/*
 * Checks the conversion between UTF-8 and the Cp1251 and Cp866 code pages, the case mapping, and
 * counting and cutting strings by character, not by byte.
 */
#include "util/CodePage.h"

#include <gtest/gtest.h>

namespace fssreg {

TEST(CodePage, CyrillicRoundTripsThroughBothCodePages) {
  const std::string text = "Ёлкин Пётр-Щукин №5";
  for (CodePage cp : {CodePage::Cp1251, CodePage::Cp866}) EXPECT_EQ(ToUtf8(FromUtf8(text, cp), cp), text);
  EXPECT_EQ(FromUtf8("АЯая", CodePage::Cp1251), "\xC0\xDF\xE0\xFF");
  EXPECT_EQ(FromUtf8("АЯая", CodePage::Cp866), "\x80\x9F\xA0\xEF");
}

TEST(CodePage, CharacterOutsideTheCodePageBecomesQuestionMark) {
  // Both Cp866 and Cp1251 lack these characters, and each unmapped character becomes one "?" while
  // its neighbours are kept.
  EXPECT_EQ(FromUtf8("a€b", CodePage::Cp866), "a?b");
  EXPECT_EQ(FromUtf8("中", CodePage::Cp1251), "?");
}

TEST(CodePage, CaseFollowsTheCp1251Repertoire) {
  EXPECT_EQ(UpperCase("иванов-ёжиков abc"), "ИВАНОВ-ЁЖИКОВ ABC");
  EXPECT_EQ(LowerCase("ИВАНОВ Ё XYZ"), "иванов ё xyz");
  // A character outside the Cp1251 repertoire keeps its case unchanged.
  EXPECT_EQ(UpperCase("中"), "中");
}

TEST(CodePage, CountsAndCutsCharactersNotBytes) {
  // "Жук" takes six bytes in UTF-8 but counts as 3 characters, and a prefix longer than the string
  // returns all of it.
  EXPECT_EQ(CharCount("Жук"), 3u);
  EXPECT_EQ(CharPrefix("Жукова", 3), "Жук");
  EXPECT_EQ(CharPrefix("Жук", 10), "Жук");
}

}  // namespace fssreg
