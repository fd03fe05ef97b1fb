#include "admin/UpdateDatabase.h"

#include "fb/ScriptRunner.h"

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

UpdateResult UpdateDatabase(TDM& dm, Ui& ui) {
  const auto script = ui.OpenFile(kFilter);
  if (!script) return UpdateResult::Cancelled;

  fb::Transaction& write = dm.FSS_t_write;
  try {
    if (write.IsActive()) write.Rollback();
    write.Start();
    fb::ScriptRunner runner(write);
    runner.SetAutoDdl(false);
    runner.RunFile(*script);
    // A commit the database refuses is a failed update too, never a success.
    if (write.IsActive()) write.Commit();
  } catch (const std::exception&) {
    try {
      if (write.IsActive()) write.Rollback();
    } catch (const std::exception&) {
      // The connection is gone; nothing is left to roll back on this side.
    }
    ui.Message(MessageIcon::Error, kTitleError, kFailedText);
    return UpdateResult::Failed;
  }
  ui.Message(MessageIcon::Information, kTitleInformation, kUpdatedText);
  return UpdateResult::Updated;
}

}  // namespace fssreg
