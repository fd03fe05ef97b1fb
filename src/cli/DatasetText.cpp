/*
 * Formats one row by walking the query's fields in order and joining NAME=text pairs.
 */
#include "cli/DatasetText.h"

namespace fssreg::cli {

std::string DatasetRowText(const fb::Query& query, int recNo) {
  std::string text;
  for (int f = 0; f < query.FieldCount(); ++f) {
    // The separator goes before every field but the first, so the text never ends with one.
    if (f > 0) text += " | ";
    text += query.Field(f).name + "=" + query.Cell(recNo, f).AsText();
  }
  return text;
}

}  // namespace fssreg::cli
