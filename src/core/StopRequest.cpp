#include "core/StopRequest.h"

#include <atomic>
#include <cerrno>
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

#ifndef _WIN32
// How long the program may take to end after a stop request before it is ended
// there and then: work that does not reach its cancellation point in time (a
// long statement, a wait for a lock the engine cannot get) must not keep a
// session from ending. The database stays whole: what the process had not
// committed is rolled back by the next program that opens it.
constexpr unsigned kGraceSeconds = 4;

extern "C" void OnGraceOver(int) {
  static const char kText[] = "Прервано\n";
  [[maybe_unused]] const auto written = write(STDERR_FILENO, kText, sizeof kText - 1);
  _exit(1);
}
#endif

extern "C" void OnStopSignal(int) {
  [[maybe_unused]] const bool first = !stopRequested.exchange(true);
#ifndef _WIN32
  const int savedErrno = errno;
  if (first) alarm(kGraceSeconds);
  if (const int fd = wakeFd.load(); fd >= 0) {
    const char byte = 1;
    // Nothing to do when the pipe is full: a wake-up is already waiting.
    [[maybe_unused]] const auto written = write(fd, &byte, 1);
  }
  errno = savedErrno;
#endif
}

}  // namespace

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
  action.sa_handler = OnGraceOver;
  sigaction(SIGALRM, &action, nullptr);
#endif
}

}  // namespace fssreg
