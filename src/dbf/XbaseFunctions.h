#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "dbf/XbaseValue.h"

namespace fssreg {

using XbaseArgs = std::vector<XbaseValue>;

// A built-in function of the xBase expression language. Arguments of the
// wrong kind raise DbfError "Expression cannot be evaluated".
struct XbaseFunction {
  std::string_view name;
  int minArgs;
  int maxArgs;
  XbaseValue (*call)(const XbaseArgs& args);
};

// The function of that (upper-case) name, or an unambiguous abbreviation of
// at least four letters, as xBase allows; nullptr when there is none.
const XbaseFunction* FindXbaseFunction(std::string_view name);

// STR(): the number right-aligned in `width` with `decimals` decimals
// (rounded half away from zero); a number that does not fit gives asterisks.
std::string XbaseStr(double number, int width, int decimals);

// Upper/lower case of text in the DOS code page (cp866: Latin and Cyrillic, Ё/ё included).
std::string XbaseUpper(std::string text);
std::string XbaseLower(std::string text);

}  // namespace fssreg
