#pragma once
#include <array>
#include <string>
#include <string_view>

namespace fssreg {

// The two byte tables that translate character fields between the Windows
// code page (cp1251) and the DOS code page of the files (cp866). Built once
// from the platform's cp1251-to-cp866 conversion so that the Windows-to-DOS
// table is a permutation of the 256 byte values and the DOS-to-Windows table
// is its inverse: translating there and back never changes a byte.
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
  // File bytes as UTF-8 text: through the DOS-to-Windows table when
  // `translate` is set, then from cp1251.
  std::string Decode(std::string_view bytes, bool translate) const;

 private:
  CodePageTables();
  std::array<unsigned char, 256> ansiToOem_{};
  std::array<unsigned char, 256> oemToAnsi_{};
  std::array<std::string, 256> ansiToUtf8_;  // one cp1251 byte as UTF-8
  std::array<std::string, 256> oemToUtf8_;   // one file byte (DOS code page) as UTF-8
};

}  // namespace fssreg
