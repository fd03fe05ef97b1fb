/*
 * Maps an expression value to an NTX key kind, strips the padding from stored keys, turns values
 * into the byte strings the index orders, and compares a search key with such a key.
 * NormaliseNtxKey checks the value's kind against the tag's kind through NtxKeyTypeOf before
 * formatting, and CompareNtxKeys works on the trimmed or normalised forms the other functions
 * give.
 */
#include "dbf/NtxKey.h"

#include <cmath>
#include <cstring>

#include "dbf/DbfError.h"
#include "dbf/XbaseFunctions.h"

namespace fssreg {

NtxKeyType NtxKeyTypeOf(const XbaseValue& value) {
  switch (value.GetKind()) {
    case XbaseValue::Kind::Numeric:
      return NtxKeyType::Numeric;
    case XbaseValue::Kind::Date:
      return NtxKeyType::Date;
    case XbaseValue::Kind::Character:
      return NtxKeyType::Character;
    case XbaseValue::Kind::Logical:
      return NtxKeyType::Logical;
  }
  // Reached for any value kind the switch does not list.
  ThrowCannotEvaluate();
}

std::string_view TrimNtxKey(std::string_view stored) {
  size_t end = stored.size();
  while (end > 0 && stored[end - 1] == ' ') --end;
  return stored.substr(0, end);
}

std::string NormaliseNtxKey(const XbaseValue& value, NtxKeyType type, size_t keySize, int decimals) {
  if (NtxKeyTypeOf(value) != type) throw DbfError("Variant types mismatch for compare");
  switch (type) {
    case NtxKeyType::Character:
      return std::string(TrimNtxKey(value.AsText()));
    case NtxKeyType::Date:
      return value.AsDate().IsNull() ? std::string("00000000") : value.AsDate().ToYmd();
    case NtxKeyType::Logical:
      return value.AsLogical() ? "T" : "F";
    case NtxKeyType::Numeric: {
      const double n = value.AsNumber();
      std::string text = XbaseStr(std::fabs(n), static_cast<int>(keySize), decimals);
      for (char& c : text)
        if (c == ' ') c = '0';
      // Digits are inverted only when the value as formatted shows a minus sign; a negative that
      // prints without one keeps its digits. With the inversion, '0' (48) becomes 44 and '9' (57)
      // becomes 35.
      if (n < 0 && XbaseStr(n, static_cast<int>(keySize), decimals).find('-') != std::string::npos)
        for (char& c : text)
          if (c >= '0' && c <= '9') c = static_cast<char>(92 - c);
      return text;
    }
  }
  return {};
}

int CompareNtxKeys(std::string_view search, std::string_view key, bool descending) {
  const size_t common = std::min(search.size(), key.size());
  int c = common ? std::memcmp(search.data(), key.data(), common) : 0;
  // Equal over the common bytes: "AB" against "ABC" gives 0 as a prefix, and "ABC" against "AB"
  // gives 1.
  if (c == 0) c = search.size() <= key.size() ? 0 : 1;
  c = c < 0 ? -1 : c > 0 ? 1 : 0;
  return descending ? -c : c;
}

}  // namespace fssreg
