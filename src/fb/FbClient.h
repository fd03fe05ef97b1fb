#pragma once
// The Firebird client entry points shared by the access layer's classes.
// Only .cpp files of src/fb include this header; the public headers of the
// layer keep the client API out of their users' sight.
#include <firebird/Interface.h>
#include <ibase.h>

#include <string>
#include <vector>

namespace fssreg::fb {

// The client's master interface. The first call names the shared engine root
// (fb/EngineRoot.h) before the client library reads its configuration, and
// keeps the process's handling of SIGINT and SIGTERM, which the client would
// take for itself (and swallow) at its first attachment attempt.
Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

// Attaches to the database `name` (or creates it) through the provider; raises
// Firebird::FbException as the provider does. The process's handling of SIGINT
// and SIGTERM is kept across the call as well. After the first attachment the
// engine is shut down by an exit handler that runs before the engine's own (see
// ShutdownEngine).
enum class AttachMode { Open, Create };
Firebird::IAttachment* Attach(const std::string& name, const std::vector<unsigned char>& dpb,
                              AttachMode mode);

// Shuts the engine down once: every attachment is rolled back and closed, the
// engine's threads end. Does nothing when the client was never used.
void ShutdownEngine();

// A reusable status wrapper that raises Firebird::FbException on a failed call.
class Status : public Firebird::ThrowStatusWrapper {
 public:
  Status() : Firebird::ThrowStatusWrapper(Master()->getStatus()) {}
  ~Status() { dispose(); }
  Status(const Status&) = delete;
  Status& operator=(const Status&) = delete;
};

// Raises DbError with the formatted text of a failed call's status vector.
[[noreturn]] void ThrowDbError(const Firebird::FbException& e);

// Releases a reference-counted client object and clears the pointer.
template <class T>
void ReleaseRef(T*& p) {
  if (p) p->release();
  p = nullptr;
}

// Day numbers: the client counts days from 17 November 1858, the program from 30 December 1899.
constexpr int kIscDateOfDayZero = 15018;

}  // namespace fssreg::fb
