/*
 * Starts the data module and runs the SMO check only when the start succeeded.
 */
#include "core/StartUp.h"

namespace fssreg {

bool StartUp(TDM& dm, const std::string& programDir, Ui& ui) {
  return dm.Start(programDir, ui) && dm.CheckSmoCode(ui);
}

}  // namespace fssreg
