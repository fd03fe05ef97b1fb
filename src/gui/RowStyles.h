#pragma once
#include "gui/GridDelegate.h"

namespace fssreg::gui {

// The row colours of the system's grids: marked persons grey (colour value 8421504), cases
// confirmed by FSS and answered cases in the colour value 16189104 (red 176, green 6, blue 247),
// both with white text.
inline const RowStyle kMarkedRow{QColor(128, 128, 128), Qt::white};
inline const RowStyle kConfirmedRow{QColor(176, 6, 247), Qt::white};

}  // namespace fssreg::gui
