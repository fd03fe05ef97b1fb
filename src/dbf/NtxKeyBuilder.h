#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dbf/NtxKey.h"
#include "dbf/XbaseExpression.h"

namespace fssreg {

// Builds the keys of an NTX tag from raw records into a caller's buffer, so
// that a seek needs no value objects. A key expression that only joins text
// fields, DTOS() of date fields and text literals (or is a single date field)
// is turned once into byte copies from the record; any other expression, and
// a record whose content the copies cannot vouch for (a date that is not a
// plain valid yyyymmdd, a record shorter than the fields), goes through the
// expression evaluator. Either way the key is the one NormaliseNtxKey gives
// for the expression's value, and the evaluator's errors are raised as they are.
class NtxKeyBuilder {
 public:
  // `expression` must outlive the builder.
  NtxKeyBuilder(const XbaseExpression& expression, std::vector<XbaseField> fields, NtxKeyType type,
                size_t keySize, int decimals);

  // The key of `record` (deletion flag first, fields at their offsets) into
  // `key`, whose storage is reused.
  void Build(std::string_view record, std::string& key) const;

  // Whether keys are built by copying bytes rather than by the evaluator.
  bool CopiesBytes() const { return !steps_.empty(); }

 private:
  struct Step {
    enum class Kind { Bytes, DateText, Date, Literal };
    Kind kind = Kind::Bytes;
    size_t offset = 0;  // in the record; Bytes, DateText and Date
    size_t width = 0;
    std::string literal;
  };

  void Compile();
  bool BuildByCopies(std::string_view record, std::string& key) const;

  const XbaseExpression& expression_;
  std::vector<XbaseField> fields_;
  NtxKeyType type_;
  size_t keySize_;
  int decimals_;
  std::vector<Step> steps_;
  size_t recordEnd_ = 0;  // the furthest record byte a step reads
};

}  // namespace fssreg
