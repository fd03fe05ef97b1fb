/*
 * Builds the four kinds of command result and turns a result into what the user sees and the exit
 * status. Each factory starts from a default WorkflowResult and sets only the outcome and the
 * closing message.
 */
#include "core/WorkflowResult.h"

namespace fssreg {

WorkflowResult WorkflowResult::Done(std::string text) {
  WorkflowResult result;
  // Done leaves the default outcome, Outcome::Done, in place.
  result.message = ResultMessage{MessageIcon::Information, kTitleInformation, std::move(text)};
  return result;
}

WorkflowResult WorkflowResult::Refused(std::string text) {
  WorkflowResult result;
  result.outcome = Outcome::Refused;
  result.message = ResultMessage{MessageIcon::Error, kTitleError, std::move(text)};
  return result;
}

WorkflowResult WorkflowResult::Failed(std::string text) {
  WorkflowResult result;
  result.outcome = Outcome::Failed;
  result.message = ResultMessage{MessageIcon::Error, kTitleError, std::move(text)};
  return result;
}

WorkflowResult WorkflowResult::Cancelled() {
  WorkflowResult result;
  // No message is set, so ShowResult shows nothing for a cancel unless errors were added to the
  // result.
  result.outcome = Outcome::Cancelled;
  return result;
}

void ShowResult(Ui& ui, const WorkflowResult& result) {
  if (!result.errors.Empty()) ui.ShowErrorList(result.errors.Lines());
  if (result.message) ui.Message(result.message->icon, result.message->title, result.message->text);
}

int ExitStatus(Outcome outcome) { return outcome == Outcome::Done ? 0 : 1; }

}  // namespace fssreg
