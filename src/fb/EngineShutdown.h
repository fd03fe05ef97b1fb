#pragma once

namespace fssreg::fb {

// Shuts the database engine down when it leaves scope, from the thread that
// leaves it: every attachment still open is rolled back and closed and the
// engine's threads end before the process exits, so that no exit handler of
// the engine is left to do it. A program declares one at the top of main(),
// before anything that connects; nothing may use the database after it is gone.
class EngineShutdown {
 public:
  EngineShutdown() = default;
  ~EngineShutdown();
  EngineShutdown(const EngineShutdown&) = delete;
  EngineShutdown& operator=(const EngineShutdown&) = delete;
};

}  // namespace fssreg::fb
