/*
 * Reads the run-mode text once into an SMO-prefix flag and code, counting UTF-8 characters rather
 * than bytes.
 */
#include "core/RunMode.h"

#include "util/CodePage.h"
#include "util/Text.h"

namespace fssreg {

namespace {

// Characters [first, first + count) of UTF-8 text, counted in characters.
std::string CharRange(const std::string& utf8, size_t first, size_t count) {
  const size_t skip = CharPrefix(utf8, first).size();
  return CharPrefix(std::string_view(utf8).substr(skip), count);
}

}  // namespace

RunMode::RunMode(std::string text) : text_(std::move(text)) {
  const std::string trimmed = Trim(text_);
  smoPrefix_ = UpperCase(CharPrefix(trimmed, 3)) == "SMO";
  // Skips the first four characters, whatever the fourth is: "SMO_2778" gives "2778".
  if (smoPrefix_) smoCode_ = CharRange(trimmed, 4, 4);
}

std::string SmoCodeFromTail(const RunMode& mode) {
  const std::string trimmed = Trim(mode.Text());
  const size_t count = CharCount(trimmed);
  // For "SMO_2778", count 8 takes characters 4 to 7, "2778"; text of four characters or fewer is
  // returned whole.
  return count <= 4 ? trimmed : CharRange(trimmed, count - 4, 4);
}

}  // namespace fssreg
