#pragma once
#include <string>
#include <vector>

#include "dbf/XbaseExpression.h"

namespace fssreg::fuzz {

// The table that the index and expression targets work over, and that their
// seed indexes are built on: the field types of the insured-persons register
// and of the exchange files, a few dozen persons, two of them deleted.
class FuzzTable {
 public:
  // Writes the table as `dir`/`name` (replacing the file).
  static void Write(const std::string& dir, const std::string& name);
  // The table's fields as a key expression sees them.
  static std::vector<XbaseField> ExpressionFields();
  // Its records as stored (deletion flag first), the blank record last.
  static std::vector<std::string> RawRecords();
};

}  // namespace fssreg::fuzz
