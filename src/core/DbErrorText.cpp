/*
 * Picks the text shown for an error. A DbError that is a lock conflict or a lost connection gets
 * the fixed explanation, then "\n\r", then the server's text. Any other exception, including other
 * DbErrors, shows its what() alone.
 */
#include "core/DbErrorText.h"

#include "fb/DbError.h"

namespace fssreg {

namespace {

constexpr const char* kLockConflictText =
    "Данные регистра изменяет другая копия программы. Изменения этой команды отменены, повторите её позже.";
constexpr const char* kConnectionLostText =
    "Связь с сервером базы данных регистра прервана. Изменения этой команды отменены.";

}  // namespace

std::string DbErrorText(const std::exception& error) {
  const auto* db = dynamic_cast<const fb::DbError*>(&error);
  if (db && db->IsLockConflict()) return std::string(kLockConflictText) + "\n\r" + error.what();
  if (db && db->IsConnectionLost()) return std::string(kConnectionLostText) + "\n\r" + error.what();
  return error.what();
}

}  // namespace fssreg
