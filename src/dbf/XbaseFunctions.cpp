/*
 * Implements the built-in functions of the xBase expression language as a table of entries, each
 * with a name, bounds on its argument count and a call pointer. FindXbaseFunction searches that
 * table, first by exact name and then by a unique prefix. Each entry reads its arguments through
 * S, N and Count and builds its result with Text, Num or Bool. Shared helpers keep results
 * bounded: TextLength and StrTran refuse texts longer than XbaseValue::kMaxTextLength, and Checked
 * turns a non-finite math result into "Expression cannot be evaluated". UPPER, LOWER and PROPER
 * share the byte mappings UpperByte and LowerByte, and STR, STRZERO and padding of numbers share
 * XbaseStr.
 */
#include "dbf/XbaseFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "dbf/DbfError.h"

namespace fssreg {
namespace {

using Kind = XbaseValue::Kind;

// Julian day number of 30 December 1899, day 0 of the date arithmetic; Clipper's
// DESCEND() of a date works on Julian day numbers.
constexpr double kJulianDayOfDayZero = 2415019;
// DESCEND() of a date subtracts the date's Julian day number from this base; an empty date gives
// the base itself.
constexpr double kDescendDateBase = 5231808;

// Maps a lower-case byte to its upper-case partner: ASCII a..z and the three Cyrillic ranges, e.g.
// 0xE0 becomes 0x90. Every other byte, digits and punctuation included, is returned unchanged.
unsigned char UpperByte(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xA0 && c <= 0xAF) return c - 0x20;  // а..п
  if (c >= 0xE0 && c <= 0xEF) return c - 0x50;  // р..я
  if (c == 0xF1) return 0xF0;                   // ё
  return c;
}

// The inverse of UpperByte over the same ranges, e.g. 0x90 becomes 0xE0; other bytes pass through
// unchanged.
unsigned char LowerByte(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0x80 && c <= 0x8F) return c + 0x20;
  if (c >= 0x90 && c <= 0x9F) return c + 0x50;
  if (c == 0xF0) return 0xF1;
  return c;
}

// A byte counts as a letter when its two mappings differ: 'a' gives 'A' and 'a', while '7' gives
// '7' twice and so is no letter.
bool IsLetterByte(unsigned char c) { return UpperByte(c) != LowerByte(c); }

XbaseValue Text(std::string s) { return XbaseValue::Text(std::move(s)); }
XbaseValue Num(double n) { return XbaseValue::Number(n); }
XbaseValue Bool(bool b) { return XbaseValue::Logical(b); }

const std::string& S(const XbaseArgs& a, size_t i) { return a[i].AsText(); }
double N(const XbaseArgs& a, size_t i) { return a[i].AsNumber(); }
// Turns a numeric argument into a whole count: it is clamped to ±1e9 so it fits a long, then the
// cast truncates toward zero. NaN and infinities give 0, e.g. 3.9 gives 3, -2.5 gives -2 and 1e12
// gives 1000000000.
long Count(const XbaseArgs& a, size_t i) {
  const double n = N(a, i);
  return std::isfinite(n) ? static_cast<long>(std::clamp(n, -1e9, 1e9)) : 0;
}
// The length of a text a function is asked to make: none for a negative
// count; "Expression cannot be evaluated" beyond the longest text, before
// anything that long is made.
size_t TextLength(long n) {
  if (n > static_cast<long>(XbaseValue::kMaxTextLength)) ThrowCannotEvaluate();
  return static_cast<size_t>(std::max(0L, n));
}
// Guards acos, asin, log and the other functions whose out-of-domain inputs yield NaN or infinity,
// e.g. LOG(0) or ACOS(2).
double Checked(double n) {
  if (!std::isfinite(n)) ThrowCannotEvaluate();
  return n;
}

// Only the space byte is trimmed here and in TrimLeftBlanks; tabs and line breaks stay, unlike in
// IsEmptyValue.
std::string TrimRightBlanks(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string TrimLeftBlanks(const std::string& s) {
  size_t b = 0;
  while (b < s.size() && s[b] == ' ') ++b;
  return s.substr(b);
}

// An empty date shows as the ten-character blank mask with its two dots.
std::string Dtoc(const Date& d) { return d.IsNull() ? std::string("  .  .    ") : d.ToDmy(); }

// Text form of a value for the padding functions.
std::string AsPadText(const XbaseValue& v) {
  switch (v.GetKind()) {
    case Kind::Character:
      return v.AsText();
    case Kind::Numeric:
      // Numbers take STR's default width of 10, so PADR(42, 4) pads "        42" and then cuts it
      // to four spaces.
      return XbaseStr(v.AsNumber(), 10, 0);
    case Kind::Date:
      return Dtoc(v.AsDate());
    case Kind::Logical:
      return v.AsLogical() ? "T" : "F";
  }
  return {};
}

// The fill is the first byte of the third argument, or a space when that argument is absent or
// empty. A text at least as wide as width is cut from the left, e.g. PADL("abcdef", 3) gives
// "abc". Otherwise `before` is the fill on the left, e.g. PADC("ab", 5, "*") has 3 missing, 1
// before, and gives "*ab**".
XbaseValue Pad(const XbaseArgs& a, int where) {  // where: 0 left, 1 centre, 2 right
  std::string s = AsPadText(a[0]);
  const size_t width = TextLength(Count(a, 1));
  const char fill = a.size() > 2 && !S(a, 2).empty() ? S(a, 2)[0] : ' ';
  if (s.size() >= width) return Text(s.substr(0, width));
  const size_t missing = width - s.size();
  const size_t before = where == 0 ? missing : where == 1 ? missing / 2 : 0;
  return Text(std::string(before, fill) + s + std::string(missing - before, fill));
}

// Returns the 1-based position of the first occurrence, or 0 when there is none or the needle is
// empty, e.g. AT("c", "abc") gives 3.
size_t Find(const std::string& needle, const std::string& hay) {
  if (needle.empty()) return 0;
  const size_t p = hay.find(needle);
  return p == std::string::npos ? 0 : p + 1;
}

// Keeps the first ASCII letter and then appends the kCodes entry of each later letter when it is
// not '0' and differs from the code of the letter before. H and W leave `last` alone, so equal
// codes on either side of them count once. Bytes that are not letters are skipped without touching
// `last`. The result is padded with '0' to four characters, and text without letters gives "0000".
std::string Soundex(const std::string& text) {
  static const char* kCodes = "01230120022455012623010202";  // A..Z
  std::string out;
  char last = 0;
  for (unsigned char c : text) {
    if (c >= 'a' && c <= 'z') c -= 32;
    if (c < 'A' || c > 'Z') continue;
    const char code = kCodes[c - 'A'];
    if (out.empty()) {
      out += static_cast<char>(c);
    } else if (code != '0' && code != last) {
      out += code;
    }
    if (c != 'H' && c != 'W') last = code;
    if (out.size() == 4) break;
  }
  if (out.empty()) return "0000";
  out.resize(4, '0');
  return out;
}

// Scans past leading spaces, then an optional sign, digits, one point and more digits, and
// converts only that prefix. So "12abc" gives 12, and "abc" gives 0 because the prefix is empty.
double Val(const std::string& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  size_t j = i;
  if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  if (j < s.size() && s[j] == '.') ++j;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
  return std::strtod(s.substr(i, j - i).c_str(), nullptr);
}

// Text becomes the byte-wise complement 256 minus each byte, e.g. 'A' (65) becomes 191. Numbers
// are negated, logicals are flipped, and a date turns into a number.
XbaseValue Descend(const XbaseValue& v) {
  switch (v.GetKind()) {
    case Kind::Character: {
      std::string s = v.AsText();
      // A text made only of one NUL byte is returned unchanged.
      if (s.size() == 1 && s[0] == '\0') return Text(s);
      for (char& c : s) c = static_cast<char>(256 - static_cast<unsigned char>(c));
      return Text(s);
    }
    case Kind::Numeric:
      return Num(-v.AsNumber());
    case Kind::Date:
      return Num(v.AsDate().IsNull() ? kDescendDateBase
                                     : kDescendDateBase - (v.AsDate().Days() + kJulianDayOfDayZero));
    case Kind::Logical:
      return Bool(!v.AsLogical());
  }
  return v;
}

// Text counts as empty when it holds only spaces, tabs, CR or LF, and zero-length text counts too.
// A number is empty when it is zero, a date when it is null, and a logical when it is false.
bool IsEmptyValue(const XbaseValue& v) {
  switch (v.GetKind()) {
    case Kind::Character:
      return std::all_of(v.AsText().begin(), v.AsText().end(),
                         [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
    case Kind::Numeric:
      return v.AsNumber() == 0;
    case Kind::Date:
      return v.AsDate().IsNull();
    case Kind::Logical:
      return !v.AsLogical();
  }
  return true;
}

// `start` is 1-based, and a negative start counts from the end: SUBSTR("abcde", -2) starts at
// index 3 and gives "de". Start 0 acts like 1. A start past the end or a length of zero or less
// gives empty text, and the length is cut to what remains, e.g. SUBSTR("abcde", 4, 10) gives "de".
std::string SubStr(const std::string& s, long start, long length) {
  const long size = static_cast<long>(s.size());
  if (start < 0)
    start = std::max(0L, size + start);
  else if (start > 0)
    --start;
  if (start >= size || length <= 0) return {};
  return s.substr(start, std::min(length, size - start));
}

// Replaces occurrences of `from` left to right without overlap. Occurrences before the `first`-th
// are copied unchanged, and at most `limit` are replaced, where an absent or negative limit means
// all of them. E.g. STRTRAN("a-b-c-d", "-", "+", 2, 1) gives "a-b+c-d". An empty `from` returns
// the text untouched.
std::string StrTran(const XbaseArgs& a) {
  const std::string& s = S(a, 0);
  const std::string& from = S(a, 1);
  const std::string to = a.size() > 2 ? S(a, 2) : std::string();
  const long first = a.size() > 3 ? std::max(1L, Count(a, 3)) : 1;
  const long limit = a.size() > 4 ? Count(a, 4) : -1;
  if (from.empty()) return s;
  std::string out;
  long seen = 0, done = 0;
  size_t pos = 0;
  for (;;) {
    const size_t p = s.find(from, pos);
    if (p == std::string::npos || (limit >= 0 && done >= limit)) break;
    ++seen;
    // The size check runs before each append, so building stops once the output has grown past the
    // longest allowed text.
    if (out.size() > XbaseValue::kMaxTextLength) ThrowCannotEvaluate();
    out += s.substr(pos, p - pos);
    if (seen >= first) {
      out += to;
      ++done;
    } else {
      out += from;
    }
    pos = p + from.size();
  }
  return out + s.substr(pos);
}

// Starts from XbaseStr, turns the padding spaces and the minus into zeros, then puts the minus
// back in front. E.g. -5 in width 4 goes from "  -5" to "0005" and then "-005". Asterisks from an
// overflow are returned as they are.
std::string StrZero(double n, int width, int decimals) {
  std::string s = XbaseStr(n, width, decimals);
  if (s.find('*') != std::string::npos) return s;
  const bool negative = s.find('-') != std::string::npos;
  for (char& c : s)
    if (c == ' ' || c == '-') c = '0';
  if (negative) s[0] = '-';
  return s;
}

// The result takes the sign of the divisor. For MOD(-7, 3), fmod gives -1 and the signs differ, so
// the result is 2; MOD(7, -3) gives -2.
double Mod(double a, double b) {
  if (b == 0) ThrowCannotEvaluate();
  double r = std::fmod(a, b);
  if (r != 0 && ((r < 0) != (b < 0))) r += b;
  return r;
}

// Blanks are trimmed on both sides before parsing day-month-year; text that does not parse gives
// the empty date, not an error.
Date Ctod(const std::string& text) {
  const auto d = Date::ParseDmy(TrimRightBlanks(TrimLeftBlanks(text)));
  return d ? *d : Date();
}

// Names are upper case because FindXbaseFunction compares them byte for byte.
const XbaseFunction kFunctions[] = {
    {"ABS", 1, 1, [](const XbaseArgs& a) { return Num(std::fabs(N(a, 0))); }},
    {"ACOS", 1, 1, [](const XbaseArgs& a) { return Num(Checked(std::acos(N(a, 0)))); }},
    {"ALLTRIM", 1, 1, [](const XbaseArgs& a) { return Text(TrimLeftBlanks(TrimRightBlanks(S(a, 0)))); }},
    {"ASC", 1, 1,
     [](const XbaseArgs& a) { return Num(S(a, 0).empty() ? 0 : static_cast<unsigned char>(S(a, 0)[0])); }},
    {"ASIN", 1, 1, [](const XbaseArgs& a) { return Num(Checked(std::asin(N(a, 0)))); }},
    {"AT", 2, 2, [](const XbaseArgs& a) { return Num(static_cast<double>(Find(S(a, 0), S(a, 1)))); }},
    {"ATAN", 1, 1, [](const XbaseArgs& a) { return Num(std::atan(N(a, 0))); }},
    {"ATC", 2, 2,
     [](const XbaseArgs& a) {
       // Both texts are upper-cased first, so the match ignores case, Cyrillic included.
       return Num(static_cast<double>(Find(XbaseUpper(S(a, 0)), XbaseUpper(S(a, 1)))));
     }},
    {"ATN2", 2, 2, [](const XbaseArgs& a) { return Num(std::atan2(N(a, 0), N(a, 1))); }},
    {"BETWEEN", 3, 3,
     [](const XbaseArgs& a) {
       // Both bounds are inclusive.
       return Bool(CompareXbaseValues(a[0], a[1]) >= 0 && CompareXbaseValues(a[0], a[2]) <= 0);
     }},
    {"CEILING", 1, 1, [](const XbaseArgs& a) { return Num(std::ceil(N(a, 0))); }},
    {"CHR", 1, 1,
     [](const XbaseArgs& a) { return Text(std::string(1, static_cast<char>(Count(a, 0) & 0xFF))); }},
    {"COS", 1, 1, [](const XbaseArgs& a) { return Num(std::cos(N(a, 0))); }},
    {"CTOD", 1, 1, [](const XbaseArgs& a) { return XbaseValue::OfDate(Ctod(S(a, 0))); }},
    {"DATE", 0, 0, [](const XbaseArgs&) { return XbaseValue::OfDate(Date::Today()); }},
    {"DESCEND", 1, 1, [](const XbaseArgs& a) { return Descend(a[0]); }},
    {"DOW", 1, 1,
     [](const XbaseArgs& a) { return Num(a[0].AsDate().IsNull() ? 0 : a[0].AsDate().DayOfWeek()); }},
    {"DTOC", 1, 1, [](const XbaseArgs& a) { return Text(Dtoc(a[0].AsDate())); }},
    {"DTOR", 1, 1, [](const XbaseArgs& a) { return Num(N(a, 0) * std::numbers::pi / 180); }},
    {"DTOS", 1, 1,
     [](const XbaseArgs& a) {
       // An empty date gives eight spaces, the same width as the year-month-day form.
       return Text(a[0].AsDate().IsNull() ? std::string(8, ' ') : a[0].AsDate().ToYmd());
     }},
    {"EMPTY", 1, 1, [](const XbaseArgs& a) { return Bool(IsEmptyValue(a[0])); }},
    {"FLOOR", 1, 1, [](const XbaseArgs& a) { return Num(std::floor(N(a, 0))); }},
    {"FV", 3, 3,
     [](const XbaseArgs& a) {
       const double pay = N(a, 0), rate = N(a, 1), n = N(a, 2);
       // A zero rate is handled as a plain product so there is no division by zero. E.g. FV(100,
       // 0.1, 2) = 100 * (1.21 - 1) / 0.1 = 210.
       return Num(rate == 0 ? pay * n : Checked(pay * (std::pow(1 + rate, n) - 1) / rate));
     }},
    {"IIF", 3, 3, [](const XbaseArgs& a) { return a[0].AsLogical() ? a[1] : a[2]; }},
    {"INLIST", 2, 255,
     [](const XbaseArgs& a) {
       // Stops at the first later argument that compares equal to the first one.
       for (size_t i = 1; i < a.size(); ++i)
         if (CompareXbaseValues(a[0], a[i]) == 0) return Bool(true);
       return Bool(false);
     }},
    {"INT", 1, 1, [](const XbaseArgs& a) { return Num(std::trunc(N(a, 0))); }},
    {"LEFT", 2, 2, [](const XbaseArgs& a) { return Text(SubStr(S(a, 0), 1, Count(a, 1))); }},
    {"LEN", 1, 1, [](const XbaseArgs& a) { return Num(static_cast<double>(S(a, 0).size())); }},
    {"LOG", 1, 1, [](const XbaseArgs& a) { return Num(Checked(std::log(N(a, 0)))); }},
    {"LOG10", 1, 1, [](const XbaseArgs& a) { return Num(Checked(std::log10(N(a, 0)))); }},
    {"LOWER", 1, 1, [](const XbaseArgs& a) { return Text(XbaseLower(S(a, 0))); }},
    {"LTRIM", 1, 1, [](const XbaseArgs& a) { return Text(TrimLeftBlanks(S(a, 0))); }},
    {"MAX", 2, 2, [](const XbaseArgs& a) { return CompareXbaseValues(a[0], a[1]) >= 0 ? a[0] : a[1]; }},
    {"MIN", 2, 2, [](const XbaseArgs& a) { return CompareXbaseValues(a[0], a[1]) <= 0 ? a[0] : a[1]; }},
    {"MOD", 2, 2, [](const XbaseArgs& a) { return Num(Mod(N(a, 0), N(a, 1))); }},
    {"PADC", 2, 3, [](const XbaseArgs& a) { return Pad(a, 1); }},
    {"PADL", 2, 3, [](const XbaseArgs& a) { return Pad(a, 0); }},
    {"PADR", 2, 3, [](const XbaseArgs& a) { return Pad(a, 2); }},
    {"PI", 0, 0, [](const XbaseArgs&) { return Num(std::numbers::pi); }},
    {"PROPER", 1, 1,
     [](const XbaseArgs& a) {
       // Upper-cases the first byte of each word and lower-cases the rest. A new word starts after
       // any byte that is neither a letter nor a digit, so "o'neil 2ND" gives "O'Neil 2nd".
       std::string s = S(a, 0);
       bool wordStart = true;
       for (char& c : s) {
         const auto b = static_cast<unsigned char>(c);
         c = static_cast<char>(wordStart ? UpperByte(b) : LowerByte(b));
         wordStart = !IsLetterByte(b) && !(b >= '0' && b <= '9');
       }
       return Text(s);
     }},
    {"PV", 3, 3,
     [](const XbaseArgs& a) {
       const double pay = N(a, 0), rate = N(a, 1), n = N(a, 2);
       // E.g. PV(100, 0.1, 2) = 100 * (1 - 1/1.21) / 0.1 ≈ 173.55; a zero rate again falls back to
       // pay * n.
       return Num(rate == 0 ? pay * n : Checked(pay * (1 - std::pow(1 + rate, -n)) / rate));
     }},
    {"RIGHT", 2, 2,
     [](const XbaseArgs& a) {
       const std::string& s = S(a, 0);
       // The count is clamped to 0..length, so a negative count gives empty text and an excess
       // count gives the whole text.
       const long n = std::clamp(Count(a, 1), 0L, static_cast<long>(s.size()));
       return Text(s.substr(s.size() - n));
     }},
    {"RTOD", 1, 1, [](const XbaseArgs& a) { return Num(N(a, 0) * 180 / std::numbers::pi); }},
    {"RTRIM", 1, 1, [](const XbaseArgs& a) { return Text(TrimRightBlanks(S(a, 0))); }},
    {"SIN", 1, 1, [](const XbaseArgs& a) { return Num(std::sin(N(a, 0))); }},
    {"SOUNDEX", 1, 1, [](const XbaseArgs& a) { return Text(Soundex(S(a, 0))); }},
    {"SPACE", 1, 1, [](const XbaseArgs& a) { return Text(std::string(TextLength(Count(a, 0)), ' ')); }},
    {"STR", 1, 3,
     [](const XbaseArgs& a) {
       // Width defaults to 10 and decimals to 0; XbaseStr narrows both further.
       const int width = a.size() > 1 ? static_cast<int>(Count(a, 1)) : 10;
       const int decimals = a.size() > 2 ? static_cast<int>(Count(a, 2)) : 0;
       return Text(XbaseStr(N(a, 0), width, decimals));
     }},
    {"STRTRAN", 2, 5, [](const XbaseArgs& a) { return Text(StrTran(a)); }},
    {"STRZERO", 1, 3,
     [](const XbaseArgs& a) {
       const int width = a.size() > 1 ? static_cast<int>(Count(a, 1)) : 10;
       const int decimals = a.size() > 2 ? static_cast<int>(Count(a, 2)) : 0;
       return Text(StrZero(N(a, 0), width, decimals));
     }},
    {"SUBSTR", 2, 3,
     [](const XbaseArgs& a) {
       // Without a length the whole length of the text is passed, and SubStr cuts it to what
       // remains after start.
       return Text(
           SubStr(S(a, 0), Count(a, 1), a.size() > 2 ? Count(a, 2) : static_cast<long>(S(a, 0).size())));
     }},
    {"TAN", 1, 1, [](const XbaseArgs& a) { return Num(std::tan(N(a, 0))); }},
    {"TRIM", 1, 1, [](const XbaseArgs& a) { return Text(TrimRightBlanks(S(a, 0))); }},
    {"UPPER", 1, 1, [](const XbaseArgs& a) { return Text(XbaseUpper(S(a, 0))); }},
    {"VAL", 1, 1, [](const XbaseArgs& a) { return Num(Val(S(a, 0))); }},
};

}  // namespace

std::string XbaseUpper(std::string text) {
  for (char& c : text) c = static_cast<char>(UpperByte(static_cast<unsigned char>(c)));
  return text;
}

std::string XbaseLower(std::string text) {
  for (char& c : text) c = static_cast<char>(LowerByte(static_cast<unsigned char>(c)));
  return text;
}

// Width is held to 1..255 and decimals to at most width - 2, which leaves room for a digit and the
// point. E.g. STR(3.14159, 4, 5) uses 2 decimals and gives "3.14".
std::string XbaseStr(double number, int width, int decimals) {
  width = std::clamp(width, 1, 255);
  decimals = std::clamp(decimals, 0, std::max(0, width - 2));
  const double scale = std::pow(10.0, decimals);
  double rounded = std::round(number * scale) / scale;  // half away from zero
  if (rounded == 0) rounded = 0;                        // no "-0"
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, rounded);
  std::string s(buffer);
  // A result wider than width, e.g. 12345 in width 3, becomes "***".
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return s;
}

// An exact name is tried first, so a full name wins even when it is the prefix of another, as LOG
// is of LOG10. Abbreviations shorter than four letters are refused, and a prefix shared by two or
// more names gives nullptr.
const XbaseFunction* FindXbaseFunction(std::string_view name) {
  for (const auto& f : kFunctions)
    if (f.name == name) return &f;
  if (name.size() < 4) return nullptr;
  const XbaseFunction* match = nullptr;
  for (const auto& f : kFunctions) {
    if (f.name.substr(0, name.size()) != name) continue;
    if (match) return nullptr;  // ambiguous
    match = &f;
  }
  return match;
}

}  // namespace fssreg
