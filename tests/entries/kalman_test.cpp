// What the scalar filter refuses: a missing record.

#include <gtest/gtest.h>

#include "adas/kalman.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

TEST(KalmanEntries, RefuseAMissingRecord) {
  ExpectRefusals({
      {"qmKalmanInit(NULL, 0, 1)",
       [] {
         qmKalmanInit(nullptr, 0, 1);
         return 0;
       },
       0},
      {"qmKalmanFilter(NULL, 1) is NULL",
       [] { return qmKalmanFilter(nullptr, 1) == nullptr ? 0 : 1; }, 0},
  });
}

}  // namespace
}  // namespace entries
