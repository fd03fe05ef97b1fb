#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace fssreg {

// Conversion between the program's UTF-8 text and the single-byte code pages
// of its edges: cp1251 (the Windows code page of the register database,
// FSS.ini and update scripts) and cp866 (the DOS code page of exchange files).
// The tables are built once from iconv. A character that the target code page
// lacks becomes '?'.
enum class CodePage { Cp1251, Cp866 };

std::string ToUtf8(std::string_view bytes, CodePage from);
std::string FromUtf8(std::string_view utf8, CodePage to);
inline std::string Cp1251ToUtf8(std::string_view b) { return ToUtf8(b, CodePage::Cp1251); }
inline std::string Utf8ToCp1251(std::string_view s) { return FromUtf8(s, CodePage::Cp1251); }

// The platform's Windows-to-DOS conversion of one byte (cp1251 -> cp866), as
// iconv gives it; bytes without a DOS form give 0 (used to build the DBF
// code-page tables).
unsigned char AnsiToOemByte(unsigned char b, bool& convertible);
unsigned char OemToAnsiByte(unsigned char b, bool& convertible);

// Upper- and lower-casing of UTF-8 text by the cp1251 repertoire (Latin and
// Cyrillic, Ё/ё included); other characters are kept.
std::string UpperCase(std::string_view utf8);
std::string LowerCase(std::string_view utf8);

// The code point of the UTF-8 character at byte `i`, advancing `i` past it;
// U+FFFD (one byte consumed) for a malformed sequence.
uint32_t DecodeUtf8(std::string_view utf8, size_t& i);

// Number of characters (code points) of UTF-8 text.
size_t CharCount(std::string_view utf8);
// The first `count` characters of UTF-8 text.
std::string CharPrefix(std::string_view utf8, size_t count);
// `count` characters of UTF-8 text from character `from` (0-based); shorter or empty past the end.
std::string CharSub(std::string_view utf8, size_t from, size_t count);

}  // namespace fssreg
