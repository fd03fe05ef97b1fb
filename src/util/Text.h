#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fssreg {

// Blanks (spaces, tabs, CR, LF and other control characters up to 0x20) removed at both ends,
// as the profile reader and the register's text helpers trim.
std::string Trim(std::string_view s);
std::string TrimRight(std::string_view s);
std::string TrimLeft(std::string_view s);
std::vector<std::string> Split(std::string_view s, char sep);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);  // by the cp1251 repertoire
std::string ReplaceAll(std::string s, std::string_view from, std::string_view to);
// A whole number written with decimal digits only (no sign, no blanks), as the
// periods in exchange file names are; nullopt for anything else or more than 9 digits.
std::optional<int> ParseDigits(std::string_view text);

}  // namespace fssreg
