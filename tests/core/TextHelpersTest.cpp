/*
 * Table-driven tests for the text helpers: padding by character count, reordering an
 * eight-character date, three capitalization rules, and the swap of look-alike Latin and Cyrillic
 * letters. Case pairs an input with its expected output for the loops. The SymbTrans tests use a
 * scripted UI to check that a known kind shows no message and an unknown kind shows one error.
 */
#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include "fixtures/ScriptedUi.h"

namespace fssreg {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(TextHelpers, PadRightFillsToWidthInCharactersAndNeverCuts) {
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  // Width is counted in characters, not bytes: "Жук" is 6 bytes but gets 2 blanks.
  EXPECT_EQ(PadRight("Жук", 5), "Жук  ");  // 3 characters, 6 bytes
  EXPECT_EQ(PadRight("", 2), "  ");
  const std::string long25(25, 'x');
  // A text longer than the width is returned whole.
  EXPECT_EQ(PadRight(long25, 20), long25);
  EXPECT_EQ(PadRight("Иванов", 6), "Иванов");
}

TEST(TextHelpers, YmdToDmyRearrangesEightCharactersOnly) {
  // The input is trimmed first, then must be exactly 8 characters, with no digit check. "abcdefgh"
  // shows the mapping: characters 7–8 become the day, 5–6 the month and 1–4 the year. Any other
  // length gives "".
  const Case cases[] = {
      {"20130705", "05.07.2013"}, {"  20130705 ", "05.07.2013"}, {"2013070", ""}, {"201307051", ""}, {"", ""},
      {"abcdefgh", "gh.ef.abcd"}, {"2013ию05", "05.ию.2013"},  // eight characters, more bytes
  };
  for (const auto& c : cases) EXPECT_EQ(YmdToDmy(c.input), c.expected) << c.input;
}

TEST(TextHelpers, CapitalizeFirstTrimsAndCapitalizesTheWholeText) {
  // Only the first character of the whole text is raised, and the rest is lowered, so the part
  // after a hyphen stays lowercase.
  const Case cases[] = {
      {"  иВАНОВ  ", "Иванов"},           {"", ""},           {"   ", ""}, {"ёЖИКОВ", "Ёжиков"},
      {"петров-ВОДКИН", "Петров-водкин"}, {"smith", "Smith"},
  };
  for (const auto& c : cases) EXPECT_EQ(CapitalizeFirst(c.input), c.expected) << c.input;
}

TEST(TextHelpers, LowerAfterFirstTrimsAndKeepsTheFirstCharacterAsItIs) {
  // The first character keeps its case, so an all-lowercase name stays lowercase.
  const Case cases[] = {
      {" ИВАНОВ ", "Иванов"}, {"иванов", "иванов"}, {"ЁЖИКОВ", "Ёжиков"}, {"", ""}, {"  ", ""}, {"Я", "Я"},
  };
  for (const auto& c : cases) EXPECT_EQ(LowerAfterFirst(c.input), c.expected) << c.input;
}

TEST(TextHelpers, CapitalizePartsCapitalizesEveryPartAndKeepsSeparators) {
  // Blanks and hyphens separate parts, but an apostrophe does not. A text that ends in a
  // separator, or is blank, is returned untouched.
  const Case cases[] = {
      {"петров-водкин", "Петров-Водкин"},
      {"мария  анна", "Мария  Анна"},  // both blanks kept
      {"  анна", "  Анна"},            // leading blanks kept
      {"иванов-", "иванов-"},          // ends with a separator: unchanged
      {"анна ", "анна "},
      {"   ", "   "},  // blank: unchanged, not trimmed
      {"", ""},
      {"АННА-МАРИЯ ИВАНОВНА", "Анна-Мария Ивановна"},
      {"о'коннор", "О'коннор"},
  };
  for (const auto& c : cases) EXPECT_EQ(CapitalizeParts(c.input), c.expected) << c.input;
}

// The second input holds each of the 17 letters once, so both directions are checked for every
// pair.
TEST(TextHelpers, SymbTransSwapsTheSeventeenLookAlikePairs) {
  test::ScriptedUi ui;
  EXPECT_EQ(SymbTrans("XO", kToRus, ui), "ХО");
  EXPECT_EQ(SymbTrans("aBcCeEHKMoOpPTxXy", kToRus, ui), "аВсСеЕНКМоОрРТхХу");
  EXPECT_EQ(SymbTrans("аВсСеЕНКМоОрРТхХу", kToEng, ui), "aBcCeEHKMoOpPTxXy");
  EXPECT_EQ(SymbTrans("AY", kToRus, ui), "AY");  // no pair for Latin A and Y
  EXPECT_EQ(SymbTrans("ГБУЗ \"ГKБ №1\"", kToRus, ui), "ГБУЗ \"ГКБ №1\"");
  // kToEng also turns a Cyrillic О inside a diagnosis code into Latin O.
  EXPECT_EQ(SymbTrans("S7О.1", kToEng, ui), "S7O.1");  // Cyrillic О in a diagnosis
  EXPECT_TRUE(ui.messages.empty());
}

// An unknown kind returns "" and shows exactly one error message.
TEST(TextHelpers, SymbTransWithAnUnknownKindShowsTheMessageAndGivesEmptyText) {
  test::ScriptedUi ui;
  EXPECT_EQ(SymbTrans("XO", "to_lat", ui), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(ui.messages[0].text, "Function SymbTrans: неизвесный тип трансформации");
}

}  // namespace
}  // namespace fssreg
