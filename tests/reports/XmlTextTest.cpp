/*
 * Checks AppendCellText, which appends text to an XML buffer as cell content: markup characters
 * become entities, tab and newline pass through, other control characters, carriage return, U+FFFE
 * and a literal _xHHHH_ become _xHHHH_ escapes, invalid UTF-8 bytes become ?, and a four-byte
 * character stays as is.
 */
#include "reports/XmlText.h"

#include <gtest/gtest.h>

namespace fssreg::reports {
namespace {

TEST(XmlText, CellTextKeepsWhatXmlAllowsAndEscapesTheRest) {
  const struct {
    std::string text;
    std::string xml;
  } cases[] = {
      {"Иванов И.И.", "Иванов И.И."},
      {"A&B <C>", "A&amp;B &lt;C&gt;"},
      {"tab\tline\nend", "tab\tline\nend"},
      {std::string("a\x01") + "b\x1F" + "c", "a_x0001_b_x001F_c"},
      {std::string("nul\0!", 5), "nul_x0000_!"},
      {"cr\r", "cr_x000D_"},
      {"_x0041_ and snake_case_x", "_x005F_x0041_ and snake_case_x"},
      {"bad \xC0\xAF utf8 \xFF", "bad ?? utf8 ?"},
      {"\xEF\xBF\xBE", "_xFFFE_"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendCellText(out, c.text);
    EXPECT_EQ(out, c.xml) << c.text;
  }
}

}  // namespace
}  // namespace fssreg::reports
