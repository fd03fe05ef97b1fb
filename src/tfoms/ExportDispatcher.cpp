#include "tfoms/ExportDispatcher.h"

#include <stdexcept>
#include <string>

#include "util/Date.h"

namespace fssreg {

namespace {
void CheckPage(int page) {
  if (page < 0 || page >= ExportDispatcher::kPageCount)
    throw std::out_of_range("export page " + std::to_string(page) + " does not exist");
}
}  // namespace

ExportDispatcher::ExportDispatcher(Ui& ui) : ui_(ui) { params_.year = Date::Today().Year(); }

void ExportDispatcher::SetPageExport(int page, PageExport pageExport) {
  CheckPage(page);
  pageExports_[page] = std::move(pageExport);
}

bool ExportDispatcher::HasPageExport(int page) const {
  CheckPage(page);
  return static_cast<bool>(pageExports_[page]);
}

bool ExportDispatcher::Run(int page) {
  if (!HasPageExport(page)) return false;
  params_.page = page;
  if (!ui_.EditExportParams(params_)) return false;
  // The export of the page shown runs, whatever the dialog did to the page number.
  pageExports_[page](params_);
  return true;
}

}  // namespace fssreg
