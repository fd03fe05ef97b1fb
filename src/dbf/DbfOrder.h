#pragma once
#include <cstdint>

namespace fssreg {

// An order of a table's records other than the physical one (an index tag).
// When a table has an order set, First and Next ask it for record numbers
// (1-based, physical positions) and the table reads those records, skipping
// deleted ones as it does in physical order.
class DbfOrder {
 public:
  virtual ~DbfOrder() = default;
  // The record number of the first entry; 0 when the order is empty.
  virtual uint32_t First() = 0;
  // The record number of the entry after the current one (`current` is the
  // table's current record number); 0 after the last entry.
  virtual uint32_t Next(uint32_t current) = 0;
};

}  // namespace fssreg
