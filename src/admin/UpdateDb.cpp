#include "admin/UpdateDb.h"

#include "core/DbErrorText.h"
#include "core/TDM.h"
#include "core/Ui.h"
#include "fb/ScriptRunner.h"
#include "fb/WriteUnit.h"

namespace fssreg {

namespace {

constexpr const char* kFilter = "Файл обновлений (update_YYYYMMDD.sql)|update_*.sql";
constexpr const char* kFailedText =
    "Программе не удалось обновить версию базы данных, при условии что в действительности база была успешно "
    "обновлена. Обратитесь к специалисту, т.к. дальнейшее обновление базы данных может привести к ее порче";
constexpr const char* kUpdatedText =
    "Обновление информационной базы данных прошло успешно. Сейчас программа завершит работу, запустите "
    "программу заново";

}  // namespace

std::optional<UpdateDbInput> AskUpdateDb(Ui& ui) {
  const auto script = ui.OpenFile(kFilter);
  if (!script) return std::nullopt;
  return UpdateDbInput{*script};
}

WorkflowResult RunUpdateDb(TDM& dm, Ui&, const UpdateDbInput& input) {
  try {
    // Unlike the other commands, pending work is rolled back, not committed.
    fb::WriteUnit unit(dm.FSS_t_write, fb::PendingWork::RollBack);
    fb::ScriptRunner runner(dm.FSS_t_write);
    runner.SetAutoDdl(false);
    runner.RunFile(input.script);
    // A commit the database refuses is a failed update too, never a success.
    unit.Commit();
  } catch (const fb::ScriptFileError& e) {
    return WorkflowResult::Refused(e.what());
  } catch (const std::exception& e) {
    // What failed and why, below the warning that the database may be half updated.
    return WorkflowResult::Failed(std::string(kFailedText) + "\n\r" + DbErrorText(e));
  }
  return WorkflowResult::Done(kUpdatedText);
}

}  // namespace fssreg
