#pragma once
#include "core/Ui.h"
#include "tfoms/ExportDispatcher.h"

namespace fssreg {

// The button "Выгрузить файл №1 для СМО": the TFOMS tool panel is disabled
// while the export dispatcher runs page 0, and enabled again afterwards, also
// when the export fails (the error then reaches the caller).
void SaveSMO1(ExportDispatcher& dispatcher, Ui& ui);

}  // namespace fssreg
