#include "reports/TextWidth.h"

#include <gtest/gtest.h>

namespace fssreg::reports {
namespace {

TEST(TextWidth, CountsTheLinesAWrappingCellShows) {
  const struct {
    const char* text;
    double width;
    int lines;
  } cases[] = {
      {"", 10, 1},
      {"Иванов Иван Иванович", 30.7, 1},
      {"КОНСТАНТИНОВА АЛИНА РОМАНОВНА", 30.7, 2},  // capitals are wider than small letters
      {"ГБУЗ Городская поликлиника №8 АО СК \"Северная защита\"", 34.7, 2},
      {"0123456789", 10.7, 1},
      {"0123456789", 10, 2},
      {"aaaa bbbb cccc", 5.7, 3},  // one word a line
      {"первая\nвторая", 30, 2},
      {"ОченьДлинноеСловоБезПробелов", 10.7, 3},  // a word longer than a line is broken
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrappedLineCount(c.text, c.width), c.lines) << c.text << " in " << c.width;
}

}  // namespace
}  // namespace fssreg::reports
