#include "cli/SmoCaseStart.h"

#include <string>

#include "core/TDM.h"

namespace fssreg::cli {

namespace {

constexpr const char* kSmoOnly =
    "Случаи со своими услугами ведет страховая медицинская организация (режим SMO_)";

bool StartSmo(CliContext& ctx, TDM& dm) {
  if (!StartUp(dm, ctx.homeDir, ctx.ui)) return false;
  if (!dm.GetRunMode().IsSmoPrefix()) {
    ctx.ui.Message(MessageIcon::Error, kTitleError, kSmoOnly);
    return false;
  }
  return true;
}

}  // namespace

bool StartOnSmoCase(CliContext& ctx, TDM& dm, std::int64_t caseId) {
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
