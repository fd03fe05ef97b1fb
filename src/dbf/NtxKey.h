#pragma once
#include <string>
#include <string_view>

#include "dbf/XbaseValue.h"

namespace fssreg {

// The kind of the keys of an NTX tag, from the value of its key expression.
enum class NtxKeyType { Character, Numeric, Date, Logical };

NtxKeyType NtxKeyTypeOf(const XbaseValue& value);

// A key value as the index compares it: text without trailing spaces; a date
// as yyyymmdd (00000000 when empty); a truth value as T or F; a number as its absolute value in
// `keySize` characters with `decimals` decimals, blanks as '0', and for a
// negative number every digit d replaced by the character 92 - d, so that
// negative keys sort first. A value of another kind than `type` raises
// DbfError "Variant types mismatch for compare".
std::string NormaliseNtxKey(const XbaseValue& value, NtxKeyType type, size_t keySize, int decimals);

// A key as stored in a page, trailing spaces removed.
std::string_view TrimNtxKey(std::string_view stored);

// Orders a search key against an index key: byte by byte as unsigned values
// over the shorter length; a search key that is a prefix of the index key
// counts as equal; otherwise the shorter sorts first. Negated for a
// descending index.
int CompareNtxKeys(std::string_view search, std::string_view key, bool descending);

}  // namespace fssreg
