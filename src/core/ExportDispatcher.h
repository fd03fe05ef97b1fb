#pragma once
#include <optional>

#include "core/Ui.h"

namespace fssreg {

// The common ask step of the four export buttons: shows the export parameters
// dialog on one page (SMO file #1, FSS upload, SMO file #2, SMO answer) and
// returns the values the user left in it. The parameters live as long as the
// dispatcher (the whole run), so every field keeps its value between showings.
class ExportDispatcher {
 public:
  static constexpr int kPageCount = 4;  // SMO file #1, FSS upload, SMO file #2, SMO answer

  // Starts with the first month, the current year, empty directories and printing ticked.
  explicit ExportDispatcher(Ui& ui);

  // Shows the dialog on `page` (0..3; std::out_of_range for another page). The
  // parameters when it was closed with OK, nullopt otherwise.
  std::optional<ExportParams> Ask(int page);

  ExportParams& Params() { return params_; }

 private:
  Ui& ui_;
  ExportParams params_;
};

}  // namespace fssreg
