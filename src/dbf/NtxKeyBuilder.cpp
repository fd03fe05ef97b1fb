/*
 * Turns an NTX key expression into a plan of byte copies from raw records where it can, and
 * otherwise builds keys through the evaluator. The constructor compiles the plan once. Build then
 * tries the copies for each record and falls back to evaluation and NormaliseNtxKey whenever the
 * plan is empty or a record's bytes are not ones the copies can reproduce.
 */
#include "dbf/NtxKeyBuilder.h"

#include <algorithm>
#include <cstring>

#include "dbf/XbaseRawRecord.h"
#include "util/Date.h"

namespace fssreg {
namespace {

// The width of a stored date, which is also the length of its yyyymmdd key.
constexpr size_t kDateWidth = 8;

// A field the raw record reader gives as its stored bytes.
bool IsTextField(const XbaseField& f) {
  return std::string_view("NFDL").find(f.type) == std::string_view::npos;
}

bool IsBlankDate(std::string_view raw) {
  // All blanks, an empty view included, or eight zeros both count as an empty date.
  return raw.find_first_not_of(' ') == std::string_view::npos || raw == "00000000";
}

int Digits(std::string_view text, size_t from, size_t count) {
  int n = 0;
  // Does no digit check of its own: "07" gives 7, and callers check the bytes first.
  for (size_t i = from; i < from + count; ++i) n = n * 10 + (text[i] - '0');
  return n;
}

// Eight digits naming a real day: the date reads back as these same bytes.
bool IsPlainDate(std::string_view raw) {
  // Guards Digits, which would otherwise turn other bytes into nonsense numbers.
  if (!std::all_of(raw.begin(), raw.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return Date::IsValidYmd(Digits(raw, 0, 4), Digits(raw, 4, 2), Digits(raw, 6, 2));
}

}  // namespace

NtxKeyBuilder::NtxKeyBuilder(const XbaseExpression& expression, std::vector<XbaseField> fields,
                             NtxKeyType type, size_t keySize, int decimals)
    : expression_(expression),
      fields_(std::move(fields)),
      type_(type),
      keySize_(keySize),
      decimals_(decimals) {
  Compile();
}

void NtxKeyBuilder::Compile() {
  // With no join parts, or a numeric key that needs formatting, steps_ stays empty and every key
  // goes through the evaluator.
  const auto parts = expression_.JoinedParts();
  if (!parts || type_ == NtxKeyType::Numeric) return;
  std::vector<Step> steps;
  for (const XbaseJoinPart& part : *parts) {
    if (part.kind == XbaseJoinPart::Kind::Literal) {
      steps.push_back({Step::Kind::Literal, 0, 0, part.text});
      continue;
    }
    // A date part, whether a bare field or one under DTOS, is copied only from a date field eight
    // bytes wide; anything else leaves the plan empty.
    const XbaseField& f = fields_.at(part.field);
    Step step{Step::Kind::Bytes, f.offset, f.width, {}};
    if (part.kind == XbaseJoinPart::Kind::DateText || f.type == 'D') {
      if (f.type != 'D' || f.width != kDateWidth) return;
      step.kind = part.kind == XbaseJoinPart::Kind::DateText ? Step::Kind::DateText : Step::Kind::Date;
    } else if (!IsTextField(f)) {
      return;
    }
    steps.push_back(step);
  }
  // A date field stands alone as a date key; every other key joins texts.
  const bool dateKey = steps.size() == 1 && steps[0].kind == Step::Kind::Date;
  const bool textKey =
      std::none_of(steps.begin(), steps.end(), [](const Step& s) { return s.kind == Step::Kind::Date; });
  // The plan must produce the tag's kind. For example, a date field joined with text gives neither
  // a date key nor a text key, so a character tag gives up here.
  if (dateKey != (type_ == NtxKeyType::Date) || textKey != (type_ == NtxKeyType::Character)) return;
  // Literal steps have offset and width 0, so only field steps move recordEnd_.
  for (const Step& s : steps) recordEnd_ = std::max(recordEnd_, s.offset + s.width);
  steps_ = std::move(steps);
}

void NtxKeyBuilder::Build(std::string_view record, std::string& key) const {
  if (BuildByCopies(record, key)) return;
  key = NormaliseNtxKey(expression_.Evaluate(XbaseRawRecord(fields_, record)), type_, keySize_, decimals_);
}

bool NtxKeyBuilder::BuildByCopies(std::string_view record, std::string& key) const {
  // A record shorter than the furthest field byte is left to the evaluator, which keeps every
  // substr below inside the record.
  if (steps_.empty() || record.size() < recordEnd_) return false;
  key.clear();
  for (const Step& s : steps_) {
    const std::string_view raw = record.substr(s.offset, s.width);
    switch (s.kind) {
      case Step::Kind::Bytes:
        key.append(raw);
        break;
      case Step::Kind::Literal:
        key.append(s.literal);
        break;
      case Step::Kind::DateText:
      case Step::Kind::Date:
        if (IsBlankDate(raw))
          key.append(kDateWidth, s.kind == Step::Kind::Date ? '0' : ' ');
        else if (IsPlainDate(raw))
          key.append(raw);
        else
          return false;  // the evaluator names the field in its error
        break;
    }
  }
  // Character keys lose their trailing blanks, as NormaliseNtxKey trims them. resize keeps the
  // buffer's storage.
  if (type_ == NtxKeyType::Character) key.resize(TrimNtxKey(key).size());
  return true;
}

}  // namespace fssreg
