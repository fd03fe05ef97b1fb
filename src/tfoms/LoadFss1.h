#pragma once

namespace fssreg {

class TDM;
class Ui;

// Loads FSS file #1 (the injured persons and their accident cases) chosen
// through the open dialog of `ui`: identifies each person in the insured-persons
// register, resolves the medical organisation, and stores the person and the
// case in the register, person by person. A person with an error is rolled
// back and listed in the error-list window; every other person is stored. A
// file that cannot be read to its end, a missing fss.xtr or a wrongly named
// file is refused before anything changes. Returns true when the load ended
// with its success message (no person had an error).
//
// The command of the TFOMS page's button RzBitBtn1 and of `fssreg-cli load-fss1`.
// Database and table errors it does not handle reach the caller.
bool LoadFss1(TDM& dm, Ui& ui);

}  // namespace fssreg
