#pragma once

namespace fssreg {

class Ui;

// The progress of a long command on the Ui's gauge: started with its maximum,
// moved with each step, hidden again however the command ends.
class ProgressGauge {
 public:
  ProgressGauge(Ui& ui, int maximum);
  ~ProgressGauge();
  ProgressGauge(const ProgressGauge&) = delete;
  ProgressGauge& operator=(const ProgressGauge&) = delete;

  // Sets the gauge to `position` (0..maximum).
  void Step(int position);

 private:
  Ui& ui_;
};

}  // namespace fssreg
