/*
 * Starts the data module on an insurer's copy and places it on one case or one service. When the
 * register has no such record, an error message naming the id is shown and false is returned.
 */
#include "cli/SmoCaseStart.h"

#include <string>

#include "core/TDM.h"

namespace fssreg::cli {

bool StartOnSmoCase(CliContext& ctx, TDM& dm, std::int64_t caseId) {
  // A failed start returns false before any lookup, so no not-found message follows.
  if (!StartUpOn(Copy::Insurer, dm, ctx)) return false;
  if (dm.GoToSmoCase(caseId)) return true;
  ctx.ui.Message(MessageIcon::Error, kTitleError, "Случая " + std::to_string(caseId) + " нет в регистре");
  return false;
}

bool StartOnSmoService(CliContext& ctx, TDM& dm, std::int64_t serviceId) {
  if (!StartUpOn(Copy::Insurer, dm, ctx)) return false;
  if (dm.GoToSmoService(serviceId)) return true;
  ctx.ui.Message(MessageIcon::Error, kTitleError,
                 "Услуги " + std::to_string(serviceId) + " нет в списке услуг случаев регистра");
  return false;
}

}  // namespace fssreg::cli
