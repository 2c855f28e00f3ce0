// What the entries of "adas/camera_learning.h" answer to null outputs: nothing is written through
// the others, and no sample is taken. They also answer before the forward channel ever ran.

#include "adas/camera_learning.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/entries/refusal.h"

namespace {

using entries::ExpectRefusals;
using entries::Refusal;

// What a row answers when the call wrote into an output that it should have left alone.
constexpr int64_t kWroteAnyway = 1000;
constexpr int kUntouched = -12345;

TEST(CameraLearningEntries, RefuseNullOutputs) {
  ExpectRefusals({
      {"QmGetCriticalParams(NULL, &heading)",
       [] {
         float heading = kUntouched;
         QmGetCriticalParams(nullptr, &heading);
         return heading == kUntouched ? 0 : kWroteAnyway;
       },
       0},
      {"QmGetCriticalParams(&vanishing, NULL)",
       [] {
         _QM_POINT vanishing{kUntouched, kUntouched};
         QmGetCriticalParams(&vanishing, nullptr);
         return vanishing.x == kUntouched && vanishing.y == kUntouched ? 0 : kWroteAnyway;
       },
       0},
      {"QmSelfLearnCameraHeight(NULL, &samples, &vanishing)",
       [] {
         int samples = kUntouched;
         _QM_FLOAT_POINT vanishing{kUntouched, kUntouched};
         const int result = QmSelfLearnCameraHeight(nullptr, &samples, &vanishing);
         return samples == kUntouched && vanishing.x == kUntouched ? result : kWroteAnyway;
       },
       0},
      {"QmSelfLearnCameraHeight(&height, NULL, &vanishing)",
       [] {
         int height = kUntouched;
         _QM_FLOAT_POINT vanishing{kUntouched, kUntouched};
         const int result = QmSelfLearnCameraHeight(&height, nullptr, &vanishing);
         return height == kUntouched && vanishing.x == kUntouched ? result : kWroteAnyway;
       },
       0},
      {"QmSelfLearnCameraHeight(&height, &samples, NULL)",
       [] {
         int height = kUntouched;
         int samples = kUntouched;
         const int result = QmSelfLearnCameraHeight(&height, &samples, nullptr);
         return height == kUntouched && samples == kUntouched ? result : kWroteAnyway;
       },
       0},
      {"QmGetCameraPositionStatus(NULL, &lateral)",
       [] {
         int lateral = kUntouched;
         QmGetCameraPositionStatus(nullptr, &lateral);
         return lateral == kUntouched ? 0 : kWroteAnyway;
       },
       0},
      {"QmGetCameraPositionStatus(&height, NULL)",
       [] {
         int height = kUntouched;
         QmGetCameraPositionStatus(&height, nullptr);
         return height == kUntouched ? 0 : kWroteAnyway;
       },
       0},
  });
}

TEST(CameraLearningEntries, AnswerBeforeTheForwardChannelRan) {
  ExpectRefusals({
      {"QmStartSelfLearningHeadingAngle(NaN) after QmInitalSelfLearningHeadingAngle",
       [] {
         QmInitalSelfLearningHeadingAngle();
         const int progress = QmStartSelfLearningHeadingAngle(NAN);
         QmUnInitalSelfLearningHeadingAngle();
         return int64_t{progress};
       },
       0},
      {"QmStartSelfLearningHeadingAngle(-1)",
       [] { return int64_t{QmStartSelfLearningHeadingAngle(-1)}; }, 0},
      {"QmCameraPositionStatusBuffer() then QmGetCameraPositionStatus",
       [] {
         QmCameraPositionStatusBuffer();
         int height = kUntouched;
         int lateral = kUntouched;
         QmGetCameraPositionStatus(&height, &lateral);
         return int64_t{height * 10 + lateral};
       },
       0},
  });
}

}  // namespace
