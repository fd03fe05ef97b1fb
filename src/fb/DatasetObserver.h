#pragma once

namespace fssreg::fb {

// Something that shows a query's rows (a grid model) and follows its changes.
// A view that resets on DataChanged reads RecordCount(), which fetches every row.
class DatasetObserver {
 public:
  // The rows changed as a whole: opened, closed, filtered, sorted, a row edited, posted or deleted.
  virtual void DataChanged() = 0;
  // The current row moved.
  virtual void RowChanged() = 0;

 protected:
  ~DatasetObserver() = default;
};

}  // namespace fssreg::fb
