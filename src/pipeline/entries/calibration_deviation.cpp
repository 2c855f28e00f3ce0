#include "src/pipeline/entries/calibration_deviation.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "src/common/print.h"

namespace qm::pipeline {

float MaxDeviation(const _QmCalibrationErrorInfo& report) {
  float largest = 0;
  for (int i = 0; i < static_cast<int>(std::size(report.fDeviation)); ++i) {
    if (std::isnan(report.fDeviation[i])) {
      QM_PRINT("fDeviation i=%d nan\n", i);
      largest = kInvalidDeviation;
    } else {
      QM_PRINT("fDeviation i=%d %f\n", i, report.fDeviation[i]);
      largest = std::max(largest, report.fDeviation[i]);
    }
  }
  return largest;
}

}  // namespace qm::pipeline
