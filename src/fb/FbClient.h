#pragma once
// The Firebird client entry points shared by the access layer's classes.
// Only .cpp files of src/fb include this header; the public headers of the
// layer keep the client API out of their users' sight.
#include <firebird/Interface.h>
#include <ibase.h>

#include <string>

namespace fssreg::fb {

Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Provider();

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
