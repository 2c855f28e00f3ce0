/*
 * Learns about the camera's mounting from the tracked lane lines, a sample per call at most. One
 * aid averages the vanishing point and then the heading into the live settings, one estimates the
 * camera height from the lane width, and one votes on whether the camera sits too high, low or far
 * to a side. They keep their samples in Detector().learning and run through BetweenFrames under
 * the forward state's lock. The first two share the vanishing sum, and the last two share the
 * sample counter and g_nHeightBuffer, so an aid's round should not be interleaved with another's.
 */
#include "adas/camera_learning.h"

#include <algorithm>
#include <numeric>

#include "adas/imu.h"
#include "src/common/between_frames.h"
#include "src/common/forward_state.h"
#include "src/common/no_throw.h"
#include "src/common/numeric_cast.h"
#include "src/lane/detector_state.h"
#include "src/lane/groups/fit_aids.h"
#include "src/lane/lane_detector.h"

namespace qm::lane {
namespace {

constexpr int kHeadingPhaseSamples = 500;

enum PositionClass : int32_t { kInRange = 0, kBelowRange = 1, kAboveRange = 2 };

// `speed_kmh` is that of the last frame tracked, so the same on the forward worker as on any other
// thread: not the calling thread's own record of the signals.
bool DrivesInLane(const RoadState& road, float speed_kmh, float min_speed_kmh) {
  return road.has_pair() && speed_kmh >= min_speed_kmh;
}

// A point on or outside the working frame's edge is dropped, so the count can lag behind the
// number of calls.
void AddVanishingPoint(VanishingSum& sum) ADAS_REQUIRES(g_forward_state_mutex) {
  const _QM_FLOAT_POINT point = QmGetVanishPoint2Tracking();
  if (point.x > 0 && point.x < kWorkingWidth && point.y > 0 && point.y < kWorkingHeight) {
    sum = {sum.x + point.x, sum.y + point.y, sum.count + 1};
  }
}

// The count must not be 0; the callers check it first.
_QM_FLOAT_POINT MeanInSourcePixels(const VanishingSum& sum) {
  return {static_cast<float>(kSourceScale * sum.x / sum.count),
          static_cast<float>(kSourceScale * sum.y / sum.count)};
}

// Until the 500th point this only adds to the sum. Then the mean becomes the vanishing point in
// working pixels and the matrix's principal point in source pixels. The count now stands at 500,
// which makes StepHeadingLearning go on to the heading at its next sample.
void LearnVanishingPoint(CameraLearning& learning, _QM_SETTINGS& settings)
    ADAS_REQUIRES(g_forward_state_mutex) {
  AddVanishingPoint(learning.vanishing);
  if (learning.vanishing.count < kHeadingPhaseSamples) return;
  const _QM_FLOAT_POINT mean = MeanInSourcePixels(learning.vanishing);
  settings.ptVanishing = {SaturateCast(mean.x / kSourceScale), SaturateCast(mean.y / kSourceScale)};
  settings.pfCameParam[2] = mean.x;
  settings.pfCameParam[5] = mean.y;
  settings.fGroundPerColumn = settings.fGroundPerRow = 0;
  QmReInitialVanishPt();
}

// A sample is the mean slope of the two lines: 0.02 on the left and 0.04 on the right add 0.03.
// The settings change only with the 500th sample.
void LearnHeading(const RoadState& road, CameraLearning& learning, _QM_SETTINGS& settings)
    ADAS_REQUIRES(g_forward_state_mutex) {
  learning.heading_sum += (road.left().dCoef[1] + road.right().dCoef[1]) / 2;
  if (++learning.heading_count < kHeadingPhaseSamples) return;
  settings.fGroundPerColumn = static_cast<float>(learning.heading_sum / learning.heading_count);
  QmReInitialVanishPt();
}

// Returns the progress in percent, also for a frame that gives no sample. 500 vanishing points and
// 250 headings make 750 * 100 / 1000 = 75.
int StepHeadingLearning(const RoadState& road, float speed_kmh, float min_speed_kmh,
                        CameraLearning& learning) ADAS_REQUIRES(g_forward_state_mutex) {
  constexpr int kFewestPairFrames = 8;
  const bool turning = QmGetImuFlag() == 1 && QmGetImuChangeFlag() == 1;
  if (DrivesInLane(road, speed_kmh, min_speed_kmh) && road.nPairFrames >= kFewestPairFrames &&
      !turning) {
    if (learning.vanishing.count < kHeadingPhaseSamples) {
      LearnVanishingPoint(learning, *qmGetSettings());
    } else if (learning.heading_count < kHeadingPhaseSamples) {
      LearnHeading(road, learning, *qmGetSettings());
    }
  }
  // The vanishing count is capped because SampleLaneWidth adds to the same sum and can take it
  // past 500. The heading count stops at 500 by itself.
  const int samples =
      std::min(learning.vanishing.count, kHeadingPhaseSamples) + learning.heading_count;
  return samples * 100 / (2 * kHeadingPhaseSamples);
}

bool RoundIsComplete(const CameraLearning& learning) {
  return learning.g_nCameraStatusNumbers == CameraLearning::kRoundSamples;
}

// The buffers' index for a new sample.
int NextSample(CameraLearning& learning) {
  // A full round stays readable until the next sample comes. That sample goes to index 0 and
  // leaves the counter at 1.
  if (RoundIsComplete(learning)) learning.g_nCameraStatusNumbers = 0;
  return learning.g_nCameraStatusNumbers++;
}

void SampleLaneWidth(const RoadState& road, float speed_kmh, CameraLearning& learning)
    ADAS_REQUIRES(g_forward_state_mutex) {
  constexpr float kMinSpeedKmh = 40;
  constexpr int kLeastAge = 10;
  if (!DrivesInLane(road, speed_kmh, kMinSpeedKmh)) return;
  // Both lines must have reached the age, so the younger one decides.
  if (std::min(road.left().nAge, road.right().nAge) < kLeastAge) return;

  const int index = NextSample(learning);
  // The vanishing sum starts again with the round, so that both results come from the same drive.
  if (index == 0) learning.vanishing = {};
  // The left offset is negated: 1700 on the right and -1700 on the left give a width of 3400 mm.
  learning.g_nHeightBuffer[index] =
      SaturateCast(road.right().c0()) + SaturateCast(-road.left().c0());
  AddVanishingPoint(learning.vanishing);
}

// The mean of the middle half, which leaves out junctions and mistaken lines.
double TrimmedMean(CameraLearning::Samples& samples) {
  // A quarter is 250 samples, so the mean covers the sorted indices 250 to 749. Sorting in place
  // is harmless to the round, which is full and whose order no longer matters.
  constexpr int kQuarter = CameraLearning::kRoundSamples / 4;
  QmQuickSortByInt(samples.data(), 0, CameraLearning::kRoundSamples - 1);
  return std::accumulate(samples.begin() + kQuarter, samples.end() - kQuarter, 0.0) /
         (2 * kQuarter);
}

// The limits themselves are in range: for 3300 to 4200, a width of 4200 is kInRange and 4201 is
// kAboveRange.
PositionClass Classify(double value, double low, double high) {
  if (value > high) return kAboveRange;
  return value < low ? kBelowRange : kInRange;
}

void SamplePosition(const RoadState& road, float speed_kmh, CameraLearning& learning)
    ADAS_REQUIRES(g_forward_state_mutex) {
  constexpr float kMinSpeedKmh = 60;
  constexpr double kMotorwayLaneFromMm = 3'300;
  constexpr double kMotorwayLaneToMm = 4'200;
  constexpr double kLargestShiftPx = 20;
  if (!DrivesInLane(road, speed_kmh, kMinSpeedKmh)) return;
  // At least one outer line must be there besides the pair.
  if (!road.line[kOuterLeft].present() && !road.line[kOuterRight].present()) return;

  const int index = NextSample(learning);
  const double shift_px = double{QmGetVanishPoint2Tracking().x} - qmGetSettings()->ptVanishing.x;
  // This round stores classes where SampleLaneWidth stores millimetres, so the buffer's meaning
  // depends on which aid filled it.
  learning.g_nHeightBuffer[index] =
      Classify(road.pair_width_mm(), kMotorwayLaneFromMm, kMotorwayLaneToMm);
  learning.g_nLeftAndRightBuffer[index] = Classify(shift_px, -kLargestShiftPx, kLargestShiftPx);
}

// kAboveRange must beat both others, and kBelowRange is then compared with kInRange alone. 400
// above, 400 in range and 200 below give kInRange, while 400 above, 400 below and 200 in range
// give kBelowRange. An unfinished round is kInRange.
PositionClass Verdict(const CameraLearning& learning, const CameraLearning::Samples& samples) {
  if (!RoundIsComplete(learning)) return kInRange;
  const auto votes = [&](PositionClass c) { return std::count(samples.begin(), samples.end(), c); };
  if (votes(kAboveRange) > std::max(votes(kInRange), votes(kBelowRange))) return kAboveRange;
  return votes(kBelowRange) > votes(kInRange) ? kBelowRange : kInRange;
}

}  // namespace
}  // namespace qm::lane

using qm::NoThrow;
using qm::lane::CameraLearning;
using qm::lane::Detector;
using qm::lane::DetectorState;
using qm::lane::qmGetSecondRoadInfo;

// Call this before a new learning run, since a finished one takes no more samples. It leaves the
// width and position buffers alone.
void QmInitalSelfLearningHeadingAngle() {
  qm::BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    CameraLearning& learning = Detector().learning;
    learning.vanishing = {};
    learning.heading_sum = 0;
    learning.heading_count = 0;
    qm::qmGetSettings()->fGroundPerColumn = 0;
    return 0;
  });
}

// Meant to be called frame by frame: after a fresh start, 100 percent takes at least 1000 calls,
// 500 for each phase.
int QmStartSelfLearningHeadingAngle(float min_speed_kmh) {
  return qm::BetweenFrames(__func__, -1, [=]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    DetectorState& detector = Detector();
    return qm::lane::StepHeadingLearning(detector.g_SecondRoadInfo, detector.speed_kmh,
                                         min_speed_kmh, detector.learning);
  });
}

void QmUnInitalSelfLearningHeadingAngle() {}

void QmGetCriticalParams(_QM_POINT* vanishing, float* heading_rad) {
  if (vanishing == nullptr || heading_rad == nullptr) return;
  qm::BetweenFrames(__func__, -1, [&]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    *vanishing = qm::qmGetSettings()->ptVanishing;
    *heading_rad = qm::qmGetSettings()->fGroundPerColumn;
    return 0;
  });
}

// Returns 1 with all outputs set once a round is full; before that it returns 0 and sets only
// `*samples`. Widths measured on the road scale with the assumed camera height, so the height is
// corrected by the usual width over the measured one: 1420 mm with a measured lane of 3550 mm
// gives 1420 * 3400 / 3550 = 1360 mm.
int QmSelfLearnCameraHeight(int* height_mm, int* samples, _QM_FLOAT_POINT* vanishing) {
  constexpr double kUsualLaneMm = 3'400;
  if (height_mm == nullptr || samples == nullptr || vanishing == nullptr) return 0;
  return qm::BetweenFrames(__func__, -1, [&]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    CameraLearning& learning = Detector().learning;
    qm::lane::SampleLaneWidth(qmGetSecondRoadInfo(), Detector().speed_kmh, learning);
    *samples = learning.g_nCameraStatusNumbers;
    // A round can fill without one usable vanishing point, and the mean would then divide by 0.
    if (!qm::lane::RoundIsComplete(learning) || learning.vanishing.count == 0) return 0;

    const double lane_mm = qm::lane::TrimmedMean(learning.g_nHeightBuffer);
    *height_mm = qm::SaturateCast(qm::qmGetSettings()->fCameraHeight * kUsualLaneMm / lane_mm);
    *vanishing = qm::lane::MeanInSourcePixels(learning.vanishing);
    return 1;
  });
}

void QmCameraPositionStatusBuffer() {
  qm::BetweenFrames(__func__, -1, []() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    DetectorState& detector = Detector();
    qm::lane::SamplePosition(detector.g_SecondRoadInfo, detector.speed_kmh, detector.learning);
    return 0;
  });
}

// Read the verdicts while the round is full: the next sample starts another, and both outputs are
// 0 again until that one is complete.
void QmGetCameraPositionStatus(int* height, int* lateral) {
  if (height == nullptr || lateral == nullptr) return;
  qm::BetweenFrames(__func__, -1, [&]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    const CameraLearning& learning = Detector().learning;
    *height = qm::lane::Verdict(learning, learning.g_nHeightBuffer);
    *lateral = qm::lane::Verdict(learning, learning.g_nLeftAndRightBuffer);
    return 0;
  });
}
