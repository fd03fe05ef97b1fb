/*
 * Builds the byte tables that map between cp1251, cp866 and UTF-8 once per process, and uses them
 * to convert field text. The constructor derives a byte permutation from the platform conversions
 * and inverts it. It then precomputes the UTF-8 form of every byte and the file byte of every one-
 * and two-byte code point. EncodeInto does the per-character work for Encode and for field writes,
 * and Decode walks bytes through the byte-to-UTF-8 tables.
 */
#include "dbf/CodePageTables.h"

#include <algorithm>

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
    // Kept pairs are one-to-one: if two bytes round-tripped through the same o, OemToAnsiByte(o)
    // would have to equal both.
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
  // Open bytes take free values in ascending order: for open bytes p < q whose own values are
  // taken, p gets the lowest free value and q the next, because each assigned value is marked
  // used.
  for (int b = kFirstTranslated; b < 256; ++b) {
    if (!open[b]) continue;
    while (next < 256 && used[next]) ++next;
    const int value = next < 256 ? next : b;
    ansiToOem_[b] = static_cast<unsigned char>(value);
    used[value] = true;
  }
  // oemToAnsi_ starts as the identity so every slot is defined, then the next loop writes the
  // inverse of ansiToOem_ over it.
  for (int b = 0; b < 256; ++b) oemToAnsi_[b] = identity_[b] = static_cast<unsigned char>(b);
  for (int b = 0; b < 256; ++b) oemToAnsi_[ansiToOem_[b]] = static_cast<unsigned char>(b);

  // kNoByte is 0x100, outside the byte range, so it marks code points cp1251 lacks without
  // clashing with byte 0.
  lowToAnsi_.fill(kNoByte);
  for (int b = 0; b < 256; ++b) {
    const std::string utf8 = Cp1251ToUtf8(std::string(1, static_cast<char>(b)));
    Utf8Char& u = ansiToUtf8_[b];
    u.length = static_cast<unsigned char>(std::min<size_t>(utf8.size(), 3));
    std::copy_n(utf8.begin(), u.length, u.bytes);
    if (b >= 0x80 && utf8 == "?") continue;  // a byte cp1251 leaves undefined
    size_t i = 0;
    const uint32_t cp = DecodeUtf8(utf8, i);
    if (cp < kLowCodePoints)
      lowToAnsi_[cp] = static_cast<uint16_t>(b);
    else
      highToAnsi_.emplace(cp, static_cast<unsigned char>(b));
  }
  for (int b = 0; b < 256; ++b) oemToUtf8_[b] = ansiToUtf8_[oemToAnsi_[b]];
  // Row 0 is the cp1251 byte and row 1 that byte after the Windows-to-DOS table. Characters cp1251
  // lacks become '?' in row 0 and the translated '?' in row 1.
  for (uint32_t cp = 0; cp < kLowCodePoints; ++cp) {
    const unsigned char ansi = AnsiByteOf(cp);
    lowToFile_[0][cp] = ansi;
    lowToFile_[1][cp] = ansiToOem_[ansi];
  }
}

unsigned char CodePageTables::AnsiByteOf(uint32_t codePoint) const {
  if (codePoint < kLowCodePoints) {
    const uint16_t b = lowToAnsi_[codePoint];
    return b == kNoByte ? '?' : static_cast<unsigned char>(b);
  }
  auto it = highToAnsi_.find(codePoint);
  return it == highToAnsi_.end() ? '?' : it->second;
}

size_t CodePageTables::EncodeInto(std::string_view utf8, bool translate, char* out, size_t maxChars) const {
  // ASCII is the same in both code pages; Cyrillic is two-byte UTF-8 and
  // takes one look-up in the ready-made table of the target code page.
  const auto& low = lowToFile_[translate ? 1 : 0];
  const auto& table = translate ? ansiToOem_ : identity_;
  const size_t size = utf8.size();
  size_t n = 0, i = 0;
  while (i < size && n < maxChars) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
      ++i;
    } else if ((c & 0xE0) == 0xC0 && i + 1 < size &&
               (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
      // A two-byte sequence is decoded inline: D0 96 gives (0x10 << 6) | 0x16 = 0x416, which
      // indexes the table directly.
      out[n++] =
          static_cast<char>(low[((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu)]);
      i += 2;
    } else {
      out[n++] = static_cast<char>(table[AnsiByteOf(DecodeUtf8(utf8, i))]);
    }
  }
  return n;
}

std::string CodePageTables::Encode(std::string_view utf8, bool translate) const {
  // Each character takes at least one UTF-8 byte and gives exactly one file byte, so utf8.size()
  // bytes always suffice; the string is then cut to what was written.
  std::string bytes(utf8.size(), '\0');
  bytes.resize(EncodeInto(utf8, translate, bytes.data(), bytes.size()));
  return bytes;
}

std::string CodePageTables::Decode(std::string_view bytes, bool translate) const {
  const auto& table = translate ? oemToUtf8_ : ansiToUtf8_;
  // Each input byte gives at most three output bytes, so three times the input size bounds the
  // result before the final resize.
  std::string out(bytes.size() * 3, '\0');
  char* p = out.data();
  for (unsigned char b : bytes) {
    if (b < 0x80) {
      *p++ = static_cast<char>(b);
    } else {
      const Utf8Char& u = table[b];
      for (unsigned k = 0; k < u.length; ++k) *p++ = u.bytes[k];
    }
  }
  out.resize(static_cast<size_t>(p - out.data()));
  return out;
}

}  // namespace fssreg
