// The forward tracking's helpers of "adas/forward_helpers.h" and "adas/forward_images.h" that
// it does not call itself, for a host.

#include <algorithm>
#include <cstring>
#include <string>
#include "adas/forward_helpers.h"
#include "adas/forward_images.h"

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

float MeanFilter(const float* values, int count) { return fwd::MeanFilter(values, count); }

float CumulativeMovingAverage(const float* values, int count) {
  return fwd::CumulativeMovingAverage(values, count);
}

float qmAvgMoving(float* values, int count) { return fwd::qmAvgMoving(values, count); }

float qmAvgDifference(const float* values, int count) {
  return fwd::qmAvgDifference(values, count);
}

void qmQuickSortFloatData(float* values, int first, int last) {
  fwd::qmQuickSortFloatData(values, first, last);
}

void quickDeltDist(float* values, int first, int last) { fwd::quickDeltDist(values, first, last); }

void qmQuickSortFloatPtIndex(_QM_FLOAT_PT_INDEX* points, int first, int last) {
  fwd::qmQuickSortFloatPtIndex(points, first, last);
}

float QmFilterTTCScaleData(const float* samples, int count) {
  return fwd::QmFilterTTCScaleData(samples, count);
}

int QmFitRestrictTTCParameter(const _QM_FLOAT_POINT* points, double prior_weight, double prior,
                              int count, double* c) {
  double fit[3];
  if (!fwd::QmFitRestrictTTCParameter(points, prior_weight, prior, count, fit)) return 0;
  c[0] = fit[0];
  c[1] = fit[1];
  c[2] = fit[2];
  return 1;
}

float reverse_vpt_y(_QM_FLOAT_POINT point, float distance_m) {
  return fwd::reverse_vpt_y(point, distance_m);
}

float overlap_ratio(_QM_FLOAT_RECT a, _QM_FLOAT_RECT b) { return fwd::overlap_ratio(a, b); }

int qmRectInnerDist(_QM_RECT a, _QM_RECT b) { return fwd::qmRectInnerDist(a, b); }

int InOrOutPolygon(int count, float* xs, float* ys, float px, float py) {
  return fwd::InOrOutPolygon(count, xs, ys, px, py) ? 1 : 0;
}

double QmGetLaneRadius(float* c, int y) {
  const float coefficients[3] = {c[0], c[1], c[2]};
  return fwd::QmGetLaneRadius(coefficients, y);
}

int DaxGetImuStatus() { return fwd::DaxGetImuStatus(); }

int DaxCalcHistoryDistance() { return fwd::DaxCalcHistoryDistance(); }

void DaxGetVehicleTrajectory() { fwd::DaxGetVehicleTrajectory(); }

int DaxVehicleTrajectoryRadius() { return fwd::DaxVehicleTrajectoryRadius(); }

int DaxGetHistoryFrameIndex() { return fwd::DaxGetHistoryFrameIndex(); }

void QmSetVehicleWidth(float width_m, float* compensation_s) {
  fwd::QmSetVehicleWidth(width_m, compensation_s);
}

void qm_set_work_mode(int mode) { fwd::qm_set_work_mode(mode); }

void QmSetMainObjSegData(unsigned char* outline) { fwd::QmSetMainObjSegData(outline); }

void adSetOpticalFlowBuffersCompress(const uint8_t* src, uint8_t* dst) {
  fwd::adSetOpticalFlowBuffersCompress(src, dst);
}

void QmShowVeHilceStatus(QmDriveStatus status) { fwd::QmShowVeHilceStatus(status); }

int QmGetStatusCouners() { return fwd::QmGetStatusCouners(); }

const QmDriveStatus* QmGetVehicleStatusBuffer() { return fwd::QmGetVehicleStatusBuffer(); }

int qmGetExtMsg(char* text, int size) {
  const std::string message = fwd::qmGetExtMsg();
  const int length = static_cast<int>(message.size());
  if (text == nullptr || size < 1) return length;
  const int copied = std::min(length, size - 1);
  std::memcpy(text, message.data(), static_cast<size_t>(copied));
  text[copied] = '\0';
  return length;
}

void QmGetNextFrameMainObjPosition(_QM_RECT* box, int* is_vehicle) {
  fwd::FocusRegion region{100, 300, 800, 500, true};
  if (const auto* bus = fwd::QmGetBusDataPtr()) {
    region = fwd::QmGetNextFrameMainObjPosition(*bus);
  }
  *box = {region.left, region.top, region.right, region.bottom};
  *is_vehicle = region.is_vehicle ? 1 : 0;
}

void QmUpDateImage(const qm::_QM_PARAS* frame) {
  if (frame != nullptr) fwd::QmUpDateImage(*frame);
}

const uint8_t* QmGetKLTCurImagePtr() { return fwd::QmGetKLTCurImagePtr(); }

const uint8_t* QmGetKLTPreImagePtr() { return fwd::QmGetKLTPreImagePtr(); }

int QmGetKltImageFrameNumber() { return fwd::QmGetKltImageFrameNumber(); }

const _QM_FLOAT_POINT* QmGetGoodFeaturePointPtr() { return fwd::QmGetGoodFeaturePointPtr(); }

void adSetOpticalFlowBuffers(uint8_t* previous, uint8_t* current, int /*size*/) {
  fwd::adSetOpticalFlowBuffers(previous, current);
}

uint8_t* adGetOpticalFlowPrePtr() { return fwd::adGetOpticalFlowPrePtr(); }

uint8_t* adGetOpticalFlowCurPtr() { return fwd::adGetOpticalFlowCurPtr(); }
