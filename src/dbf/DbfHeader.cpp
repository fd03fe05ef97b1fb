/*
 * Reads and writes the fields of the 32-byte table header kept in bytes_. It recognises versions
 * and language drivers, rebuilds the full update year and computes the size of the descriptor
 * area. StampRewrite sets, in one call, everything a header rewrite changes. Multi-byte values are
 * stored little-endian by Put16 and Put32.
 */
#include "dbf/DbfHeader.h"

namespace fssreg {

bool DbfHeader::IsKnownVersion() const {
  switch (Version()) {
    case dbf::kVersionDBase3:
    case dbf::kVersionDBase4:
    case dbf::kVersionVisualFoxPro:
    case dbf::kVersionDBase3Memo:
    case dbf::kVersionDBase4Memo:
    case dbf::kVersionFoxPro2Memo:
      return true;
    default:
      return false;
  }
}

// Any driver byte other than the four listed gives nullopt.
std::optional<CodePage> DbfHeader::LanguageDriverCodePage() const {
  switch (LanguageDriver()) {
    case dbf::kDriverRussianDos:
    case dbf::kDriverRussianDosFox:
      return CodePage::Cp866;
    case dbf::kDriverRussianWindows:
    case dbf::kDriverWindowsAnsi:
      return CodePage::Cp1251;
    default:
      return std::nullopt;
  }
}

int DbfHeader::UpdateYear(int currentYear) const {
  const int stored = bytes_[dbf::kOffYear];
  // With currentYear 2026, byte 26 gives 2026. Byte 30 gives 1930, since 2030 lies ahead. Byte 126
  // gives 2026.
  if (stored < 100 && 2000 + stored <= currentYear) return 2000 + stored;
  return 1900 + stored;
}

int64_t DbfHeader::DescriptorAreaLength() const {
  // Version 0x30 files carry 263 extra bytes after the terminator. For version 0x03 with
  // HeaderLength 296, the area is 296 - 33 = 263 bytes, which holds 8 whole descriptors. A
  // HeaderLength that is too small gives a negative result.
  const int64_t reserved = Version() == dbf::kVersionVisualFoxPro
                               ? dbf::kHeaderSize + 1 + dbf::kVersion30AreaSize
                               : dbf::kHeaderSize + 1;
  return static_cast<int64_t>(HeaderLength()) - reserved;
}

void DbfHeader::SetDate(const DbfTime& t) {
  // Only the last two digits of the year are stored; UpdateYear undoes this.
  bytes_[dbf::kOffYear] = static_cast<unsigned char>(t.year % 100);
  bytes_[dbf::kOffMonth] = static_cast<unsigned char>(t.month);
  bytes_[dbf::kOffDay] = static_cast<unsigned char>(t.day);
}

void DbfHeader::StampRewrite(const DbfTime& t, uint32_t count, uint32_t userId, unsigned char flagsAtOpen) {
  SetDate(t);
  SetRecordCount(count);
  // A rewritten header is never marked enciphered.
  bytes_[dbf::kOffEnciphered] = 0;
  Put32(dbf::kOffChangeStamp, ChangeStampOf(t));
  Put32(dbf::kOffUserId, userId);
  bytes_[dbf::kOffTableFlags] = flagsAtOpen & dbf::kKeptTableFlags;
}

uint32_t DbfHeader::ChangeStampOf(const DbfTime& t) {
  // For example, 13:05:07.250 gives ((13*64+5)*64+7)*1024+250 = 54861050. Even 23:59:59.999 stays
  // well inside 32 bits.
  return ((static_cast<uint32_t>(t.hour) * 64 + t.minute) * 64 + t.second) * 1024 + t.millisecond;
}

void DbfHeader::Put16(size_t off, uint16_t v) {
  bytes_[off] = static_cast<unsigned char>(v);
  bytes_[off + 1] = static_cast<unsigned char>(v >> 8);
}

void DbfHeader::Put32(size_t off, uint32_t v) {
  // Least significant byte first, matching Get32.
  for (int i = 0; i < 4; ++i) bytes_[off + i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace fssreg
