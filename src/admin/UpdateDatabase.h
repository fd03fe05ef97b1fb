#pragma once

#include "core/TDM.h"
#include "core/Ui.h"

namespace fssreg {

// How a database update ended.
enum class UpdateResult {
  Cancelled,  // the user chose no script: nothing changed, the program goes on
  Updated,    // the whole script ran and was committed
  Failed,     // a statement failed: the uncommitted part was rolled back
};

// The program ends after an update, whether it succeeded or failed, so that
// the next start works against the changed database.
inline bool ProgramMustEnd(UpdateResult result) { return result != UpdateResult::Cancelled; }

// Applies an update script the user chooses to the register: pending work of
// FSS_t_write is rolled back (not committed), the script runs in FSS_t_write
// with the terminator "@", and the outcome is shown with its message.
// Work committed by the script's own COMMIT statements stays even when a
// later statement fails.
UpdateResult UpdateDatabase(TDM& dm, Ui& ui);

}  // namespace fssreg
