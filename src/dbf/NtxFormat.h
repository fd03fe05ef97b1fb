#pragma once
#include <cstddef>
#include <cstdint>

namespace fssreg::ntx {

// Layout of a Clipper-style NTX index file: 1024-byte pages, page 0 the
// header; little-endian integers; offsets are byte offsets in the file.
constexpr size_t kPageSize = 1024;

// Header (page 0).
constexpr size_t kSignature = 0;       // 2: 6, or 7 when a condition follows (bit 0)
constexpr size_t kChangeCounter = 2;   // 2: bumped by writers at each update
constexpr size_t kRootOffset = 4;      // 4: file offset of the root page
constexpr size_t kUnused = 8;          // 4: zero
constexpr size_t kItemSize = 12;       // 2: key size + 8
constexpr size_t kKeySize = 14;        // 2: key size in bytes
constexpr size_t kKeyDecimals = 16;    // 2: decimals of a numeric key
constexpr size_t kMaxItems = 18;       // 2: maximum items in a page
constexpr size_t kHalfItems = 20;      // 2: half of that maximum
constexpr size_t kKeyExpression = 22;  // 256: zero-terminated key expression
constexpr size_t kKeyExpressionSize = 256;
constexpr size_t kUniqueFlag = 278;             // 1: bit 0
constexpr size_t kDescendingFlag = 279;         // 1: bit 0, as the format describes it
constexpr size_t kClipperDescendingFlag = 280;  // 1: bit 0, where Clipper-family writers keep it
constexpr size_t kCondition = 282;              // 256: condition expression when the signature has bit 0

constexpr uint16_t kSignaturePlain = 6;
constexpr uint16_t kSignatureWithCondition = 7;

// Page: the key count n, then n + 1 item offsets within the page; each item
// is a child page offset (0 in a leaf), a 1-based record number and the key
// padded with spaces. Item n + 1 of a branch page carries only its child.
constexpr size_t kPageCount = 0;    // 2
constexpr size_t kPageOffsets = 2;  // 2 x (n + 1)
constexpr size_t kItemChild = 0;    // 4
constexpr size_t kItemRecord = 4;   // 4
constexpr size_t kItemKey = 8;      // key size

inline uint16_t ReadU16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteU16(unsigned char* p, uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
inline void WriteU32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace fssreg::ntx
