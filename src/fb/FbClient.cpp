#include "fb/FbClient.h"

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "fb/DbError.h"
#include "fb/EngineRoot.h"
#include "util/CodePage.h"

namespace fssreg::fb {

namespace {

// The layer hands database file names to the client as UTF-8 (the program's
// text); the client turns them into the system's file-name encoding through the
// process's LC_CTYPE, which it reads once. A process still in the plain "C"
// locale would refuse every non-ASCII path, so the environment's locale is
// taken first, and a UTF-8 one when the environment names none.
void UseSystemFileNameEncoding() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  if (current && std::strcmp(current, "C") != 0 && std::strcmp(current, "POSIX") != 0) return;
  const char* fromEnvironment = std::setlocale(LC_CTYPE, "");
  if (fromEnvironment && std::strcmp(fromEnvironment, "C") != 0 && std::strcmp(fromEnvironment, "POSIX") != 0)
    return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

static_assert(kDatabaseHeldElsewhere == isc_already_opened);
static_assert(kLockConflictCodes[0] == isc_lock_conflict && kLockConflictCodes[1] == isc_update_conflict &&
              kLockConflictCodes[2] == isc_deadlock && kLockConflictCodes[3] == isc_obj_in_use);
static_assert(kConnectionLostCodes[0] == isc_att_shutdown && kConnectionLostCodes[1] == isc_shutdown &&
              kConnectionLostCodes[2] == isc_net_read_err && kConnectionLostCodes[3] == isc_net_write_err &&
              kConnectionLostCodes[4] == isc_lost_db_connection && kConnectionLostCodes[5] == isc_conn_lost);

std::atomic<bool> clientLoaded{false};
std::atomic<bool> engineShutDown{false};

// How long the engine may take to close its attachments when it is shut down.
constexpr unsigned kShutdownTimeoutMs = 3000;

// Keeps the process's handling of the signals the client takes at its first attachment.
class SignalsKept {
 public:
  SignalsKept() {
#ifndef _WIN32
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
#endif
  }
  ~SignalsKept() {
#ifndef _WIN32
    for (size_t i = 0; i < std::size(kSignals); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
#endif
  }
  SignalsKept(const SignalsKept&) = delete;
  SignalsKept& operator=(const SignalsKept&) = delete;

#ifndef _WIN32
 private:
  static constexpr int kSignals[] = {SIGINT, SIGTERM};
  struct sigaction saved_[std::size(kSignals)];
#endif
};

// exit() runs its handlers in the reverse order of their registration. This
// one is registered after the engine's first attachment, when the engine and
// its plugins have registered theirs, so it shuts the engine down from the
// exiting thread before any handler of the engine runs. (An engine left to shut
// itself down from its own exit handlers has been seen to spin for minutes
// holding its machine-wide init lock, blocking every other program that uses it.)
void ShutdownEngineAtExit() { ShutdownEngine(); }

void RegisterShutdownAtExit() {
  static const bool registered = std::atexit(ShutdownEngineAtExit) == 0;
  (void)registered;
}

// The error codes of a status vector: each isc_arg_gds entry's code, in order.
std::vector<int64_t> ErrorCodes(const intptr_t* status) {
  std::vector<int64_t> codes;
  for (const intptr_t* p = status; p && *p != isc_arg_end; p += 2) {
    if (*p == isc_arg_gds) codes.push_back(p[1]);
    if (*p == isc_arg_cstring) ++p;  // a length, then the text
  }
  return codes;
}

// The client takes SIGINT and SIGTERM for itself at its first attachment
// attempt. An attempt that no provider serves makes it do so at once, without
// loading the engine or waiting for any lock; the process's own handling is put
// back, so it is in place while the first real attachment runs (which may wait
// for the engine's machine-wide init lock).
void TakeSignalsBack(Firebird::IMaster* master) {
  const SignalsKept kept;
  Firebird::ThrowStatusWrapper st(master->getStatus());
  Firebird::IProvider* dispatcher = master->getDispatcher();
  Firebird::IXpbBuilder* dpb = nullptr;
  try {
    dpb = master->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_config, "Providers = none");
    Firebird::IAttachment* none =
        dispatcher->attachDatabase(&st, "", dpb->getBufferLength(&st), dpb->getBuffer(&st));
    if (none) none->detach(&st);
  } catch (const Firebird::FbException&) {
    // "unavailable database": what the attempt is for.
  }
  if (dpb) dpb->dispose();
  dispatcher->release();
  st.dispose();
}

}  // namespace

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = [] {
    UseSystemFileNameEncoding();
    UseSharedEngineRoot();
    Firebird::IMaster* loaded = Firebird::fb_get_master_interface();
    TakeSignalsBack(loaded);
    clientLoaded = true;
    return loaded;
  }();
  return master;
}

Firebird::IUtil* Util() {
  static Firebird::IUtil* util = Master()->getUtilInterface();
  return util;
}

Firebird::IProvider* Provider() {
  static Firebird::IProvider* provider = Master()->getDispatcher();
  return provider;
}

Firebird::IAttachment* Attach(const std::string& name, const std::vector<unsigned char>& dpb,
                              AttachMode mode) {
  Firebird::IProvider* provider = Provider();
  Firebird::IAttachment* attachment = nullptr;
  try {
    const SignalsKept kept;
    Status st;
    const auto size = static_cast<unsigned>(dpb.size());
    attachment = mode == AttachMode::Create ? provider->createDatabase(&st, name.c_str(), size, dpb.data())
                                            : provider->attachDatabase(&st, name.c_str(), size, dpb.data());
  } catch (...) {
    // A failed attempt has loaded the engine as well.
    RegisterShutdownAtExit();
    throw;
  }
  RegisterShutdownAtExit();
  return attachment;
}

void ShutdownEngine() {
  if (!clientLoaded || engineShutDown.exchange(true)) return;
  try {
    Status st;
    Provider()->shutdown(&st, kShutdownTimeoutMs, fb_shutrsn_app_stopped);
  } catch (const Firebird::FbException&) {
    // The process ends anyway; what the engine could not close it rolls back at the next open.
  }
}

void ThrowDbError(const Firebird::FbException& e) {
  char buf[2048];
  const unsigned n = Util()->formatStatus(buf, sizeof buf, e.getStatus());
  throw DbError(Cp1251ToUtf8(std::string_view(buf, n)), ErrorCodes(e.getStatus()->getErrors()));
}

}  // namespace fssreg::fb
