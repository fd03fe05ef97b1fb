#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/DbfFile.h"
#include "dbf/NtxKey.h"
#include "dbf/NtxKeyBuilder.h"
#include "dbf/XbaseExpression.h"

namespace fssreg {

// One attached Clipper-style NTX file: its header, read once, and a cursor
// over its B-tree that holds only the pages on the path from the root to the
// current entry. Every Seek and First reads the pages afresh from the root,
// one 1024-byte read per level, so a register changed by its owner is seen
// as it is now. A damaged file (truncated, offsets outside the file or into
// the header, pages claiming more items than fit, child pointers forming a
// cycle) raises DbfError naming the file; no read goes outside a page.
class NtxIndex {
 public:
  // Opens the file for reading in the table's sharing mode and reads its
  // header; compiles the key expression against `fields` and takes the key
  // type from its value over `blankRecord`. Raises DbfError: "Cannot find
  // file %s", "Access denied to file %s", "Error on Read of file %s", "Index
  // file %s is corrupt" and the expression messages.
  NtxIndex(std::string path, const std::vector<XbaseField>& fields, std::string_view blankRecord,
           DbfFile::Share share = DbfFile::Share::Shared);
  NtxIndex(const NtxIndex&) = delete;
  NtxIndex& operator=(const NtxIndex&) = delete;

  const std::string& Path() const { return path_; }
  const std::string& TagName() const { return tagName_; }  // file name without folder and extension
  const XbaseExpression& KeyExpression() const { return *expression_; }
  NtxKeyType KeyType() const { return keyType_; }
  bool Descending() const { return descending_; }
  size_t KeySize() const { return keySize_; }
  int KeyDecimals() const { return decimals_; }

  // The key of a raw record (deletion flag first) as the index compares it,
  // into `key`, whose storage is reused.
  void BuildKey(std::string_view record, std::string& key) const { keyBuilder_->Build(record, key); }

  // Moves to the first entry, in key order, whose key is not smaller than
  // `searchKey` (a prefix counts as equal); false when every key is smaller.
  bool Seek(std::string_view searchKey);
  bool First();
  bool Next();  // false at the end
  bool AtEnd() const { return frames_.empty(); }
  // The current entry: record number (1-based) and key without trailing spaces.
  uint32_t RecordNumber() const;
  std::string_view Key() const;
  // Whether the current entry's key equals or begins with `searchKey`.
  bool CurrentMatches(std::string_view searchKey) const;

  // Keeps the current position aside and brings it back (a failed seek
  // leaves the table where it was).
  void SavePosition() { saved_.swap(frames_); }
  void RestorePosition() { frames_.swap(saved_); }

  uint64_t PagesRead() const { return pagesRead_; }

 private:
  struct Frame {
    Frame() {}  // user-provided, so that a new frame's page is not zeroed before the read over it
    uint32_t offset = 0;
    uint16_t count = 0;                    // keys in the page
    uint16_t index = 0;                    // the current item, or the item whose child is being walked
    std::array<unsigned char, 1024> page;  // read over whole, never zeroed first
  };

  [[noreturn]] void Corrupt();
  void PushPage(uint32_t offset);
  uint32_t ItemOffset(const Frame& f, size_t item) const;
  uint32_t Child(const Frame& f, size_t item) const;
  bool IsBranch(const Frame& f) const { return Child(f, 0) != 0; }
  std::string_view ItemKey(const Frame& f, size_t item) const;
  bool OrdersAsPadded(std::string_view searchKey) const;
  int CompareToItem(std::string_view searchKey, bool asPadded, const Frame& f, size_t item) const;
  void DescendLeftmost(uint32_t offset);
  bool SettleOnEntry();
  void CountPageOfWalk();

  std::string path_;
  std::string tagName_;
  DbfFile file_;
  std::optional<XbaseExpression> expression_;
  std::optional<NtxKeyBuilder> keyBuilder_;
  NtxKeyType keyType_ = NtxKeyType::Character;
  bool descending_ = false;
  size_t keySize_ = 0;
  int decimals_ = 0;
  uint32_t root_ = 0;
  std::vector<Frame> frames_;
  std::vector<Frame> saved_;
  uint64_t pagesRead_ = 0;
  uint64_t walkPages_ = 0;      // pages entered since the last Seek or First
  uint64_t walkPageLimit_ = 0;  // pages in the file when last measured
};

}  // namespace fssreg
