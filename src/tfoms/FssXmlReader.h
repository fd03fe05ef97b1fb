#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tfoms/FssXmlMapping.h"
#include "tfoms/XmlFields.h"

namespace fssreg {

// Reads FSS file #1 through the mapping as a stream, a few cases at a time:
// the parser sees the file in blocks, only the cases asked for are kept, and
// each value keeps at most kMaxKeptChars characters (its whole length is
// known), so that memory does not grow with the file. Honours the encoding
// the XML declaration names; no network, no external entities, no DTD loading.
//
// Failures throw FssXmlError naming the file: it cannot be opened; it is not
// well-formed, or holds a single piece of markup (a tag, a comment, the
// document type) longer than the parser takes without its huge-input option
// (10 MB), with the parser's line; it has no record element, found at its end. A file that is read twice
// (checked, then taken) therefore fails the first time or not at all, unless it changes in between.
class FssXmlReader {
 public:
  // Far above the widest column a value of the file goes to.
  static constexpr size_t kMaxKeptChars = 1024;

  FssXmlReader(const std::string& path, const FssXmlMapping& mapping);
  ~FssXmlReader();
  FssXmlReader(const FssXmlReader&) = delete;
  FssXmlReader& operator=(const FssXmlReader&) = delete;

  // Replaces `cases` with the next cases of the file, in file order: at least
  // `count` of them unless the file ends first. False when no case was left.
  bool ReadCases(std::vector<XmlFields>& cases, size_t count);
  // Reads the rest of the file without keeping its cases and returns how many
  // there were.
  size_t CountCases();
  // The record's own fields, as far as the file has been read.
  const XmlFields& Record() const;

 private:
  class Parser;
  std::unique_ptr<Parser> parser_;
};

}  // namespace fssreg
