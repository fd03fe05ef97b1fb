/*
 * Builds the exception message by filling the pattern's placeholders from args.
 */
#include "dbf/DbfError.h"

#include "util/MessageFormat.h"

namespace fssreg {

DbfError::DbfError(const char* pattern, std::initializer_list<std::string> args)
    : std::runtime_error(FormatMessage(pattern, args)) {}

}  // namespace fssreg
