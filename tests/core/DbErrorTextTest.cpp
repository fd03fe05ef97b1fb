/*
 * Checks that DbErrorText puts one of two fixed explanations before the server's own text when a
 * database error carries a matching code. One explanation is for a conflicting change and one is
 * for a lost connection. For any other code, or for no code, the server text comes back alone, and
 * a non-database exception gives its what() text unchanged.
 */
#include "core/DbErrorText.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "fb/DbError.h"

namespace fssreg {
namespace {

TEST(DbErrorText, NamesConflictsAndLostConnectionsInTheSystemsWordsBeforeTheServersText) {
  const std::string conflict =
      "Данные регистра изменяет другая копия программы. Изменения этой команды отменены, повторите её позже.";
  const std::string lost = "Связь с сервером базы данных регистра прервана. Изменения этой команды отменены.";
  struct Case {
    std::vector<int64_t> codes;
    std::string text;
  };
  const Case cases[] = {
      {{335544345, 335544451, 335544878}, conflict + "\n\rserver text"},  // lock conflict, update conflict
      {{335544336}, conflict + "\n\rserver text"},                        // deadlock
      {{335544351, 335544453}, conflict + "\n\rserver text"},             // metadata update: object in use
      {{335544856}, lost + "\n\rserver text"},                            // connection shutdown
      {{335544721, 335544727}, lost + "\n\rserver text"},                 // network error, write error
      {{335544726}, lost + "\n\rserver text"},                            // read error
      {{335544665}, "server text"},                                       // a unique key, no conflict
      {{}, "server text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codes.empty() ? 0 : c.codes.front());
    // The explanation comes first and the server text second, joined by "\n\r".
    EXPECT_EQ(DbErrorText(fb::DbError("server text", c.codes)), c.text);
  }
  EXPECT_EQ(DbErrorText(std::runtime_error("other text")), "other text");
}

}  // namespace
}  // namespace fssreg
