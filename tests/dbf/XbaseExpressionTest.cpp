/*
 * Runs XbaseExpression end to end. The constructor parses text against a field list and throws
 * DbfError for syntax problems. Evaluate runs the compiled expression over an XbaseRawRecord and
 * throws for type and range failures. Show flattens each result into typed text, so one string
 * comparison checks both kind and value. Separate tests pin the field-reference list, the nesting
 * limit and the strict reading of date fields.
 */
#include "dbf/XbaseExpression.h"

#include <gtest/gtest.h>

#include "dbf/DbfError.h"
#include "dbf/XbaseRawRecord.h"

namespace fssreg {
namespace {

// FAMILY C 10, NAME C 8, BIRTHDAY D, SUMMA N 8.2, FLAG L.
std::vector<XbaseField> Fields() {
  // Offsets start at 1 because byte 0 is the deletion flag: FAMILY 1–10, NAME 11–18, BIRTHDAY
  // 19–26, SUMMA 27–34, FLAG 35.
  return {{"FAMILY", 'C', 1, 10, 0},
          {"NAME", 'C', 11, 8, 0},
          {"BIRTHDAY", 'D', 19, 8, 0},
          {"SUMMA", 'N', 27, 8, 2},
          {"FLAG", 'L', 35, 1, 0}};
}

// The birthday goes in as raw bytes so callers can plant blank, zero or impossible dates. It must
// be 8 characters to keep SUMMA and FLAG at their offsets.
std::string Record(const std::string& birthday = "19800305") {
  return std::string(" ") + "IVANOV    " + "IVAN    " + birthday + " 1234.50" + "T";
}

// Compiles and evaluates in one call, so a DbfError from either stage reaches the caller.
XbaseValue Eval(const std::string& expression, const std::string& record = Record()) {
  const auto fields = Fields();
  return XbaseExpression(expression, fields).Evaluate(XbaseRawRecord(fields, record));
}

// The value as a comparable text: C"...", N<number>, D<yyyymmdd>, L<T/F>.
std::string Show(const XbaseValue& v) {
  switch (v.GetKind()) {
    case XbaseValue::Kind::Character:
      return "C\"" + v.AsText() + "\"";
    case XbaseValue::Kind::Numeric: {
      char buf[64];
      // Four significant digits keep expectations short: 1234.50 prints as N1234 and 65535 as
      // N6.554e+04.
      std::snprintf(buf, sizeof buf, "N%.4g", v.AsNumber());
      return buf;
    }
    case XbaseValue::Kind::Date:
      // An empty date has an empty ToYmd and shows as a bare D, as CTOD('garbage') does below.
      return "D" + v.AsDate().ToYmd();
    case XbaseValue::Kind::Logical:
      return v.AsLogical() ? "LT" : "LF";
  }
  return "?";
}

struct Case {
  const char* expression;
  const char* expected;
};

TEST(XbaseExpression, EvaluatesFieldsOperatorsAndFunctions) {
  // In these rows, = compares only up to the right text's length while == needs exact equality,
  // and text '-' moves the left text's trailing spaces to the end. % and MOD take the divisor's
  // sign, so -1 % 3 is 2. IIF evaluates only the chosen branch, so 1/0 is never reached. STR
  // defaults to width 10 and rounds 2.5 to 3, printing stars when the number does not fit.
  // SPACE(65535) is the longest text accepted.
  const Case cases[] = {
      {"FAMILY+NAME", "C\"IVANOV    IVAN    \""},
      {"family + Name", "C\"IVANOV    IVAN    \""},
      {"polis->FAMILY", "C\"IVANOV    \""},
      {"FAMILY+NAME+DTOS(BIRTHDAY)", "C\"IVANOV    IVAN    19800305\""},
      {"TRIM(FAMILY)+'/'+\"x\"", "C\"IVANOV/x\""},
      {"SUMMA", "N1234"},
      {"FLAG", "LT"},
      {"1+2*3", "N7"},
      {"(1+2)*3", "N9"},
      {"2**3+2^2", "N12"},
      {"-1 % 3", "N2"},
      {"MOD(-1,3)", "N2"},
      {"7/2", "N3.5"},
      {"'AB  '-'CD'", "C\"ABCD  \""},
      {"'AB' $ 'XABY'", "LT"},
      {"'ABC' = 'AB'", "LT"},
      {"'ABC' == 'AB'", "LF"},
      {"'ABC' <> 'ABD'", "LT"},
      {"'ABC' # 'ABC'", "LF"},
      {"2 >= 2 .AND. 1 < 2", "LT"},
      {".F. .OR. .NOT. .T.", "LF"},
      {"!(1=2)", "LT"},
      {".t. .and. .y.", "LT"},
      {"BIRTHDAY+1", "D19800306"},
      {"CTOD('31.12.9999')-(CTOD('31.12.9999')-CTOD('01.01.0001'))", "D00010101"},
      {"BIRTHDAY-CTOD('01.03.1980')", "N4"},
      {"ABS(-2)", "N2"},
      {"ALLTRIM('  a b  ')", "C\"a b\""},
      {"ASC('A')", "N65"},
      {"AT('B','ABC')", "N2"},
      {"AT('Z','ABC')", "N0"},
      {"ATC('b','ABC')", "N2"},
      {"STR(ACOS(1)+ASIN(0)+ATAN(0)+ATN2(0,1),3)", "C\"  0\""},
      {"BETWEEN(5,1,10)", "LT"},
      {"CEILING(2.1)", "N3"},
      {"CHR(65)", "C\"A\""},
      {"STR(COS(0)+SIN(0)+TAN(0),3)", "C\"  1\""},
      {"CTOD('05.03.1980')", "D19800305"},
      {"CTOD('garbage')", "D"},
      {"DESCEND('A')", "C\"\xBF\""},
      {"DESCEND(5)", "N-5"},
      {"DESCEND(.T.)", "LF"},
      {"DOW(BIRTHDAY)", "N4"},
      {"DTOC(BIRTHDAY)", "C\"05.03.1980\""},
      {"STR(DTOR(180),6,4)", "C\"3.1416\""},
      {"DTOS(CTOD(''))", "C\"        \""},
      {"EMPTY(SPACE(3))", "LT"},
      {"EMPTY(CTOD(''))", "LT"},
      {"EMPTY(SUMMA)", "LF"},
      {"FLOOR(2.9)", "N2"},
      {"STR(FV(100,0.1,2),8,2)", "C\"  210.00\""},
      {"IIF(SUMMA>1000,'big','small')", "C\"big\""},
      {"IIF(.T.,1,1/0)", "N1"},
      {"INLIST(3,1,2,3)", "LT"},
      {"INLIST('x','a','b')", "LF"},
      {"INT(-2.7)", "N-2"},
      {"LEFT('ABC',2)", "C\"AB\""},
      {"LEN(FAMILY)", "N10"},
      {"STR(LOG(1),3)+STR(LOG10(1000),3)", "C\"  0  3\""},
      {"LOWER('ABC')", "C\"abc\""},
      {"LTRIM('  a ')", "C\"a \""},
      {"MAX(3,5)", "N5"},
      {"MIN(BIRTHDAY,CTOD('01.01.2000'))", "D19800305"},
      {"PADC('ab',6)", "C\"  ab  \""},
      {"PADL('7',3,'0')", "C\"007\""},
      {"PADR('7',3)", "C\"7  \""},
      {"PADR('12345',3)", "C\"123\""},
      {"STR(PI(),6,4)", "C\"3.1416\""},
      {"PROPER('ivan PETROV')", "C\"Ivan Petrov\""},
      {"STR(PV(100,0.1,2),8,2)", "C\"  173.55\""},
      {"RIGHT('ABC',2)", "C\"BC\""},
      {"STR(RTOD(PI()),5)", "C\"  180\""},
      {"RTRIM('a  ')", "C\"a\""},
      {"SOUNDEX('Robert')", "C\"R163\""},
      {"SOUNDEX('Tymczak')", "C\"T522\""},
      {"SPACE(2)", "C\"  \""},
      {"LEN(SPACE(65535)+'')", "N6.554e+04"},
      {"STR(SUMMA,10,2)", "C\"   1234.50\""},
      {"STR(-5,3)", "C\" -5\""},
      {"STR(2.5)", "C\"         3\""},
      {"STR(12345,3)", "C\"***\""},
      {"STRTRAN('a-b-c','-','+')", "C\"a+b+c\""},
      {"STRTRAN('a-b-c','-','+',2)", "C\"a-b+c\""},
      {"STRTRAN('a-b-c','-')", "C\"abc\""},
      {"STRZERO(5,3)", "C\"005\""},
      {"STRZERO(-5,4)", "C\"-005\""},
      {"SUBSTR('ABCDEF',2,3)", "C\"BCD\""},
      {"SUBSTR('ABCDEF',4)", "C\"DEF\""},
      {"SUBS('ABCDEF',2,3)", "C\"BCD\""},
      {"TRIM(NAME)", "C\"IVAN\""},
      {"UPPER('abc')", "C\"ABC\""},
      {"UPPER(CHR(160)+CHR(239)+CHR(241))", "C\"\x80\x9F\xF0\""},
      {"LOWER(CHR(128)+CHR(159))", "C\"\xA0\xEF\""},
      {"VAL('  12.5abc')", "N12.5"},
      {"VAL('x')", "N0"},
      {"DATE() > CTOD('01.01.2020')", "LT"},
  };
  for (const auto& c : cases) EXPECT_EQ(Show(Eval(c.expression)), c.expected) << c.expression;
}

TEST(XbaseExpression, ListsFieldReferencesInOrderOfFirstAppearance) {
  const auto fields = Fields();
  const XbaseExpression e("DTOS(BIRTHDAY)+UPPER(family)+NAME+FAMILY", fields);
  // Names match case-insensitively and repeats are dropped: BIRTHDAY is field 2, family field 0
  // and NAME field 1, and the second FAMILY adds nothing.
  EXPECT_EQ(e.FieldReferences(), (std::vector<size_t>{2, 0, 1}));
}

TEST(XbaseExpression, ReportsMalformedExpressions) {
  // All of these throw from the constructor before any record is read. An unknown function, one
  // outside the supported set such as ROUND, and a wrong argument count all give the same syntax
  // error quoting the whole text.
  const Case cases[] = {
      {"FAMILYX", "Field/variable FAMILYX is unknown"},
      {"FAMILY+NAMES", "Field/variable NAMES is unknown"},
      {"FAMILY+", "Syntax Error in expression \"FAMILY+\""},
      {"", "Syntax Error in expression \"\""},
      {"FAMILY NAME", "Syntax Error in expression \"FAMILY NAME\""},
      {"UPPPER(FAMILY)", "Syntax Error in expression \"UPPPER(FAMILY)\""},
      {"ROUND(SUMMA,0)", "Syntax Error in expression \"ROUND(SUMMA,0)\""},
      {"UPPER(FAMILY,NAME)", "Syntax Error in expression \"UPPER(FAMILY,NAME)\""},
      {"UPPER(FAMILY", "Missing closing parentheses"},
      {"(FAMILY+NAME", "Missing closing parentheses"},
      {"FAMILY+'abc", "Missing closing' on literal"},
      {"FAMILY+\"abc", "Missing closing\" on literal"},
      {".X.", "Expecting .T. or .F."},
      {"FLAG .AND. .T", "Expecting .T. or .F."},
  };
  const auto fields = Fields();
  for (const auto& c : cases) {
    try {
      XbaseExpression e(c.expression, fields);
      ADD_FAILURE() << c.expression << " compiled";
    } catch (const DbfError& e) {
      EXPECT_STREQ(e.what(), c.expected) << c.expression;
    }
  }
}

// An index's key expression holds at most 256 characters: every nesting that fits in them
// compiles, deeper text is a syntax error instead of a stack overflow (found by fuzz_xbase:
// 2,500 opening parentheses).
TEST(XbaseExpression, NestingDeeperThanAKeyExpressionHoldsIsASyntaxError) {
  const auto fields = Fields();
  // nested(2, "(", ")") gives "((1))"; for signs and negations close is empty, giving "--1" or
  // ".NOT..NOT.1".
  const auto nested = [](int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  const struct {
    const char* what;
    std::string open, close;
  } kinds[] = {
      {"parentheses", "(", ")"}, {"signs", "-", ""}, {"negations", ".NOT.", ""}, {"calls", "ABS(", ")"}};
  // Each kind must compile at 256 levels and fail with a syntax error at 257 and at 100000, rather
  // than exhaust the stack while parsing.
  for (const auto& kind : kinds) {
    EXPECT_NO_THROW(XbaseExpression(nested(256, kind.open, kind.close), fields)) << kind.what;
    for (const int depth : {257, 100000}) {
      const std::string text = nested(depth, kind.open, kind.close);
      try {
        XbaseExpression e(text, fields);
        ADD_FAILURE() << kind.what << " " << depth << " deep compiled";
      } catch (const DbfError& e) {
        // rfind from position 0 tests for a prefix, because the message goes on to quote the very
        // long text.
        EXPECT_EQ(std::string(e.what()).rfind("Syntax Error in expression", 0), 0u) << kind.what;
      }
    }
  }
}

TEST(XbaseExpression, ReportsExpressionsThatCannotBeEvaluated) {
  // These compile and fail only in Evaluate. The text limit is 65535 characters, so SPACE(65536),
  // two 40000-space texts joined and STRTRAN turning 40000 spaces into 80000 characters are all
  // refused. In the date rows, 3000000 days after 1980 pass year 9999 and 1000000 days before it
  // fall before year 1.
  const Case cases[] = {
      {"FAMILY+SUMMA", "Expression cannot be evaluated"},
      {"1/0", "Expression cannot be evaluated"},
      {"UPPER(SUMMA)", "Expression cannot be evaluated"},
      {"IIF(SUMMA,1,2)", "Expression cannot be evaluated"},
      {"FAMILY<SUMMA", "Variant types mismatch for compare"},
      {"BIRTHDAY=FAMILY", "Variant types mismatch for compare"},
      // Texts longer than the language holds are refused before they are made
      // (a key expression from a damaged index asked for gigabytes).
      {"LOWER(PADC(NAME,311111111111111111111111111111111111111111111111111111111111111111111111))",
       "Expression cannot be evaluated"},
      {"SPACE(65536)", "Expression cannot be evaluated"},
      {"PADL('7',10^300,'0')", "Expression cannot be evaluated"},
      {"SPACE(40000)+SPACE(40000)", "Expression cannot be evaluated"},
      {"STRTRAN(SPACE(40000),' ','ab')", "Expression cannot be evaluated"},
      // Date arithmetic beyond the years 1 to 9999 (the day number overflowed).
      {"CTOD('05.03.1980')+1*+23/+23+39*1*+923-99999999999*23", "Expression cannot be evaluated"},
      {"BIRTHDAY+3000000", "Expression cannot be evaluated"},
      {"BIRTHDAY-1000000", "Expression cannot be evaluated"},
      {"BIRTHDAY+10^400", "Expression cannot be evaluated"},
  };
  for (const auto& c : cases) {
    try {
      Eval(c.expression);
      ADD_FAILURE() << c.expression << " evaluated";
    } catch (const DbfError& e) {
      EXPECT_STREQ(e.what(), c.expected) << c.expression;
    }
  }
}

TEST(XbaseExpression, ReadsDateFieldsStrictly) {
  // A blank date field reads as an empty date, which DTOS turns into eight spaces; all zeros also
  // counts as empty.
  EXPECT_EQ(Show(Eval("DTOS(BIRTHDAY)", Record("        "))), "C\"        \"");
  EXPECT_EQ(Show(Eval("EMPTY(BIRTHDAY)", Record("00000000"))), "LT");
  // Month 13 is refused with the field's name instead of being read as some other date.
  try {
    Eval("DTOS(BIRTHDAY)", Record("19801345"));
    ADD_FAILURE() << "impossible date read";
  } catch (const DbfError& e) {
    EXPECT_STREQ(e.what(), "Invalid date in field BIRTHDAY");
  }
}

}  // namespace
}  // namespace fssreg
