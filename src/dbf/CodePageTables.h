#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace fssreg {

// The two byte tables that translate character fields between the Windows
// code page (cp1251) and the DOS code page of the files (cp866). Built once
// from the platform's cp1251-to-cp866 conversion so that the Windows-to-DOS
// table is a permutation of the 256 byte values and the DOS-to-Windows table
// is its inverse: translating there and back never changes a byte.
//
// Encode and Decode go straight between the program's UTF-8 text and file
// bytes (cp1251, translated when asked), one table look-up per character.
class CodePageTables {
 public:
  static const CodePageTables& Instance();

  unsigned char AnsiToOem(unsigned char b) const { return ansiToOem_[b]; }
  unsigned char OemToAnsi(unsigned char b) const { return oemToAnsi_[b]; }
  const std::array<unsigned char, 256>& AnsiToOemTable() const { return ansiToOem_; }
  const std::array<unsigned char, 256>& OemToAnsiTable() const { return oemToAnsi_; }

  // UTF-8 text as file bytes: cp1251 ('?' for characters it lacks), then,
  // when `translate` is set, through the Windows-to-DOS table.
  std::string Encode(std::string_view utf8, bool translate) const;
  // The same into `out`, at most `maxChars` characters; returns the bytes written.
  size_t EncodeInto(std::string_view utf8, bool translate, char* out, size_t maxChars) const;
  // File bytes as UTF-8 text: through the DOS-to-Windows table when
  // `translate` is set, then from cp1251.
  std::string Decode(std::string_view bytes, bool translate) const;

 private:
  CodePageTables();
  unsigned char AnsiByteOf(uint32_t codePoint) const;

  struct Utf8Char {
    unsigned char length = 0;
    char bytes[3] = {};
  };
  static constexpr uint32_t kLowCodePoints = 0x800;  // one- and two-byte UTF-8
  static constexpr uint16_t kNoByte = 0x100;

  std::array<unsigned char, 256> ansiToOem_{};
  std::array<unsigned char, 256> oemToAnsi_{};
  std::array<unsigned char, 256> identity_{};
  std::array<Utf8Char, 256> ansiToUtf8_{};                  // one cp1251 byte as UTF-8
  std::array<Utf8Char, 256> oemToUtf8_{};                   // one DOS code page byte as UTF-8
  std::array<uint16_t, kLowCodePoints> lowToAnsi_{};        // code point -> cp1251 byte or kNoByte
  std::unordered_map<uint32_t, unsigned char> highToAnsi_;  // the few three-byte ones (€, №, ...)
  unsigned char lowToFile_[2][kLowCodePoints] = {};  // code point -> file byte, untranslated / translated
};

}  // namespace fssreg
