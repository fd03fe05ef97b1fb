#include "dbf/CodePageTables.h"

#include "util/CodePage.h"

namespace fssreg {

const CodePageTables& CodePageTables::Instance() {
  static const CodePageTables tables;
  return tables;
}

CodePageTables::CodePageTables() {
  constexpr int kFirstTranslated = 33;  // control characters and the blank map to themselves
  std::array<bool, 256> open{}, used{};
  for (int b = 0; b < kFirstTranslated; ++b) ansiToOem_[b] = static_cast<unsigned char>(b);
  // Keep every conversion that survives the round trip.
  for (int b = kFirstTranslated; b < 256; ++b) {
    bool toOk = false, backOk = false;
    const unsigned char o = AnsiToOemByte(static_cast<unsigned char>(b), toOk);
    const unsigned char back = toOk ? OemToAnsiByte(o, backOk) : 0;
    if (toOk && backOk && back == b) {
      ansiToOem_[b] = o;
      used[o] = true;
    } else {
      open[b] = true;
    }
  }
  // An open entry keeps its own value when nobody took it ...
  for (int b = kFirstTranslated; b < 256; ++b)
    if (open[b] && !used[b]) {
      ansiToOem_[b] = static_cast<unsigned char>(b);
      used[b] = true;
      open[b] = false;
    }
  // ... otherwise it takes the smallest value still free.
  int next = kFirstTranslated;
  for (int b = kFirstTranslated; b < 256; ++b) {
    if (!open[b]) continue;
    while (next < 256 && used[next]) ++next;
    const int value = next < 256 ? next : b;
    ansiToOem_[b] = static_cast<unsigned char>(value);
    used[value] = true;
  }
  for (int b = 0; b < 256; ++b) oemToAnsi_[b] = static_cast<unsigned char>(b);
  for (int b = 0; b < 256; ++b) oemToAnsi_[ansiToOem_[b]] = static_cast<unsigned char>(b);
  for (int b = 0; b < 256; ++b) ansiToUtf8_[b] = Cp1251ToUtf8(std::string(1, static_cast<char>(b)));
  for (int b = 0; b < 256; ++b) oemToUtf8_[b] = ansiToUtf8_[oemToAnsi_[b]];
}

std::string CodePageTables::Encode(std::string_view utf8, bool translate) const {
  std::string bytes = Utf8ToCp1251(utf8);
  if (translate)
    for (char& c : bytes) c = static_cast<char>(ansiToOem_[static_cast<unsigned char>(c)]);
  return bytes;
}

std::string CodePageTables::Decode(std::string_view bytes, bool translate) const {
  const auto& table = translate ? oemToUtf8_ : ansiToUtf8_;
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    if (b < 0x80)
      out.push_back(static_cast<char>(b));
    else
      out += table[b];
  }
  return out;
}

}  // namespace fssreg
