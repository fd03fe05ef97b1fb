#pragma once
#include <string_view>
#include <vector>

#include "dbf/XbaseExpression.h"

namespace fssreg {

// A record as stored in a table file (deletion flag first, then the fields at
// their offsets), read for an xBase expression: a C field gives its raw padded
// bytes, N/F its number (blank is 0), D its date (blank or 00000000 is the
// empty date, an impossible date raises "Invalid date in field %s"), L its
// truth value. The fields and the bytes must outlive the view.
class XbaseRawRecord : public XbaseRecord {
 public:
  XbaseRawRecord(const std::vector<XbaseField>& fields, std::string_view bytes)
      : fields_(fields), bytes_(bytes) {}
  XbaseValue FieldValue(size_t fieldIndex) const override;

 private:
  const std::vector<XbaseField>& fields_;
  std::string_view bytes_;
};

}  // namespace fssreg
