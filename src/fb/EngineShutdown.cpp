/*
 * The destructor calls ShutdownEngine, which acts once and only after the client is loaded.
 */
#include "fb/EngineShutdown.h"

#include "fb/FbClient.h"

namespace fssreg::fb {

EngineShutdown::~EngineShutdown() { ShutdownEngine(); }

}  // namespace fssreg::fb
