/*
 * Checks that NtxKeyBuilder produces exactly the key that the general evaluator gives after
 * NormaliseNtxKey, or the same error text, for every pairing of a set of expressions with a set of
 * awkward records. Each expression is compiled once. Its key type comes from evaluating it on a
 * blank record. The builder is then made with key size 8 and 2 decimals, the same values Evaluated
 * passes. The table also pins which expressions the builder serves by copying record bytes.
 */
#include "dbf/NtxKeyBuilder.h"

#include <gtest/gtest.h>

#include "dbf/DbfError.h"
#include "dbf/XbaseRawRecord.h"

namespace fssreg {
namespace {

// FAMILY C 10, NAME C 8, BIRTHDAY D, SUMMA N 8.2, FLAG L, SHORTDATE D 6.
const std::vector<XbaseField> kFields = {{"FAMILY", 'C', 1, 10, 0},   {"NAME", 'C', 11, 8, 0},
                                         {"BIRTHDAY", 'D', 19, 8, 0}, {"SUMMA", 'N', 27, 8, 2},
                                         {"FLAG", 'L', 35, 1, 0},     {"SHORTDATE", 'D', 36, 6, 0}};

// Byte 0 is the deletion flag, so the fields start at 1 and a full record is 42 bytes: 10+8+8 of
// text, " 1234.50" for SUMMA, "T" for FLAG and six blanks for SHORTDATE.
std::string Record(const std::string& family, const std::string& name, const std::string& birthday) {
  // resize pads with spaces or cuts longer text, so each field keeps its width and the later
  // fields stay at their offsets.
  auto padded = [](std::string s, size_t width) {
    s.resize(width, ' ');
    return s;
  };
  return " " + padded(family, 10) + padded(name, 8) + padded(birthday, 8) + " 1234.50" + "T" + "      ";
}

// The key the evaluator gives, or its error text.
std::string Evaluated(const XbaseExpression& expression, NtxKeyType type, const std::string& record) {
  try {
    // Both the thrown message and the key count, so the builder must fail on the same records as
    // the evaluator and with the same words.
    return NormaliseNtxKey(expression.Evaluate(XbaseRawRecord(kFields, record)), type, 8, 2);
  } catch (const DbfError& e) {
    return std::string("error: ") + e.what();
  }
}

std::string Built(const NtxKeyBuilder& builder, const std::string& record) {
  // The string starts with unrelated text so that a builder which appends, or leaves old content
  // on some path, gives a mismatch.
  std::string key = "left over from the last key";
  try {
    builder.Build(record, key);
    return key;
  } catch (const DbfError& e) {
    return std::string("error: ") + e.what();
  }
}

TEST(NtxKeyBuilder, BuildsTheEvaluatorsKeyForEveryExpressionAndRecord) {
  struct Case {
    const char* expression;
    bool copiesBytes;
  };
  // The true rows are plain joins of character fields, literals, DTOS of the 8-byte date and that
  // date alone; any function, operator or the 6-byte date sends the builder to evaluation.
  const Case cases[] = {
      {"FAMILY+NAME+DTOS(BIRTHDAY)", true},
      {"polis->family+Name", true},
      {"FAMILY", true},
      {"'<'+NAME+\">\"", true},
      {"DTOS(BIRTHDAY)+FAMILY", true},
      {"BIRTHDAY", true},
      {"UPPER(FAMILY)+NAME", false},
      {"TRIM(FAMILY)+NAME", false},
      {"FAMILY-NAME", false},
      {"FAMILY+STR(SUMMA,8,2)", false},
      {"SUMMA", false},
      {"DTOS(SHORTDATE)", false},
      {"SHORTDATE", false},
      {"IIF(FLAG,FAMILY,NAME)", false},
  };
  // The last record is 15 bytes: the flag, FAMILY and four bytes of NAME, so NAME is cut short and
  // every later field is missing.
  const std::string records[] = {
      Record("IVANOV", "IVAN", "19800305"),
      Record("\x88\xA2\xA0\xAD\xAE\xA2", "", "19800305"),  // cp866 bytes, a blank name
      Record("IVANOV", "IVAN", ""),                        // an empty date
      Record("IVANOV", "IVAN", "00000000"),
      Record("", "", ""),                    // a blank record: an empty text key
      Record("IVANOV", "IVAN", "19800230"),  // no such day
      Record("IVANOV", "IVAN", "1980 3 5"),
      Record("IVANOV", "IVAN", "+9800305"),
      Record("IVANOV", "IVAN", "19800305").substr(0, 15),  // shorter than the fields
  };
  const std::string blank = Record("", "", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    const XbaseExpression expression(c.expression, kFields);
    // The type is fixed from one blank record, so both paths below normalise to the same type even
    // when a record's own value would differ.
    const NtxKeyType type = NtxKeyTypeOf(expression.Evaluate(XbaseRawRecord(kFields, blank)));
    const NtxKeyBuilder builder(expression, kFields, type, 8, 2);
    EXPECT_EQ(builder.CopiesBytes(), c.copiesBytes);
    for (const std::string& record : records)
      EXPECT_EQ(Built(builder, record), Evaluated(expression, type, record)) << "record \"" << record << "\"";
  }
}

}  // namespace
}  // namespace fssreg
