// Fuzz target: an xBase key expression compiled against a table's fields and
// evaluated over its records, and the keys built from it, which must be the
// evaluator's keys whichever way they are built.
//
// Input: the expression, then optionally a NUL byte and the bytes of one more
// record (cut or blank-padded to the record length).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FuzzTable.h"
#include "dbf/DbfError.h"
#include "dbf/NtxKey.h"
#include "dbf/NtxKeyBuilder.h"
#include "dbf/XbaseExpression.h"
#include "dbf/XbaseRawRecord.h"

namespace fssreg::fuzz {
namespace {

// The size and decimals of a numeric key, as an index header gives them.
constexpr size_t kKeySize = 24;
constexpr int kDecimals = 2;

// The key of `record` as the index would compare it, or nullopt when the
// expression cannot be evaluated over it.
template <class Build>
std::optional<std::string> KeyOf(Build&& build) {
  try {
    return build();
  } catch (const DbfError&) {
    return std::nullopt;
  }
}

void Check(const std::string& text, std::vector<std::string> records) {
  static const std::vector<XbaseField> fields = FuzzTable::ExpressionFields();
  std::optional<XbaseExpression> expression;
  try {
    expression.emplace(text, fields);
    expression->JoinedParts();
  } catch (const DbfError&) {
    return;
  }
  // The key type comes from the value over the blank record, as an index takes it.
  std::optional<NtxKeyType> type;
  try {
    type = NtxKeyTypeOf(expression->Evaluate(XbaseRawRecord(fields, records.back())));
  } catch (const DbfError&) {
  }
  std::optional<NtxKeyBuilder> builder;
  if (type) builder.emplace(*expression, fields, *type, kKeySize, kDecimals);
  for (const std::string& record : records) {
    if (!type) {
      KeyOf([&] {
        expression->Evaluate(XbaseRawRecord(fields, record));
        return std::string();
      });
      continue;
    }
    const auto evaluated = KeyOf([&] {
      return NormaliseNtxKey(expression->Evaluate(XbaseRawRecord(fields, record)), *type, kKeySize,
                             kDecimals);
    });
    const auto built = KeyOf([&] {
      std::string key;
      builder->Build(record, key);
      return key;
    });
    if (evaluated != built) std::abort();  // the builder must give the evaluator's key
  }
}

}  // namespace
}  // namespace fssreg::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> tableRecords = fssreg::fuzz::FuzzTable::RawRecords();
  const char* bytes = reinterpret_cast<const char*>(data);
  const char* nul = static_cast<const char*>(std::memchr(bytes, 0, size));
  const std::string text(bytes, nul ? static_cast<size_t>(nul - bytes) : size);
  std::vector<std::string> records = {tableRecords[0], tableRecords[1]};
  if (nul) {
    std::string record(nul + 1, bytes + size);
    record.resize(tableRecords.back().size(), ' ');
    records.push_back(record);
  }
  records.push_back(tableRecords.back());  // the blank record last
  fssreg::fuzz::Check(text, records);
  return 0;
}
