// fssreg-cli register-find FAM IM OT DD.MM.YYYY: looks a person up in the
// insured-persons register of FSS.ini (Options/Polis) as the load of FSS file
// #1 does, and prints what it found or why it found nothing. For support
// staff when a load reports " не найден в базе застрахованных".
#include <iostream>

#include "cli/CliCommand.h"
#include "core/Config.h"
#include "core/InsuredRegister.h"
#include "core/TextHelpers.h"
#include "dbf/DbfTable.h"

namespace fssreg::cli {
namespace {

std::string Capitalised(const std::string& name) { return CapitalizeParts(CapitalizeFirst(name)); }

int Run(CliContext& ctx) {
  CliArgs args(ctx.args);
  const auto positional = args.Positional();
  if (positional.size() != 4)
    throw UsageError("register-find needs the surname, name, patronymic and birth date");
  const Config config(Config::PathIn(ctx.homeDir));
  DbfTable pol, arch, contr;
  InsuredRegister insured(pol, arch, contr);
  if (!insured.Prepare(config.Polis(), ctx.ui)) return 1;  // an index could not be attached
  insured.Reopen();

  const RegisterQuery query{Capitalised(positional[0]), Capitalised(positional[1]),
                            Capitalised(positional[2]), positional[3]};
  const RegisterMatch m = insured.Find(query);
  std::ostream& out = std::cout;
  out << "Person: " << query.fam << " " << query.im << " " << query.ot << " " << query.birthText << "\n"
      << "Register: " << pol.DatabaseName() << "\n"
      << "Records scanned: " << m.recordsScanned << "\n";
  if (!m.found) {
    out << "Not found: " << query.fam << " " << query.im << " " << query.ot << " " << m.whyNotFound << "\n";
    return 1;
  }
  out << "Table: " << m.table << " (record " << m.recordNumber << ")\n";
  if (!m.dateDeleted.IsNull()) out << "Left the register: " << m.dateDeleted.ToDmy() << "\n";
  out << "Contract: " << m.contract << "\n"
      << "Policy kind: " << m.policyKind << "\n"
      << "Series: " << m.series << "\n"
      << "Number: " << m.number << "\n"
      << "compcode: " << (m.contractFound ? m.compcode : "(contract not in contract.dbf)") << "\n"
      << "SMO code: " << m.smoCode << "\n";
  if (m.smoCode.empty()) {
    out << "No insurer: " << query.fam << " " << query.im << " " << query.ot << " " << m.whyNotFound << "\n";
    return 1;
  }
  return 0;
}

CliRegistration registration({"register-find", "FAM IM OT DD.MM.YYYY",
                              "looks a person up in the insured-persons register (exit 1 when not found or "
                              "without an insurer)",
                              Run});

}  // namespace
}  // namespace fssreg::cli
