/*
 * Looks persons up on a background thread started by the constructor, storing each answer in its
 * own slot and counting them in ready_ under the mutex. Take waits on the condition variable until
 * its slot is counted or a failure is recorded.
 */
#include "tfoms/RegisterLookahead.h"

#include <stdexcept>

namespace fssreg {

RegisterLookahead::RegisterLookahead(InsuredRegister& insured,
                                     std::function<const RegisterQuery&(size_t)> query, size_t count)
    : insured_(insured), query_(std::move(query)), answers_(count) {
  thread_ = std::thread([this] { LookUpAll(); });
}

RegisterLookahead::~RegisterLookahead() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // stop_ is read only between lookups, so destruction waits for the lookup in progress.
    stop_ = true;
  }
  thread_.join();
}

void RegisterLookahead::LookUpAll() {
  for (size_t i = 0; i < answers_.size(); ++i) {
    std::exception_ptr failure;
    try {
      // Each answer has a slot of its own, written before it is announced.
      answers_[i] = insured_.Find(query_(i));
    } catch (...) {
      failure = std::current_exception();
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (failure)
      failure_ = failure;
    else
      ++ready_;
    answered_.notify_one();
    if (failure || stop_) return;
  }
}

const RegisterMatch& RegisterLookahead::Take(size_t i) {
  if (i >= answers_.size()) throw std::out_of_range("no such person to look up");
  std::unique_lock<std::mutex> lock(mutex_);
  answered_.wait(lock, [&] { return ready_ > i || failure_; });
  // A failure stops the loop, so Take rethrows for the failed person and every later one, yet
  // still returns answers counted before it.
  if (ready_ <= i) std::rethrow_exception(failure_);
  return answers_[i];
}

}  // namespace fssreg
