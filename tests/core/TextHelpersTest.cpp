#include "core/TextHelpers.h"

#include <gtest/gtest.h>

#include "core/Ui.h"

namespace fssreg {
namespace {

// Records the messages SymbTrans shows; nothing else is asked of the Ui here.
class MessageRecorder : public Ui {
 public:
  struct Shown {
    MessageIcon icon;
    std::string title, text;
  };
  std::vector<Shown> messages;
  void Message(MessageIcon icon, const std::string& title, const std::string& text) override {
    messages.push_back({icon, title, text});
  }
  bool AskOkCancel(const std::string&, const std::string&) override { return false; }
  bool AskYesNo(const std::string&, const std::string&) override { return false; }
  std::optional<std::string> OpenFile(const std::string&) override { return std::nullopt; }
  bool EditExportParams(ExportParams&) override { return false; }
  bool EditPeriod(std::string&, std::string&) override { return false; }
  void ShowErrorList(const std::vector<std::string>&) override {}
  void SetToolPanelEnabled(bool) override {}
  void SetProgress(int, int) override {}
  void ProcessEvents() override {}
  void OpenDocument(const std::string&) override {}
};

struct Case {
  std::string input;
  std::string expected;
};

TEST(TextHelpers, PadRightFillsToWidthInCharactersAndNeverCuts) {
  EXPECT_EQ(PadRight("abc", 5), "abc  ");
  EXPECT_EQ(PadRight("Жук", 5), "Жук  ");  // 3 characters, 6 bytes
  EXPECT_EQ(PadRight("", 2), "  ");
  const std::string long25(25, 'x');
  EXPECT_EQ(PadRight(long25, 20), long25);
  EXPECT_EQ(PadRight("Иванов", 6), "Иванов");
}

TEST(TextHelpers, YmdToDmyRearrangesEightCharactersOnly) {
  const Case cases[] = {
      {"20130705", "05.07.2013"}, {"  20130705 ", "05.07.2013"}, {"2013070", ""}, {"201307051", ""}, {"", ""},
      {"abcdefgh", "gh.ef.abcd"}, {"2013ию05", "05.ию.2013"},  // eight characters, more bytes
  };
  for (const auto& c : cases) EXPECT_EQ(YmdToDmy(c.input), c.expected) << c.input;
}

TEST(TextHelpers, CapitalizeFirstTrimsAndCapitalizesTheWholeText) {
  const Case cases[] = {
      {"  иВАНОВ  ", "Иванов"},           {"", ""},           {"   ", ""}, {"ёЖИКОВ", "Ёжиков"},
      {"петров-ВОДКИН", "Петров-водкин"}, {"smith", "Smith"},
  };
  for (const auto& c : cases) EXPECT_EQ(CapitalizeFirst(c.input), c.expected) << c.input;
}

TEST(TextHelpers, CapitalizePartsCapitalizesEveryPartAndKeepsSeparators) {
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

TEST(TextHelpers, SymbTransSwapsTheSeventeenLookAlikePairs) {
  MessageRecorder ui;
  EXPECT_EQ(SymbTrans("XO", kToRus, ui), "ХО");
  EXPECT_EQ(SymbTrans("aBcCeEHKMoOpPTxXy", kToRus, ui), "аВсСеЕНКМоОрРТхХу");
  EXPECT_EQ(SymbTrans("аВсСеЕНКМоОрРТхХу", kToEng, ui), "aBcCeEHKMoOpPTxXy");
  EXPECT_EQ(SymbTrans("AY", kToRus, ui), "AY");  // no pair for Latin A and Y
  EXPECT_EQ(SymbTrans("ГБУЗ \"ГKБ №1\"", kToRus, ui), "ГБУЗ \"ГКБ №1\"");
  EXPECT_EQ(SymbTrans("S7О.1", kToEng, ui), "S7O.1");  // Cyrillic О in a diagnosis
  EXPECT_TRUE(ui.messages.empty());
}

TEST(TextHelpers, SymbTransWithAnUnknownKindShowsTheMessageAndGivesEmptyText) {
  MessageRecorder ui;
  EXPECT_EQ(SymbTrans("XO", "to_lat", ui), "");
  ASSERT_EQ(ui.messages.size(), 1u);
  EXPECT_EQ(ui.messages[0].icon, MessageIcon::Error);
  EXPECT_EQ(ui.messages[0].text, "Function SymbTrans: неизвесный тип трансформации");
}

}  // namespace
}  // namespace fssreg
