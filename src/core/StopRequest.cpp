#include "core/StopRequest.h"

#include <atomic>
#include <csignal>
#include <exception>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace fssreg {

namespace {

std::atomic<bool> stopRequested{false};
std::atomic<int> wakeFd{-1};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

extern "C" void OnStopSignal(int) {
  RequestStop();
  const int fd = wakeFd.load();
  if (fd >= 0) {
#ifndef _WIN32
    const char byte = 1;
    // Nothing to do when the pipe is full: a wake-up is already waiting.
    [[maybe_unused]] const auto written = write(fd, &byte, 1);
#endif
  }
}

}  // namespace

void RequestStop() { stopRequested.store(true); }

bool StopRequested() { return stopRequested.load(); }

void ThrowIfStopRequested() {
  if (StopRequested() && std::uncaught_exceptions() == 0) throw Interrupted();
}

void InstallStopSignals(int fd) {
  wakeFd.store(fd);
#ifdef _WIN32
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
#else
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Calls interrupted by the signal go on: the request is noticed where the work looks for it.
  action.sa_flags = SA_RESTART;
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal, &action, nullptr);
#endif
}

}  // namespace fssreg
