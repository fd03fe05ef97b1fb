#pragma once
#include <string>

#include "fb/Query.h"

namespace fssreg::cli {

// One row of a dataset as "FIELD=value | FIELD=value ..." (dates DD.MM.YYYY,
// nulls as empty text), for the commands that print the data module's lists.
std::string DatasetRowText(const fb::Query& query, int recNo);

}  // namespace fssreg::cli
