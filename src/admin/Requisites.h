#pragma once
#include <optional>
#include <string>

#include "core/WorkflowResult.h"

namespace fssreg {

class TDM;

// The insurer's requisites (RecSMO: the full name, the manager and the chief
// accountant printed on the insurer's answer printout), changed from the
// command line as the reference-book window's page changes them.

struct RequisitesInput {
  std::optional<std::string> fname;  // "Наименование СМО"
  std::optional<std::string> head;   // "Руководитель"
  std::optional<std::string> buh;    // "Главный бухгалтер"
};

// Opens RecSMO on the installation's insurer and stores the texts given, in
// one posted change that commits at once. Refused, nothing changed: in TFOMS
// mode (the TFOMS test), when the register has no insurer of the run mode's
// code, when a text is longer than its column. Failed with the database's text
// when the register refuses the change. Done, with "Реквизиты СМО сохранены"
// when something was stored; RecSMO stays open on the row either way.
WorkflowResult RunRequisites(TDM& dm, const RequisitesInput& input);

}  // namespace fssreg
