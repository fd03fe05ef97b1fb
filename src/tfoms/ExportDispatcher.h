#pragma once
#include <array>
#include <functional>

#include "core/Ui.h"

namespace fssreg {

// The common step of the four export buttons: shows the export parameters
// dialog on one page and, when the dialog is closed with OK, runs the export
// of that page with the values the user left in it.
//
// Each page's export is wired by the workflow that writes its file; a page
// nobody has wired yet is unavailable: running it shows no dialog and does
// nothing. The parameters live as long as the dispatcher (the whole run), so
// every field keeps its value between showings.
class ExportDispatcher {
 public:
  static constexpr int kPageCount = 4;  // SMO file #1, FSS upload, SMO file #2, SMO answer
  using PageExport = std::function<void(const ExportParams&)>;

  explicit ExportDispatcher(Ui& ui);

  // Sets the export run for `page` (0..3); throws std::out_of_range for another page.
  void SetPageExport(int page, PageExport pageExport);
  bool HasPageExport(int page) const;

  // Asks for the parameters of `page` and runs its export. False when the page
  // is unavailable or the dialog was cancelled. Errors of the export reach the caller.
  bool Run(int page);

  ExportParams& Params() { return params_; }

 private:
  Ui& ui_;
  ExportParams params_;
  std::array<PageExport, kPageCount> pageExports_;
};

}  // namespace fssreg
