#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace fssreg {

class Ui;

// Small text functions shared by the loads and the answer file. All work on
// UTF-8 text and count characters, not bytes; upper- and lower-casing follow
// the cp1251 repertoire, so Cyrillic letters change case too.

// `text` followed by blanks up to `width` characters; a longer text is never cut.
std::string PadRight(std::string_view text, uint16_t width);

// A compact FSS date "YYYYMMDD" (after trimming) as "DD.MM.YYYY"; any other
// length gives empty text. The characters themselves are not checked.
std::string YmdToDmy(std::string_view text);

// The trimmed text with its first character upper-cased and the rest lower-cased.
std::string CapitalizeFirst(std::string_view text);

// The trimmed text with its first character as it is and the rest lower-cased: the form in which the
// polyclinic databases write names (ИВАНОВ gives Иванов, иванов stays иванов).
std::string LowerAfterFirst(std::string_view text);

// Every part of a compound name (parts separated by a blank or a hyphen) gets
// a capital, the rest lower case; separators stay where they were. A text that
// is blank, or that ends with a separator, comes back unchanged.
std::string CapitalizeParts(std::string_view text);

// The two directions of SymbTrans.
inline constexpr std::string_view kToRus = "to_rus";
inline constexpr std::string_view kToEng = "to_eng";

// Swaps the Latin and Cyrillic letters that look alike (typed with the wrong
// keyboard layout): kToRus turns Latin into Cyrillic, kToEng the reverse.
// Any other kind shows an error message through `ui` and gives empty text.
std::string SymbTrans(std::string_view text, std::string_view kind, Ui& ui);

}  // namespace fssreg
