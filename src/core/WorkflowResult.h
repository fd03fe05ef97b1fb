#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ErrorList.h"
#include "core/Ui.h"

namespace fssreg {

// How a command ended.
enum class Outcome {
  Done,       // the work is complete and its success message is the result's message
  Refused,    // the input was refused (a bad file, records with errors): nothing or only what
              // the command keeps per record was stored; the message or the error list says why
  Cancelled,  // the user cancelled or declined a question: nothing changed
  Failed,     // the work broke off (a database or file error): what was started is rolled back
};

// A message box the result ends with.
struct ResultMessage {
  MessageIcon icon = MessageIcon::Information;
  std::string title;
  std::string text;
};

// What a command's run step returns: its outcome, the lines of the error-list
// window, the message it ends with, and its figures. The window and the
// command line show it with ShowResult; the command line maps the outcome to
// its exit status with ExitStatus.
struct WorkflowResult {
  Outcome outcome = Outcome::Done;
  ErrorList errors;
  std::optional<ResultMessage> message;
  std::int64_t records = 0;        // records written, loaded or found, as the command counts them
  std::vector<std::string> files;  // files written, full paths

  static WorkflowResult Done(std::string text);
  static WorkflowResult Refused(std::string text);
  static WorkflowResult Failed(std::string text);
  static WorkflowResult Cancelled();
};

// Shows a result: the error-list window when it has lines, then its message box when it has one.
void ShowResult(Ui& ui, const WorkflowResult& result);

// The command line's exit status of an outcome: 0 for Done, 1 otherwise.
int ExitStatus(Outcome outcome);

}  // namespace fssreg
