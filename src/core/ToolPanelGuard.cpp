/*
 * Disables the panel, then repaints; the destructor only re-enables it, because ProcessEvents may
 * raise.
 */
#include "core/ToolPanelGuard.h"

#include "core/Ui.h"

namespace fssreg {

ToolPanelGuard::ToolPanelGuard(Ui& ui) : ui_(ui) {
  ui_.SetToolPanelEnabled(false);
  ui_.ProcessEvents();
}

ToolPanelGuard::~ToolPanelGuard() { ui_.SetToolPanelEnabled(true); }

}  // namespace fssreg
