#pragma once
#include <functional>

namespace fssreg {

// Local wall-clock time as the table header records it.
struct DbfTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

// The clock of the DBF layer: the creation date and the date and change
// stamp of every header rewrite come from here. Tests set a fixed time.
class DbfClock {
 public:
  static DbfTime Now();
  // Replaces the clock for the whole process; an empty function restores local time.
  static void Set(std::function<DbfTime()> clock);
};

}  // namespace fssreg
