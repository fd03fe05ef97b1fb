#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;
class Ui;

// Applying a database update script (update_YYYYMMDD.sql) to the register: the
// command of the menu item N2 "Обновление базы данных..." and of
// `fssreg-cli update-db`.

struct UpdateDbInput {
  std::string script;  // the script file, in the Windows code page
};

// The open-file dialog for update scripts; nullopt when cancelled.
std::optional<UpdateDbInput> AskUpdateDb(Ui& ui);

// Runs the script in one unit of the write transaction (work pending from
// other commands is rolled back first, not committed) with the terminator "@".
// Done when the whole script ran and was committed; Failed when a statement
// failed (the uncommitted part is rolled back; work committed by the script's
// own COMMIT statements stays), with the statement's line and the database's
// text below the failure message; Refused, before anything runs, for a script
// with a NUL byte or in UTF-8.
WorkflowResult RunUpdateDb(TDM& dm, Ui& ui, const UpdateDbInput& input);

// The program ends after an update that ran, whether it succeeded or failed,
// so that the next start works against the changed database.
inline bool ProgramMustEnd(const WorkflowResult& result) {
  return result.outcome == Outcome::Done || result.outcome == Outcome::Failed;
}

}  // namespace fssreg
