// The decision on the targets' figures: which calibration is within the tolerance, and which
// target is at fault when it is not.

#include "src/calibration/target_agreement.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace qm::calibration;

// Targets whose sightings miss by the given shares of the tolerance: by the camera before each
// target, then by the one after it.
std::array<TargetVerdict, kTargetCount> Missing(const double (&shares)[kTargetCount][2]) {
  std::array<TargetVerdict, kTargetCount> verdicts;
  for (int t = 0; t < kTargetCount; ++t) {
    for (int i = 0; i < 2; ++i) {
      verdicts[t].sightings[i].clean_px = 0.2;
      verdicts[t].sightings[i].miss_px = shares[t][i] * kMissTolerance * 0.2;
    }
    verdicts[t].badness = std::sqrt(shares[t][0] * shares[t][1]);
  }
  return verdicts;
}

TEST(TargetAtFault, NamesTheTargetThatBothItsCamerasMiss) {
  const struct {
    const char* what;
    double shares[kTargetCount][2];
    int fault;
  } cases[] = {
      {"clean", {{0.3, 0.4}, {0.5, 0.2}, {0.3, 0.3}, {0.6, 0.4}}, -1},
      {"each figure just within", {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, -1},
      // Camera 1 (after target 0, before target 1) misses both of its targets; camera 0 misses
      // target 0 a little too, camera 2 nothing of target 1.
      {"target 0 off, camera 1 bends", {{0.6, 1.7}, {1.5, 0.1}, {0.2, 0.2}, {0.3, 0.3}}, 0},
      {"target 1 off, camera 1 bends", {{0.1, 1.5}, {1.7, 0.6}, {0.2, 0.2}, {0.3, 0.3}}, 1},
      // Camera 0 is after target 3 and before target 0.
      {"target 3 off, camera 0 bends", {{1.6, 0.2}, {0.2, 0.2}, {0.2, 0.3}, {0.5, 1.8}}, 3},
      // Target 1 laid off along the line between camera 2's targets: camera 1 misses target 0
      // more than target 1, but camera 2 bends too, and camera 0 does not.
      {"target 1 off, cameras 1 and 2 bend",
       {{0.35, 2.6}, {1.9, 0.37}, {1.1, 0.2}, {0.14, 0.49}},
       1},
      // No camera misses both its targets, but both cameras miss target 2.
      {"target 2 missed by both", {{0.2, 0.2}, {0.2, 0.5}, {1.3, 1.2}, {0.5, 0.2}}, 2},
  };
  for (const auto& [what, shares, fault] : cases) {
    EXPECT_EQ(TargetAtFault(Missing(shares)), fault) << what;
  }
}

TEST(TargetAtFault, TwoPlacesApartOrFiguresThatAreNoNumbersAreBeyondTheTolerance) {
  const double clean[kTargetCount][2] = {{0.3, 0.4}, {0.5, 0.2}, {0.3, 0.3}, {0.6, 0.4}};
  std::array<TargetVerdict, kTargetCount> verdicts = Missing(clean);
  verdicts[2].badness = 1.01;  // as its places 25.25 mm apart make it
  EXPECT_EQ(TargetAtFault(verdicts), 2);

  verdicts = Missing(clean);
  verdicts[1].sightings[0].clean_px = NAN;  // seen edge on
  EXPECT_NE(TargetAtFault(verdicts), -1);
}

}  // namespace
