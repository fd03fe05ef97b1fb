#include "dbf/NtxIndex.h"

#include <cstring>
#include <filesystem>

#include "dbf/DbfError.h"
#include "dbf/NtxFormat.h"
#include "dbf/XbaseRawRecord.h"

namespace fssreg {
namespace {

// Deeper than any tree a 32-bit record count can need; a path this long is a cycle.
constexpr size_t kMaxDepth = 64;
// A key must leave room in a page for the count, two offsets and one item.
constexpr size_t kMaxKeySize = ntx::kPageSize - 2 - 4 - ntx::kItemKey;

// Eight bytes at a time: a word has a byte below n (n <= 128) when
// (w - n * 0x01..01) & ~w & 0x80..80 is not zero.
bool HasByteBelowBlank(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighBits = 0x8080808080808080ull;
  size_t i = 0;
  for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word - kOnes * ' ') & ~word & kHighBits) return true;
  }
  for (; i < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) < ' ') return true;
  return false;
}

std::string TagNameOf(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

NtxIndex::NtxIndex(std::string path, const std::vector<XbaseField>& fields, std::string_view blankRecord,
                   DbfFile::Share share)
    : path_(std::move(path)), tagName_(TagNameOf(path_)) {
  const auto opened = file_.Open(path_, DbfFile::Access::ReadOnly, share);
  if (opened == DbfFile::OpenResult::NotFound) throw DbfError("Cannot find file %s", {path_});
  if (opened == DbfFile::OpenResult::Denied) throw DbfError("Access denied to file %s", {path_});
  std::array<unsigned char, ntx::kPageSize> header{};
  if (file_.ReadAt(0, header.data(), header.size()) != static_cast<int64_t>(header.size()))
    throw DbfError("Error on Read of file %s", {path_});
  keySize_ = ntx::ReadU16(&header[ntx::kKeySize]);
  decimals_ = ntx::ReadU16(&header[ntx::kKeyDecimals]);
  root_ = ntx::ReadU32(&header[ntx::kRootOffset]);
  descending_ = ((header[ntx::kDescendingFlag] | header[ntx::kClipperDescendingFlag]) & 1) != 0;
  if (keySize_ == 0 || keySize_ > kMaxKeySize) Corrupt();
  const auto* text = reinterpret_cast<const char*>(&header[ntx::kKeyExpression]);
  size_t length = 0;
  while (length < ntx::kKeyExpressionSize && text[length] != '\0') ++length;
  expression_.emplace(std::string(text, length), fields);
  keyType_ = NtxKeyTypeOf(expression_->Evaluate(XbaseRawRecord(fields, blankRecord)));
  keyBuilder_.emplace(*expression_, fields, keyType_, keySize_, decimals_);
}

void NtxIndex::Corrupt() {
  frames_.clear();
  throw DbfError("Index file %s is corrupt", {path_});
}

// Reads the page at `offset` onto the path. The page's count and item
// offsets are checked here, so that later reads of its items stay inside it.
void NtxIndex::PushPage(uint32_t offset) {
  if (offset < ntx::kPageSize || offset % ntx::kPageSize != 0) Corrupt();
  if (frames_.size() >= kMaxDepth) Corrupt();
  for (const Frame& f : frames_)
    if (f.offset == offset) Corrupt();  // a child pointing back up the path
  CountPageOfWalk();
  Frame& f = frames_.emplace_back();
  f.offset = offset;
  f.index = 0;
  if (file_.ReadAt(offset, f.page.data(), f.page.size()) != static_cast<int64_t>(f.page.size())) Corrupt();
  ++pagesRead_;
  f.count = ntx::ReadU16(&f.page[ntx::kPageCount]);
  if (ntx::kPageOffsets + 2 * (static_cast<size_t>(f.count) + 1) > ntx::kPageSize) Corrupt();
  for (size_t i = 0; i <= f.count; ++i) {
    const size_t end = ItemOffset(f, i) + (i < f.count ? ntx::kItemKey + keySize_ : ntx::kItemRecord);
    if (end > ntx::kPageSize) Corrupt();
  }
}

// Every page is entered once in a walk of a sound tree; more entries than the
// file has pages means child pointers that share or revisit pages.
void NtxIndex::CountPageOfWalk() {
  if (++walkPages_ <= walkPageLimit_) return;
  const auto size = file_.Size();
  walkPageLimit_ = size ? *size / ntx::kPageSize : 0;
  if (walkPages_ > walkPageLimit_) Corrupt();
}

uint32_t NtxIndex::ItemOffset(const Frame& f, size_t item) const {
  return ntx::ReadU16(&f.page[ntx::kPageOffsets + 2 * item]);
}

uint32_t NtxIndex::Child(const Frame& f, size_t item) const {
  return ntx::ReadU32(&f.page[ItemOffset(f, item) + ntx::kItemChild]);
}

std::string_view NtxIndex::ItemKey(const Frame& f, size_t item) const {
  const auto* key = reinterpret_cast<const char*>(&f.page[ItemOffset(f, item) + ntx::kItemKey]);
  return TrimNtxKey(std::string_view(key, keySize_));
}

void NtxIndex::DescendLeftmost(uint32_t offset) {
  PushPage(offset);
  while (IsBranch(frames_.back())) {
    const uint32_t child = Child(frames_.back(), 0);
    PushPage(child);
  }
}

// Climbs from a page whose items are used up to the first ancestor that still
// has an entry to show; false when the walk is over.
bool NtxIndex::SettleOnEntry() {
  while (!frames_.empty() && frames_.back().index >= frames_.back().count) frames_.pop_back();
  return !frames_.empty();
}

bool NtxIndex::First() {
  frames_.clear();
  walkPages_ = 0;
  DescendLeftmost(root_);
  return SettleOnEntry();
}

bool NtxIndex::Next() {
  if (frames_.empty()) return false;
  Frame& f = frames_.back();
  ++f.index;
  if (IsBranch(f)) {
    const uint32_t child = Child(f, f.index);
    if (child == 0) Corrupt();
    DescendLeftmost(child);
  }
  return SettleOnEntry();
}

// CompareNtxKeys against an item's key as stored, blank-padded to the key
// size. One memcmp against the padded key decides when `asPadded` holds for
// the search key (see OrdersAsPadded); otherwise the trimmed key decides.
int NtxIndex::CompareToItem(std::string_view searchKey, bool asPadded, const Frame& f, size_t item) const {
  const auto* stored = reinterpret_cast<const char*>(&f.page[ItemOffset(f, item) + ntx::kItemKey]);
  if (!asPadded)
    return CompareNtxKeys(searchKey, TrimNtxKey(std::string_view(stored, keySize_)), descending_);
  const int c = searchKey.empty() ? 0 : std::memcmp(searchKey.data(), stored, searchKey.size());
  if (c == 0) return 0;
  return (c > 0) != descending_ ? 1 : -1;
}

// Whether a search key orders against padded keys as against trimmed ones:
// when it is not longer than the keys, does not end in a blank and holds no
// byte below the blank. Then a search key equal to the start of a padded key
// is a prefix of the trimmed key, and where the padding meets a byte of the
// search key the padding is the smaller, as the end of the trimmed key is.
bool NtxIndex::OrdersAsPadded(std::string_view searchKey) const {
  return searchKey.size() <= keySize_ && (searchKey.empty() || searchKey.back() != ' ') &&
         !HasByteBelowBlank(searchKey);
}

bool NtxIndex::Seek(std::string_view searchKey) {
  frames_.clear();
  walkPages_ = 0;
  const bool asPadded = OrdersAsPadded(searchKey);
  uint32_t offset = root_;
  for (;;) {
    PushPage(offset);
    Frame& f = frames_.back();
    size_t i = 0;
    while (i < f.count && CompareToItem(searchKey, asPadded, f, i) > 0) ++i;
    f.index = static_cast<uint16_t>(i);
    if (!IsBranch(f)) break;
    offset = Child(f, i);
    if (offset == 0) Corrupt();
  }
  return SettleOnEntry();
}

uint32_t NtxIndex::RecordNumber() const {
  const Frame& f = frames_.back();
  return ntx::ReadU32(&f.page[ItemOffset(f, f.index) + ntx::kItemRecord]);
}

std::string_view NtxIndex::Key() const { return ItemKey(frames_.back(), frames_.back().index); }

bool NtxIndex::CurrentMatches(std::string_view searchKey) const {
  return !frames_.empty() &&
         CompareToItem(searchKey, OrdersAsPadded(searchKey), frames_.back(), frames_.back().index) == 0;
}

}  // namespace fssreg
