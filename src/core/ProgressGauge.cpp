/*
 * Starts the Ui gauge when constructed and ends it when destroyed, even when an exception unwinds.
 */
#include "core/ProgressGauge.h"

#include "core/Ui.h"

namespace fssreg {

ProgressGauge::ProgressGauge(Ui& ui, int maximum) : ui_(ui) { ui_.ProgressStart(maximum); }

ProgressGauge::~ProgressGauge() { ui_.ProgressDone(); }

void ProgressGauge::Step(int position) { ui_.ProgressStep(position); }

}  // namespace fssreg
