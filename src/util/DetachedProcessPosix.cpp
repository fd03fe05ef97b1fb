#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "util/DetachedProcess.h"

// The program is started by a child that starts it as a grandchild and ends at
// once: this program reaps the child, and the grandchild, whose parent is
// gone, is reaped by the system. A pipe closed on exec tells whether the
// program was started: nothing comes through it when the exec succeeded, the
// error number when it failed. Between fork and exec only async-signal-safe
// calls are made.

namespace fssreg {

namespace {

// Writes the error number into the pipe and ends the process.
[[noreturn]] void Fail(int pipe, int error) {
  while (write(pipe, &error, sizeof error) < 0 && errno == EINTR) {
  }
  _exit(127);
}

// In the grandchild: standard signal handling and no inherited files, then the program.
[[noreturn]] void Exec(char* const argv[], int pipe) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, SIG_DFL);
  // Every file of this program (register, tables) closes on exec; the pipe does already.
  syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
  execv(argv[0], argv);
  Fail(pipe, errno);
}

}  // namespace

std::error_code StartDetached(const std::string& path, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {errno, std::generic_category()};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    setsid();  // the program stays out of this terminal's signals and outlives this program
    const pid_t grandchild = fork();
    if (grandchild == 0) Exec(argv.data(), fds[1]);
    if (grandchild < 0) Fail(fds[1], errno);
    _exit(0);
  }
  const int forkError = child < 0 ? errno : 0;
  close(fds[1]);
  if (child > 0) {
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  int error = forkError;
  if (child > 0) {
    ssize_t got;
    while ((got = read(fds[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got != static_cast<ssize_t>(sizeof error)) error = 0;  // closed unwritten: the exec succeeded
  }
  close(fds[0]);
  return error ? std::error_code(error, std::generic_category()) : std::error_code();
}

}  // namespace fssreg
