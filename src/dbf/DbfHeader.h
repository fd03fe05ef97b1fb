#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "dbf/DbfClock.h"
#include "util/CodePage.h"

namespace fssreg {

// The 32-byte table header at the start of every table file. Integers are
// little-endian and unsigned.
namespace dbf {
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kDescriptorSize = 32;
inline constexpr size_t kVersion30AreaSize = 263;         // the extra area of version 0x30 files
inline constexpr unsigned char kHeaderTerminator = 0x0D;  // after the last descriptor
inline constexpr unsigned char kEndOfFile = 0x1A;         // after the last record
inline constexpr char kLiveFlag = ' ';
inline constexpr char kDeletedFlag = '*';

inline constexpr unsigned char kVersionDBase3 = 0x03;
inline constexpr unsigned char kVersionDBase3Memo = 0x83;
inline constexpr unsigned char kVersionDBase4Memo = 0x8B;
inline constexpr unsigned char kVersionFoxPro2Memo = 0xF5;
inline constexpr unsigned char kVersionVisualFoxPro = 0x30;
inline constexpr unsigned char kVersionDBase4 = 0x04;

// Header offsets.
inline constexpr size_t kOffVersion = 0;
inline constexpr size_t kOffYear = 1;  // years since 1900; ours: year mod 100
inline constexpr size_t kOffMonth = 2;
inline constexpr size_t kOffDay = 3;
inline constexpr size_t kOffRecordCount = 4;    // 4 bytes
inline constexpr size_t kOffHeaderLength = 8;   // 2 bytes
inline constexpr size_t kOffRecordLength = 10;  // 2 bytes
inline constexpr size_t kOffEnciphered = 15;    // nonzero: enciphered table
inline constexpr size_t kOffChangeStamp = 16;   // 4 bytes
inline constexpr size_t kOffUserId = 20;        // 4 bytes
inline constexpr size_t kOffTableFlags = 28;
inline constexpr size_t kOffLanguageDriver = 29;        // code page of the text; zero in the files we write
inline constexpr unsigned char kKeptTableFlags = 0x07;  // bits 0-2 survive a rewrite

// Language drivers that name a code page the layer reads.
inline constexpr unsigned char kDriverRussianDos = 0x26;      // cp866
inline constexpr unsigned char kDriverRussianDosFox = 0x65;   // cp866
inline constexpr unsigned char kDriverRussianWindows = 0xC9;  // cp1251
inline constexpr unsigned char kDriverWindowsAnsi =
    0x57;  // the Windows code page: cp1251 on a Russian system
}  // namespace dbf

class DbfHeader {
 public:
  DbfHeader() = default;
  explicit DbfHeader(const std::array<unsigned char, dbf::kHeaderSize>& bytes) : bytes_(bytes) {}

  const std::array<unsigned char, dbf::kHeaderSize>& Bytes() const { return bytes_; }
  std::array<unsigned char, dbf::kHeaderSize>& Bytes() { return bytes_; }

  unsigned char Version() const { return bytes_[dbf::kOffVersion]; }
  bool IsKnownVersion() const;
  bool IsEnciphered() const { return bytes_[dbf::kOffEnciphered] != 0; }
  uint32_t RecordCount() const { return Get32(dbf::kOffRecordCount); }
  uint16_t HeaderLength() const { return Get16(dbf::kOffHeaderLength); }
  uint16_t RecordLength() const { return Get16(dbf::kOffRecordLength); }
  uint32_t ChangeStamp() const { return Get32(dbf::kOffChangeStamp); }
  unsigned char TableFlags() const { return bytes_[dbf::kOffTableFlags]; }
  unsigned char LanguageDriver() const { return bytes_[dbf::kOffLanguageDriver]; }
  // The code page the language driver names, when it is one of the two the layer reads.
  std::optional<CodePage> LanguageDriverCodePage() const;
  // The full year of the last update. xBase systems store years since 1900
  // (2026 as 126), we store the year modulo 100 (2026 as 26): a byte below
  // 100 is a year of this century unless that would lie after `currentYear`.
  int UpdateYear(int currentYear) const;
  int UpdateMonth() const { return bytes_[dbf::kOffMonth]; }
  int UpdateDay() const { return bytes_[dbf::kOffDay]; }
  // Bytes taken by the field descriptors, from offset 32 up to the header's end.
  int64_t DescriptorAreaLength() const;

  void SetVersion(unsigned char v) { bytes_[dbf::kOffVersion] = v; }
  void SetDate(const DbfTime& t);
  void SetRecordCount(uint32_t n) { Put32(dbf::kOffRecordCount, n); }
  void SetHeaderLength(uint16_t n) { Put16(dbf::kOffHeaderLength, n); }
  void SetRecordLength(uint16_t n) { Put16(dbf::kOffRecordLength, n); }
  // What a header rewrite stores: date, count, change stamp, user id and the kept flags.
  void StampRewrite(const DbfTime& t, uint32_t count, uint32_t userId, unsigned char flagsAtOpen);

  // ((hour * 64 + minute) * 64 + second) * 1024 + millisecond.
  static uint32_t ChangeStampOf(const DbfTime& t);

 private:
  uint16_t Get16(size_t off) const { return static_cast<uint16_t>(bytes_[off] | bytes_[off + 1] << 8); }
  uint32_t Get32(size_t off) const {
    return static_cast<uint32_t>(bytes_[off]) | static_cast<uint32_t>(bytes_[off + 1]) << 8 |
           static_cast<uint32_t>(bytes_[off + 2]) << 16 | static_cast<uint32_t>(bytes_[off + 3]) << 24;
  }
  void Put16(size_t off, uint16_t v);
  void Put32(size_t off, uint32_t v);
  std::array<unsigned char, dbf::kHeaderSize> bytes_{};
};

}  // namespace fssreg
