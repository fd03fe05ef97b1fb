/*
 * Builds a new register database from the update scripts of a folder. UpdateScripts collects and
 * orders the scripts. CreateRegister creates the file, logs in as the register user and runs each
 * script in a unit of its own inside one write transaction. On any failure it closes and deletes
 * the file, then rethrows. RunCreateRegister wraps it as a command, so an existing file gives a
 * Refused result rather than an exception.
 */
#include "admin/CreateRegister.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/RegisterLogin.h"
#include "fb/Connection.h"
#include "fb/DbError.h"
#include "fb/ScriptRunner.h"
#include "fb/Transaction.h"
#include "fb/WriteUnit.h"

namespace fssreg {
namespace {

std::vector<std::filesystem::path> UpdateScripts(const std::string& dir) {
  std::error_code ec;
  // An error from the check counts as "not a directory", so an unreadable path is reported as
  // missing.
  if (!std::filesystem::is_directory(dir, ec))
    throw std::runtime_error("The register scripts folder \"" + dir + "\" does not exist");
  std::vector<std::filesystem::path> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.rfind("update_", 0) == 0 && entry.path().extension() == ".sql")
      scripts.push_back(entry.path());
  }
  // Names are compared as plain strings: update_10.sql sorts before update_2.sql, so only numbers
  // of equal width run in numeric order.
  std::sort(scripts.begin(), scripts.end(),
            [](const auto& a, const auto& b) { return a.filename().string() < b.filename().string(); });
  if (scripts.empty()) throw std::runtime_error("No update_*.sql scripts in \"" + dir + "\"");
  return scripts;
}

}  // namespace

std::vector<std::string> CreateRegister(const std::string& path, const std::string& scriptsDir) {
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) throw std::runtime_error("The file \"" + path + "\" already exists");
  const auto scripts = UpdateScripts(scriptsDir);
  std::vector<std::string> applied;
  fb::Connection connection;
  connection.SetDatabaseName(path);
  // A server checks the login: the register's own, which the program connects with.
  connection.SetParam("user_name", kRegisterUser);
  connection.SetParam("password", kRegisterPassword);
  connection.CreateDatabase();
  try {
    fb::Transaction transaction(connection, fb::TransactionKind::Write);
    fb::ScriptRunner runner(transaction);
    for (const auto& script : scripts) {
      fb::WriteUnit unit(transaction, fb::PendingWork::Commit);
      runner.RunFile(script.string());
      unit.Commit();
      // A name is added only after its unit commits, so on success the list holds every script
      // run, in run order.
      applied.push_back(script.filename().string());
    }
  } catch (...) {
    // A register that did not get its whole structure is of no use: remove it.
    try {
      connection.Close();
    } catch (...) {
    }
    // An error from the removal stays in ec, so the rethrow below carries the original error.
    std::filesystem::remove(path, ec);
    throw;
  }
  connection.Close();
  return applied;
}

WorkflowResult RunCreateRegister(const CreateRegisterInput& input) {
  std::error_code ec;
  // Checked here as well, so that an existing file gives Refused instead of the exception
  // CreateRegister would raise.
  if (std::filesystem::exists(input.path, ec))
    return WorkflowResult::Refused("Файл \"" + input.path +
                                   "\" уже существует: реестр создаётся только в новом файле");
  WorkflowResult result = WorkflowResult::Done("Register database created: " + input.path);
  result.files = CreateRegister(input.path, input.scriptsDir);
  return result;
}

}  // namespace fssreg
