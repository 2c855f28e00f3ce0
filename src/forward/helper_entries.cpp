// The forward tracking's helpers of "adas/forward_helpers.h" and "adas/forward_images.h" that
// it does not call itself, for a host.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>

#include "adas/forward_helpers.h"
#include "adas/forward_images.h"
#include "src/common/between_frames.h"
#include "src/common/no_throw.h"
#include "src/forward/ego/ego_state.h"
#include "src/forward/ego/ego_trajectory.h"
#include "src/forward/ego/settings_generation.h"
#include "src/forward/forward_tracking.h"
#include "src/forward/matching/match_graph.h"
#include "src/forward/output/object_records.h"
#include "src/forward/points/box_scale.h"
#include "src/forward/points/flow_buffers.h"
#include "src/forward/ranging/series.h"
#include "src/forward/warn/lane_curve.h"
#include "src/forward/warn/lane_departure.h"
#include "src/forward/warn/region_tests.h"
#include "src/forward/warn/warn_decisions.h"

namespace fwd = qm::forward;
using qm::BetweenFrames;

namespace {

// The answer of an entry that refuses its arguments, where it has a value to give.
constexpr float kRefused = -1;

/// A range of indices that a sort may touch: none below 0.
bool IsRange(const void* items, int first, int last) {
  // Equal ends are refused too, which leaves the array as it is. The upper end cannot be checked
  // here, so the caller must keep it inside the array.
  return items != nullptr && first >= 0 && first < last;
}

}  // namespace

float MeanFilter(const float* values, int count) {
  // Null gives 0, which the caller cannot tell from a true mean of 0.
  return values != nullptr ? fwd::MeanFilter(values, count) : 0;
}

float CumulativeMovingAverage(const float* values, int count) {
  return values != nullptr ? fwd::CumulativeMovingAverage(values, count) : 0;
}

float qmAvgMoving(float* values, int count) {
  return values != nullptr ? fwd::qmAvgMoving(values, count) : 0;
}

float qmAvgDifference(const float* values, int count) {
  return values != nullptr ? fwd::qmAvgDifference(values, count) : 0;
}

void qmQuickSortFloatData(float* values, int first, int last) {
  if (IsRange(values, first, last)) fwd::qmQuickSortFloatData(values, first, last);
}

void quickDeltDist(float* values, int first, int last) {
  if (IsRange(values, first, last)) fwd::quickDeltDist(values, first, last);
}

void qmQuickSortFloatPtIndex(_QM_FLOAT_PT_INDEX* points, int first, int last) {
  if (IsRange(points, first, last)) fwd::qmQuickSortFloatPtIndex(points, first, last);
}

float QmFilterTTCScaleData(const float* samples, int count) {
  return fwd::QmFilterTTCScaleData(samples, count);
}

int QmFitRestrictTTCParameter(const _QM_FLOAT_POINT* points, double prior_weight, double prior,
                              int count, double* c) {
  // The fit goes into a local array first, so that c keeps its old contents when the fit fails. On
  // success three values are written, and c must have room for them.
  double fit[3];
  if (points == nullptr || c == nullptr ||
      !fwd::QmFitRestrictTTCParameter(points, prior_weight, prior, count, fit)) {
    return 0;
  }
  std::copy(std::begin(fit), std::end(fit), c);
  return 1;
}

float reverse_vpt_y(_QM_FLOAT_POINT point, float distance_m) {
  // The calculation uses the current settings, hence the lock. The fallback of -1 equals the
  // function's own answer for no row, so a single test by the host covers both.
  return BetweenFrames(__func__, kRefused, [&]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    return fwd::reverse_vpt_y(point, distance_m);
  });
}

float overlap_ratio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b) { return fwd::overlap_ratio(a, b); }

int qmRectInnerDist(_QM_RECT a, _QM_RECT b) { return fwd::qmRectInnerDist(a, b); }

int InOrOutPolygon(int count, float* xs, float* ys, float px, float py) {
  // Missing arrays count as outside, the same answer as for a point that is not in the polygon.
  if (xs == nullptr || ys == nullptr) return 0;
  return fwd::InOrOutPolygon(count, xs, ys, px, py) ? 1 : 0;
}

double QmGetLaneRadius(float* c, int y) {
  if (c == nullptr) return kRefused;
  // Three coefficients are read, so c must hold at least that many.
  const float coefficients[3] = {c[0], c[1], c[2]};
  return fwd::QmGetLaneRadius(coefficients, y);
}

int DaxGetImuStatus() { return BetweenFrames(__func__, 0, fwd::DaxGetImuStatus); }

// This extends the pose chain that the tracking itself uses, not a copy. A host that calls it
// without a new sample adds the last interval again.
int DaxCalcHistoryDistance() { return BetweenFrames(__func__, 0, fwd::DaxCalcHistoryDistance); }

void DaxGetVehicleTrajectory() { BetweenFrames(__func__, fwd::DaxGetVehicleTrajectory); }

int DaxVehicleTrajectoryRadius() {
  return BetweenFrames(__func__, 0, fwd::DaxVehicleTrajectoryRadius);
}

int DaxGetHistoryFrameIndex() { return BetweenFrames(__func__, 0, fwd::DaxGetHistoryFrameIndex); }

void QmSetVehicleWidth(float width_m, float* compensation_s) {
  // A latency outside this makes times to collision negative, so that no warning comes, or later
  // than measured, so that each comes late.
  constexpr float kLongestLatencyS = 1;
  // The negated comparison also turns away a width that is not a number, for which every
  // comparison is false; the second test turns away infinity.
  if (!(width_m > 0) || !std::isfinite(width_m)) return;
  // The latency is optional. Null skips the range test and is handed on as null.
  if (compensation_s != nullptr) {
    const float latency_s = *compensation_s;
    // Both 0 and 1 are accepted, 1.01 is not, and a value that is not a number fails as well. A
    // refused latency drops the width too, so the two are never half applied.
    if (!(latency_s >= 0 && latency_s <= kLongestLatencyS)) return;
  }
  BetweenFrames(__func__, [&]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    fwd::QmSetVehicleWidth(width_m, compensation_s);
  });
}

void qm_set_work_mode(int mode) {
  BetweenFrames(__func__,
                [mode]() ADAS_REQUIRES(qm::g_forward_state_mutex) { fwd::qm_set_work_mode(mode); });
}

void QmSetMainObjSegData(unsigned char* outline) { fwd::QmSetMainObjSegData(outline); }

void adSetOpticalFlowBuffersCompress(const uint8_t* src, uint8_t* dst) {
  if (src != nullptr && dst != nullptr) fwd::adSetOpticalFlowBuffersCompress(src, dst);
}

void QmShowVeHilceStatus(QmDriveStatus status) {
  // A host in C may pass any int, which C++ must not read as the enumeration.
  int32_t value = 0;
  // The copy below takes as many bytes as the integer has, so an enumeration of another size must
  // not compile.
  static_assert(sizeof value == sizeof status);
  std::memcpy(&value, &status, sizeof value);
  // The test is made on the integer, and only a value between the first and last status is
  // converted back. Others are dropped without a message.
  if (value < QM_DRIVING_NORMALLY || value > QM_OVER_RIGHT) return;
  qm::NoThrow(__func__, [value] {
    fwd::QmShowVeHilceStatus(static_cast<QmDriveStatus>(value));
    return 0;
  });
}

int QmGetStatusCouners() { return BetweenFrames(__func__, 0, fwd::QmGetStatusCouners); }

const QmDriveStatus* QmGetVehicleStatusBuffer() {
  // The type is spelled out because nullptr alone does not name the pointer type to return.
  return BetweenFrames<const QmDriveStatus*>(__func__, nullptr, fwd::QmGetVehicleStatusBuffer);
}

int qmGetExtMsg(char* text, int size) {
  return BetweenFrames(__func__, 0, [text, size]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    const std::string message = fwd::qmGetExtMsg();
    const int length = static_cast<int>(message.size());
    // Null or a size below 1 only asks for the length, which leaves out the terminator: a host
    // then needs a buffer one byte larger.
    if (text == nullptr || size < 1) return length;
    // One byte is kept for the terminator. A message of 10 characters with size 8 is cut to 7,
    // ends at text[7] and still returns 10, so a result not below size means that the text was
    // cut. The message may change between two calls, so test each result.
    const int copied = std::min(length, size - 1);
    std::memcpy(text, message.data(), static_cast<size_t>(copied));
    text[copied] = '\0';
    return length;
  });
}

void QmGetNextFrameMainObjPosition(_QM_RECT* box, int* is_vehicle) {
  if (box == nullptr || is_vehicle == nullptr) return;
  BetweenFrames(__func__, [box, is_vehicle]() ADAS_REQUIRES(qm::g_forward_state_mutex) {
    // The bus is null before the first tracked frame and after a stop; the host then gets the
    // fixed region in the middle of the road.
    const fwd::__AD_DATA_BUS* bus = fwd::QmGetBusDataPtr();
    const fwd::FocusRegion region =
        bus != nullptr ? fwd::QmGetNextFrameMainObjPosition(*bus) : fwd::kMiddleOfTheRoad;
    *box = {region.left, region.top, region.right, region.bottom};
    *is_vehicle = region.is_vehicle ? 1 : 0;
  });
}

void QmUpDateImage(const qm::_QM_PARAS* frame) {
  if (frame == nullptr) return;
  BetweenFrames(__func__, [frame] { fwd::QmUpDateImage(*frame); });
}

const uint8_t* QmGetKLTCurImagePtr() {
  return BetweenFrames<const uint8_t*>(__func__, nullptr, fwd::QmGetKLTCurImagePtr);
}

const uint8_t* QmGetKLTPreImagePtr() {
  return BetweenFrames<const uint8_t*>(__func__, nullptr, fwd::QmGetKLTPreImagePtr);
}

int QmGetKltImageFrameNumber() { return BetweenFrames(__func__, 0, fwd::QmGetKltImageFrameNumber); }

const _QM_FLOAT_POINT* QmGetGoodFeaturePointPtr() { return fwd::QmGetGoodFeaturePointPtr(); }

void adSetOpticalFlowBuffers(uint8_t* previous, uint8_t* current, int /*size*/) {
  // The size has no effect, as only the two pointers are handed on.
  BetweenFrames(__func__, [=] { fwd::adSetOpticalFlowBuffers(previous, current); });
}

uint8_t* adGetOpticalFlowPrePtr() {
  return BetweenFrames<uint8_t*>(__func__, nullptr, fwd::adGetOpticalFlowPrePtr);
}

uint8_t* adGetOpticalFlowCurPtr() {
  return BetweenFrames<uint8_t*>(__func__, nullptr, fwd::adGetOpticalFlowCurPtr);
}
