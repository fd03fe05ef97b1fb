#pragma once
#include <stdexcept>

namespace fssreg {

// A request of the session to end the program: SIGTERM (session end, system
// shutdown, kill), SIGINT (Ctrl+C) or SIGHUP (the terminal went away).
// Long work notices it at its cancellation point, the Ui port's
// ProcessEvents, which raises Interrupted; the work unwinds, its open write
// unit is rolled back, and the program ends.

// The error that unwinds a command when a stop was requested. Its text is the
// program's last word on the console.
struct Interrupted : std::runtime_error {
  Interrupted() : std::runtime_error("Прервано") {}
};

// Whether a stop was requested.
bool StopRequested();

// Raises Interrupted when a stop was requested, unless an error is already
// unwinding the stack (a destructor's call must not raise a second one).
void ThrowIfStopRequested();

// Makes SIGTERM, SIGINT and SIGHUP request a stop instead of ending the process
// at once. When `wakeFd` is not negative each such signal also writes one byte
// to it (a self-pipe for an event loop to watch). A process still running 4
// seconds after the first request (stuck where no cancellation point is
// reached) is ended there, with status 1 and "Прервано" on standard error; the
// program then uses SIGALRM for nothing else. Call once, at the start of main().
void InstallStopSignals(int wakeFd = -1);

}  // namespace fssreg
