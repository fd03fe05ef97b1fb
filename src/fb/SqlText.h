#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fssreg::fb {

// A statement with its parameters turned into the positional markers the server takes.
struct ParsedSql {
  std::string sql;                      // every named parameter replaced by '?'
  std::vector<std::string> paramNames;  // one per marker, in order, upper case ("" for a bare '?')
};

// SQL text with text slots: "@@name@" pieces replaced by text before the
// statement is prepared (an unset slot becomes empty text).
class SqlText {
 public:
  SqlText() = default;
  explicit SqlText(std::string text) { SetText(std::move(text)); }

  // Sets new text; every slot becomes unset.
  void SetText(std::string text);
  const std::string& Text() const { return text_; }

  bool HasSlot(std::string_view name) const;
  // Throws DbError when the text has no slot of that name (names ignore case).
  // Returns whether the slot's text changed.
  bool SetSlot(std::string_view name, std::string value);
  // The text with every slot replaced.
  std::string Expanded() const;

  // Finds the named parameters ":name" and "?NAME" outside string literals,
  // quoted identifiers and comments, and replaces each by '?'.
  static ParsedSql ParseParameters(std::string_view sql);

 private:
  struct Slot {
    std::string name;  // upper case
    std::string value;
  };
  // The text cut at the slots: pieces_[0] slot0 pieces_[1] slot1 ...
  std::string text_;
  std::vector<std::string> pieces_;
  std::vector<size_t> slotOfPiece_;  // slot index after pieces_[i], for i < pieces_.size()-1
  std::vector<Slot> slots_;
};

}  // namespace fssreg::fb
