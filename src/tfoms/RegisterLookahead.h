#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/InsuredRegister.h"

namespace fssreg {

// Looks persons up in the insured-persons register on a thread of its own, in
// order and ahead of the one who takes the answers, so that the register's
// reads overlap the work done with each answer. The register's tables belong
// to the thread until the lookahead is destroyed; nothing else may use them
// meanwhile.
class RegisterLookahead {
 public:
  // `query(i)` is the person to look up i-th, for i below `count`; it is called
  // on the lookahead's thread and must stay valid while the lookahead lives.
  RegisterLookahead(InsuredRegister& insured, std::function<const RegisterQuery&(size_t)> query,
                    size_t count);
  // Stops the lookups still to come and waits for the thread.
  ~RegisterLookahead();
  RegisterLookahead(const RegisterLookahead&) = delete;
  RegisterLookahead& operator=(const RegisterLookahead&) = delete;

  // The answer for person `i`, waiting for it when it is not there yet; it
  // stays valid while the lookahead lives. Throws what the lookup threw
  // (DbfError when a table cannot be read); no person after a failed one is
  // looked up.
  const RegisterMatch& Take(size_t i);

 private:
  void LookUpAll();

  InsuredRegister& insured_;
  std::function<const RegisterQuery&(size_t)> query_;
  std::vector<RegisterMatch> answers_;
  std::mutex mutex_;
  std::condition_variable answered_;
  size_t ready_ = 0;            // answers there, guarded by mutex_
  std::exception_ptr failure_;  // of lookup number ready_, guarded by mutex_
  bool stop_ = false;           // guarded by mutex_
  std::thread thread_;
};

}  // namespace fssreg
