#include "util/CodePage.h"

#include <iconv.h>

#include <array>
#include <stdexcept>
#include <vector>

namespace fssreg {
namespace {

// One byte through iconv; false when it has no counterpart.
bool ConvertBytes(const char* from, const char* to, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw std::runtime_error(std::string("iconv cannot convert ") + from);
  char buf[16];
  char* inp = const_cast<char*>(in.data());
  size_t inLeft = in.size();
  char* outp = buf;
  size_t outLeft = sizeof buf;
  const size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0) return false;
  out.assign(buf, sizeof buf - outLeft);
  return true;
}

constexpr uint32_t kCodePointLimit = 0x2600;

struct Table {
  std::array<std::string, 256> toUtf8;
  // Byte of each code point below kCodePointLimit (0: none); every non-ASCII
  // character of both code pages lies below it. A flat table keeps the
  // conversion at the database and file edges cheap.
  std::vector<unsigned char> fromCodePoint = std::vector<unsigned char>(kCodePointLimit, 0);
};

// The byte of a non-ASCII code point, or -1 when the code page lacks it.
int ByteOf(const Table& t, uint32_t cp) {
  if (cp >= kCodePointLimit || t.fromCodePoint[cp] == 0) return -1;
  return t.fromCodePoint[cp];
}

}  // namespace

uint32_t DecodeUtf8(std::string_view s, size_t& i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size() + (extra == 0 ? 1 : 0)) {
    ++i;
    return 0xFFFD;
  }
  uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}

namespace {

Table BuildTable(const char* name) {
  Table t;
  for (int b = 0; b < 256; ++b) {
    std::string out;
    if (b < 0x80) {
      out = std::string(1, static_cast<char>(b));
    } else if (!ConvertBytes(name, "UTF-8", std::string(1, static_cast<char>(b)), out)) {
      out = "?";
      t.toUtf8[b] = out;
      continue;
    }
    t.toUtf8[b] = out;
    size_t i = 0;
    const uint32_t cp = DecodeUtf8(out, i);
    if (cp >= kCodePointLimit)
      throw std::logic_error(std::string(name) + " has a character beyond the table");
    t.fromCodePoint[cp] = static_cast<unsigned char>(b);
  }
  return t;
}

const Table& TableFor(CodePage cp) {
  static const Table cp1251 = BuildTable("CP1251");
  static const Table cp866 = BuildTable("CP866");
  return cp == CodePage::Cp1251 ? cp1251 : cp866;
}

}  // namespace

std::string ToUtf8(std::string_view bytes, CodePage from) {
  const Table& t = TableFor(from);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) {
    if (b < 0x80)
      out.push_back(static_cast<char>(b));
    else
      out += t.toUtf8[b];
  }
  return out;
}

std::string FromUtf8(std::string_view utf8, CodePage to) {
  const Table& t = TableFor(to);
  // One byte per character is never more than the UTF-8 length: write in place, then cut.
  std::string out(utf8.size(), '\0');
  size_t n = 0;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
      ++i;
      continue;
    }
    uint32_t cp;
    const unsigned char next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0;
    if ((c >> 5) == 6 && (next & 0xC0) == 0x80) {
      // Two-byte sequences (Cyrillic among them) decoded here, the rest by DecodeUtf8.
      cp = ((c & 0x1Fu) << 6) | (next & 0x3Fu);
      i += 2;
    } else {
      cp = DecodeUtf8(utf8, i);
    }
    const int b = ByteOf(t, cp);
    out[n++] = b < 0 ? '?' : static_cast<char>(b);
  }
  out.resize(n);
  return out;
}

unsigned char AnsiToOemByte(unsigned char b, bool& convertible) {
  std::string out;
  convertible = ConvertBytes("CP1251", "CP866", std::string(1, static_cast<char>(b)), out) && out.size() == 1;
  return convertible ? static_cast<unsigned char>(out[0]) : 0;
}

unsigned char OemToAnsiByte(unsigned char b, bool& convertible) {
  std::string out;
  convertible = ConvertBytes("CP866", "CP1251", std::string(1, static_cast<char>(b)), out) && out.size() == 1;
  return convertible ? static_cast<unsigned char>(out[0]) : 0;
}

namespace {

// cp1251 case tables: Latin A-Z/a-z, Cyrillic А-Я (0xC0-0xDF) / а-я (0xE0-0xFF),
// Ё (0xA8) / ё (0xB8), and the other Cyrillic letters of the code page.
unsigned char UpperByte(unsigned char b) {
  if (b >= 'a' && b <= 'z') return b - 32;
  if (b >= 0xE0) return b - 32;
  switch (b) {
    case 0xB8:
      return 0xA8;  // ё
    case 0xA2:
      return 0xA1;  // ў
    case 0xB3:
      return 0xB2;  // і
    case 0xBA:
      return 0xAA;  // є
    case 0xBF:
      return 0xAF;  // ї
    case 0xBC:
      return 0xA3;  // ј
    case 0xBE:
      return 0xBD;  // ѕ
    case 0xB4:
      return 0xA5;  // ґ
    case 0x90:
      return 0x80;  // ђ
    case 0x83:
      return 0x81;  // ѓ
    case 0x9A:
      return 0x8A;  // љ
    case 0x9C:
      return 0x8C;  // њ
    case 0x9D:
      return 0x8D;  // ќ
    case 0x9E:
      return 0x8E;  // ћ
    case 0x9F:
      return 0x8F;  // џ
    default:
      return b;
  }
}

unsigned char LowerByte(unsigned char b) {
  // The inverse of UpperByte, built once.
  static const std::array<unsigned char, 256> lower = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c);
    for (int c = 0; c < 256; ++c) {
      const unsigned char u = UpperByte(static_cast<unsigned char>(c));
      if (u != c) t[u] = static_cast<unsigned char>(c);
    }
    return t;
  }();
  return lower[b];
}

std::string MapCase(std::string_view utf8, unsigned char (*map)(unsigned char)) {
  // Only characters of the cp1251 repertoire change case; anything else is kept as it stands.
  std::string out;
  out.reserve(utf8.size());
  const Table& t = TableFor(CodePage::Cp1251);
  for (size_t i = 0; i < utf8.size();) {
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(map(c)));
      ++i;
      continue;
    }
    const uint32_t cp = DecodeUtf8(utf8, i);
    const int b = ByteOf(t, cp);
    if (b < 0)
      out.append(utf8.substr(start, i - start));
    else
      out += t.toUtf8[map(static_cast<unsigned char>(b))];
  }
  return out;
}

}  // namespace

std::string UpperCase(std::string_view utf8) { return MapCase(utf8, UpperByte); }
std::string LowerCase(std::string_view utf8) { return MapCase(utf8, LowerByte); }

size_t CharCount(std::string_view utf8) {
  size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

std::string CharPrefix(std::string_view utf8, size_t count) {
  size_t i = 0, n = 0;
  while (i < utf8.size()) {
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
      if (n == count) break;
      ++n;
    }
    ++i;
  }
  return std::string(utf8.substr(0, i));
}

std::string CharSub(std::string_view utf8, size_t from, size_t count) {
  const size_t skipped = CharPrefix(utf8, from).size();
  return CharPrefix(utf8.substr(skipped), count);
}

}  // namespace fssreg
