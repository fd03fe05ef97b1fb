/*
 * Converts the blank-padded text of one fixed-width field to typed values and back, chosen by the
 * field's type letter. Readers cut the field's bytes from a record buffer at its offset and width.
 * Numbers go through ParseNumber, which keeps up to 18 significant digits exactly as a Decimal and
 * falls back to a double beyond that. Writers format a value and place it with PutLeftAligned,
 * PutRightAligned or PutNumberText, which fill exactly the field's width. Failures raise DbfError
 * naming the table and field.
 */
#include "dbf/DbfFieldCodec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "dbf/CodePageTables.h"
#include "dbf/DbfError.h"
#include "util/CodePage.h"

namespace fssreg {

namespace {

// Eighteen decimal digits always fit in int64_t, whose limit is about 9.22e18.
constexpr int kMaxDecimalDigits = 18;

bool IsBlankText(std::string_view s) {
  for (char c : s)
    if (c != ' ') return false;
  return true;
}

std::string_view TrimBlanks(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == ' ') ++b;
  while (e > b && s[e - 1] == ' ') --e;
  return s.substr(b, e - b);
}

// `d` at another scale; nullopt when the scale or the widened value do not fit a Decimal.
std::optional<Decimal> SafeRescale(const Decimal& d, int scale) {
  if (scale > kMaxDecimalDigits) return std::nullopt;
  int64_t limit = INT64_MAX;
  // Each added decimal divides the limit by ten, so raising units 5 from scale 0 to scale 2 allows
  // at most INT64_MAX / 100 and gives 500. Lowering the scale leaves the limit at INT64_MAX.
  for (int i = d.Scale(); i < scale; ++i) limit /= 10;
  if (d.Units() > limit || d.Units() < -limit) return std::nullopt;
  return d.Rescaled(scale);
}

// A value of the file as a message shows it: whole when short, otherwise its
// start and its length, so that a wide field is never repeated whole.
std::string Shown(const std::string& value) {
  constexpr size_t kShownChars = 40;
  // Counts characters, not bytes: a 100-character value shows its first 40 characters followed by
  // "… [100 characters]".
  const size_t length = CharCount(value);
  if (length <= kShownChars) return value;
  return CharPrefix(value, kShownChars) + "… [" + std::to_string(length) + " characters]";
}

std::string FormatFixed(double value, int decimals) {
  // The first call only measures. The buffer gets one extra byte for snprintf's terminator, which
  // pop_back then removes.
  const int length = std::snprintf(nullptr, 0, "%.*f", decimals, value);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.*f", decimals, value);
  text.pop_back();
  return text;
}

// A decimal number: optional sign, digits with at most one separator, blanks
// around it. `comma` also accepts ',' as the separator (text from the program).
std::optional<DbfFieldCodec::Number> ParseNumber(std::string_view text, bool comma) {
  const std::string_view s = TrimBlanks(text);
  DbfFieldCodec::Number n;
  if (s.empty()) return n;
  size_t i = 0;
  bool negative = false;
  if (s[i] == '-' || s[i] == '+') negative = s[i++] == '-';
  int64_t units = 0;
  int scale = 0, digits = 0, significant = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      ++digits;
      // Leading zeros are not significant, so "000123" counts three significant digits and ends
      // with units 123.
      if (significant > 0 || c != '0') ++significant;
      // Past 18 significant digits units stops growing, so it cannot overflow; such input is read
      // again below through strtod.
      if (significant <= kMaxDecimalDigits) units = units * 10 + (c - '0');
      if (point) ++scale;
    } else if ((c == '.' || (comma && c == ',')) && !point) {
      point = true;
    } else {
      // A second separator, or any other character such as an inner blank, makes the text invalid:
      // "1.2.3" and "1 2" both fail.
      return std::nullopt;
    }
  }
  if (digits == 0) return std::nullopt;
  // Too many significant digits or decimals for a Decimal: strtod reads a copy with ',' turned
  // into '.', and the result is marked big.
  if (significant > kMaxDecimalDigits || scale > kMaxDecimalDigits) {
    std::string copy(s);
    for (char& c : copy)
      if (c == ',') c = '.';
    n.big = true;
    n.approx = std::strtod(copy.c_str(), nullptr);
    return n;
  }
  // Example: "  -12.50 " gives units 1250, scale 2 and a negative sign, so Decimal(-1250, 2).
  n.exact = Decimal(negative ? -units : units, scale);
  return n;
}

}  // namespace

DbfFieldCodec::Number DbfFieldCodec::ReadNumber(const char* record) const {
  const std::string_view raw = Raw(record);
  // Only C fields accept ',' as the separator; N and F fields must use '.'.
  auto n = ParseNumber(raw, def_.type == 'C');
  if (!n) {
    const std::string shown = CodePageTables::Instance().Decode(TrimBlanks(raw), translate_);
    throw DbfError("Invalid numeric value in field %s",
                   {tableLabel_ + "->" + def_.name + "(" + Shown(shown) + ")"});
  }
  return *n;
}

void DbfFieldCodec::RequireNumeric() const {
  if (!def_.IsNumeric()) throw DbfError("Field %s is the incorrect type", {def_.name});
}

bool DbfFieldCodec::IsBlank(const char* record) const { return IsBlankText(Raw(record)); }

bool DbfFieldCodec::IsNull(const char* record) const {
  // N, F and L fields are never null: a blank number reads as 0 and a blank logical as false.
  switch (def_.type) {
    case 'C':
      return IsBlankText(Raw(record));
    case 'D':
      return DateValue(record).IsNull();
    case 'N':
    case 'F':
    case 'L':
      return false;
    default:
      return IsBlankText(Raw(record));
  }
}

std::string DbfFieldCodec::Text(const char* record) const {
  switch (def_.type) {
    case 'N':
    case 'F': {
      if (def_.decimals == 0) return std::to_string(Int64(record));
      const Number n = ReadNumber(record);
      const int decimals = static_cast<int>(def_.decimals);
      if (!n.big)
        if (auto exact = SafeRescale(n.exact, decimals)) return exact->ToString('.');
      return FormatFixed(n.ToDouble(), decimals);
    }
    case 'D':
      return DateValue(record).ToDmy();
    case 'L':
      return Bool(record) ? "True" : "False";
    default: {
      std::string_view raw = Raw(record);
      while (!raw.empty() && raw.back() == ' ') raw.remove_suffix(1);
      return CodePageTables::Instance().Decode(raw, translate_);
    }
  }
}

int64_t DbfFieldCodec::Int64(const char* record) const {
  // Logical fields read as 1 or 0, and C fields are parsed as numbers; any other non-numeric type
  // throws.
  if (def_.type == 'L') return Bool(record) ? 1 : 0;
  if (def_.type != 'C') RequireNumeric();
  const Number n = ReadNumber(record);
  if (!n.big) return n.exact.Rescaled(0).Units();
  // The test is negated so that NaN also fails. 9.2e18 stays below INT64_MAX (about 9.223e18), so
  // llround's result fits.
  if (!(std::fabs(n.approx) < 9.2e18))
    throw DbfError("Invalid numeric value in field %s", {tableLabel_ + "->" + def_.name});
  return std::llround(n.approx);
}

double DbfFieldCodec::Double(const char* record) const {
  if (def_.type == 'L') return Bool(record) ? 1 : 0;
  if (def_.type != 'C') RequireNumeric();
  return ReadNumber(record).ToDouble();
}

Decimal DbfFieldCodec::DecimalValue(const char* record) const {
  if (def_.type != 'C') RequireNumeric();
  const Number n = ReadNumber(record);
  if (n.big) throw DbfError("Invalid numeric value in field %s", {tableLabel_ + "->" + def_.name});
  // A C field keeps the scale it was written with, while an N or F field is scaled to its declared
  // decimals.
  if (!def_.IsNumeric()) return n.exact;
  auto exact = SafeRescale(n.exact, static_cast<int>(def_.decimals));
  if (!exact) throw DbfError("Invalid numeric value in field %s", {tableLabel_ + "->" + def_.name});
  return *exact;
}

Date DbfFieldCodec::DateValue(const char* record) const {
  if (def_.type == 'C') {
    const std::string text(TrimBlanks(Raw(record)));
    // C fields try day-month-year first, then year-month-day; unparsable text reads as a null Date
    // instead of throwing.
    if (auto d = Date::ParseDmy(text)) return *d;
    if (auto d = Date::ParseYmd(text)) return *d;
    return Date();
  }
  if (def_.type != 'D') throw DbfError("Field %s is the incorrect type", {def_.name});
  const std::string_view raw = TrimBlanks(Raw(record));
  if (raw.size() != 8 || raw == "00000000") return Date();
  int parts[3] = {0, 0, 0};
  const int lengths[3] = {4, 2, 2};
  size_t pos = 0;
  // Splits the eight digits as 4, 2 and 2 into year, month and day; any non-digit, or an
  // impossible calendar day, gives a null date.
  for (int p = 0; p < 3; ++p)
    for (int k = 0; k < lengths[p]; ++k, ++pos) {
      const char c = raw[pos];
      if (c < '0' || c > '9') return Date();
      parts[p] = parts[p] * 10 + (c - '0');
    }
  if (!Date::IsValidYmd(parts[0], parts[1], parts[2])) return Date();
  return Date::FromYmd(parts[0], parts[1], parts[2]);
}

bool DbfFieldCodec::Bool(const char* record) const {
  if (def_.type == 'N' || def_.type == 'F') return Int64(record) != 0;
  if (def_.type == 'D') throw DbfError("Field %s is the incorrect type", {def_.name});
  // C fields are trimmed first, so " T" is true there; L fields are read raw, so a leading blank
  // reads as false.
  const std::string_view raw = def_.type == 'C' ? TrimBlanks(Raw(record)) : Raw(record);
  // The raw[0] != '\0' test is needed because strchr also matches the terminating NUL, which would
  // otherwise make a zero byte true.
  return !raw.empty() && std::strchr("TtYyJj", raw[0]) != nullptr && raw[0] != '\0';
}

Value DbfFieldCodec::ValueOf(const char* record, LargeIntegerAs largeIntegerAs) const {
  switch (def_.Kind(largeIntegerAs)) {
    case DbfFieldKind::String:
      if (IsNull(record)) return Value();
      return Value(Text(record));
    case DbfFieldKind::SmallInt:
    case DbfFieldKind::Integer:
    case DbfFieldKind::LargeInt:
      return Value(Int64(record));
    case DbfFieldKind::Float:
      return Value(Double(record));
    case DbfFieldKind::Date:
      return Value(DateValue(record));
    case DbfFieldKind::Boolean:
      return Value(Bool(record));
    case DbfFieldKind::None:
      break;
  }
  return Value();
}

void DbfFieldCodec::PutLeftAligned(char* record, std::string_view bytes) const {
  // Bytes past the width are cut and the rest is blank-filled, so the whole field is always
  // overwritten.
  const size_t n = std::min<size_t>(bytes.size(), def_.width);
  std::memcpy(record + def_.offset, bytes.data(), n);
  std::memset(record + def_.offset + n, ' ', def_.width - n);
}

void DbfFieldCodec::PutRightAligned(char* record, std::string_view text) const {
  // Callers must pass text no wider than the field, or the unsigned pad would wrap. PutNumberText
  // checks the width, and WriteBlank's zero always fits.
  const size_t pad = def_.width - text.size();
  std::memset(record + def_.offset, ' ', pad);
  std::memcpy(record + def_.offset + pad, text.data(), text.size());
}

void DbfFieldCodec::PutNumberText(char* record, const std::string& text) const {
  if (text.size() > def_.width)
    throw DbfError("numeric value too big in field %s", {def_.name + " - " + text});
  PutRightAligned(record, text);
}

void DbfFieldCodec::WriteText(char* record, std::string_view utf8) const {
  switch (def_.type) {
    case 'N':
    case 'F': {
      auto n = ParseNumber(utf8, true);
      if (!n) throw DbfError("Invalid %s value for field %s", {"Number", def_.name});
      if (n->big)
        WriteDouble(record, n->approx);
      else
        WriteDecimal(record, n->exact);
      return;
    }
    case 'D': {
      const std::string text(TrimBlanks(utf8));
      if (text.empty() || text == "00000000") return WriteNull(record);
      std::optional<Date> d = text.size() == 8 ? Date::ParseYmd(text) : Date::ParseDmy(text);
      if (!d) throw DbfError("Invalid %s value for field %s", {"Date", def_.name});
      return WriteDate(record, *d);
    }
    case 'L': {
      const std::string_view text = TrimBlanks(utf8);
      // The NUL test keeps a leading zero byte from matching strchr's terminator; such text clears
      // the field like blank text does.
      if (text.empty() || text[0] == '\0') return WriteNull(record);
      if (std::strchr("TtYyJj", text[0])) return PutLeftAligned(record, "T");
      if (std::strchr("FfNn", text[0])) return PutLeftAligned(record, "F");
      auto n = ParseNumber(text, true);
      if (!n) throw DbfError("Invalid %s value for field %s", {"Logical", def_.name});
      // Any other text must be a number: nonzero stores T and zero stores F, so "2" gives T and
      // "0.0" gives F.
      return PutLeftAligned(record, n->ToDouble() != 0 ? "T" : "F");
    }
    default: {
      char* field = record + def_.offset;
      // Encodes at most width bytes straight into the field and blank-fills the rest, so longer
      // text is cut.
      const size_t n = CodePageTables::Instance().EncodeInto(utf8, translate_, field, def_.width);
      std::memset(field + n, ' ', def_.width - n);
    }
  }
}

void DbfFieldCodec::WriteInt64(char* record, int64_t value) const {
  RequireNumeric();
  // With no decimals the integer is written as is; with decimals it goes through WriteDouble to
  // gain its decimal places.
  if (def_.decimals == 0) return PutNumberText(record, std::to_string(value));
  WriteDouble(record, static_cast<double>(value));
}

void DbfFieldCodec::WriteDouble(char* record, double value) const {
  RequireNumeric();
  const int decimals = static_cast<int>(def_.decimals);
  if (!std::isfinite(value))
    throw DbfError("numeric value too big in field %s", {def_.name + " - " + std::to_string(value)});
  // Example: 1.5 into a two-decimal field gives 150 scaled units, far under the 9.0e18 bound, so
  // it becomes an exact Decimal. Larger products are formatted straight from the double.
  if (decimals <= kMaxDecimalDigits && std::fabs(value) * std::pow(10.0, decimals) < 9.0e18)
    return WriteDecimal(record, Decimal::FromDouble(value, decimals));
  PutNumberText(record, FormatFixed(value, decimals));
}

void DbfFieldCodec::WriteDecimal(char* record, const Decimal& value) const {
  RequireNumeric();
  const int decimals = static_cast<int>(def_.decimals);
  // Too many decimals or digits for a Decimal: through floating point.
  const auto exact = SafeRescale(value, decimals);
  // When rescaling would overflow, the value is formatted from its double, and PutNumberText still
  // refuses a result wider than the field.
  if (!exact) return PutNumberText(record, FormatFixed(value.ToDouble(), decimals));
  PutNumberText(record, exact->ToString('.'));
}

void DbfFieldCodec::WriteDate(char* record, const Date& value) const {
  if (def_.type != 'D') throw DbfError("Field %s is the incorrect type", {def_.name});
  if (value.IsNull()) return WriteNull(record);
  PutLeftAligned(record, value.ToYmd());
}

void DbfFieldCodec::WriteBool(char* record, bool value) const {
  if (def_.type != 'L') throw DbfError("Field %s is the incorrect type", {def_.name});
  PutLeftAligned(record, value ? "T" : "F");
}

void DbfFieldCodec::WriteNull(char* record) const {
  // Null in a numeric field is its zero, not blanks, so it reads back as 0 and IsBlank reports
  // false.
  if (def_.IsNumeric()) return WriteBlank(record);
  std::memset(record + def_.offset, ' ', def_.width);
}

void DbfFieldCodec::WriteValue(char* record, const Value& value) const {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>)
          WriteNull(record);
        else if constexpr (std::is_same_v<T, int64_t>)
          WriteInt64(record, v);
        else if constexpr (std::is_same_v<T, double>)
          WriteDouble(record, v);
        else if constexpr (std::is_same_v<T, Decimal>)
          WriteDecimal(record, v);
        else if constexpr (std::is_same_v<T, Date>)
          WriteDate(record, v);
        else if constexpr (std::is_same_v<T, std::string>)
          WriteText(record, v);
        else
          WriteBool(record, v);
      },
      value.Raw());
}

void DbfFieldCodec::WriteBlank(char* record) const {
  std::memset(record + def_.offset, ' ', def_.width);
  // Blanks stay for non-numeric fields and for a zero-width field, which has no room for a zero.
  if (!def_.IsNumeric() || def_.width == 0) return;
  std::string zero = "0";
  // Decimals are added only when "0." plus them fits: width 6 with 2 decimals gives "  0.00", and
  // width 3 with 2 decimals gives "  0".
  if (def_.decimals > 0 && def_.decimals + 2 <= def_.width) zero += "." + std::string(def_.decimals, '0');
  PutRightAligned(record, zero);
}

}  // namespace fssreg
