#include "core/ExportDispatcher.h"

#include <stdexcept>
#include <string>

#include "util/Date.h"

namespace fssreg {

ExportDispatcher::ExportDispatcher(Ui& ui) : ui_(ui) { params_.year = Date::Today().Year(); }

std::optional<ExportParams> ExportDispatcher::Ask(int page) {
  if (page < 0 || page >= kPageCount)
    throw std::out_of_range("export page " + std::to_string(page) + " does not exist");
  params_.page = page;
  if (!ui_.EditExportParams(params_)) return std::nullopt;
  ExportParams chosen = params_;
  chosen.page = page;  // the export of the page shown runs, whatever the dialog did to the page number
  return chosen;
}

}  // namespace fssreg
