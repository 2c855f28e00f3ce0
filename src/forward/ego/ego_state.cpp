/*
 * Keeps the own vehicle's state up to date from frame to frame: filtered speed, yaw, lane line
 * distances and the vanishing point. `init_self_status` resets the shared `SelfStatus`, and
 * `refresh_self_staus` then advances it with each frame; both need the forward state mutex held.
 * The vanishing point is followed in two ways. A long-term mean, learned while cruising straight,
 * may correct the stored calibration, while a short-term choice gives the point used in the
 * current frame.
 */
#include "src/forward/ego/ego_state.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "adas/imu.h"
#include "src/common/forward_state.h"
#include "src/common/geometry.h"
#include "src/common/numeric_cast.h"
#include "src/forward/core/frame.h"
#include "src/forward/core/recent_values.h"
#include "src/forward/ego/ego_trajectory.h"
#include "src/forward/ranging/real_size.h"
#include "src/forward/road/lane_view.h"
#include "src/lane/lane_detector.h"

namespace qm::forward {
namespace {

// A larger step back of the frame counter is a restart, not a late frame.
constexpr uint32_t kMaxLateFrames = 16;

// The two standstill limits differ in unit and size: 0.1 m/s is 0.36 km/h. At a steady 0.2 km/h
// the vanishing point is chosen as for a standing vehicle, yet `nStandFrames` stays at 0.
constexpr float kStandingBelowKmh = 0.01f;
constexpr float kStandingUpToMps = 0.1f;
constexpr float kNoVanishingRow = -1.0f;
constexpr float kSpeedMeasurementNoise = 1e-4f;
// Since a turn that was never seen: longer than any wait for one.
constexpr float kNeverTurnedS = 1e9f;

/// What the lane detector offers in this frame, and how far it can be believed.
struct VanishingSample {
  _QM_FLOAT_POINT point;
  bool in_image;
  bool good_lanes;  ///< Two long, straight lines.
  bool blocked;     ///< A near object hides the road.
};

_QM_FLOAT_POINT CalibratedPoint(const _QM_SETTINGS& settings) {
  return {static_cast<float>(settings.ptVanishing.x), static_cast<float>(settings.ptVanishing.y)};
}

template <size_t N>
void Fill(float (&history)[N], float value) {
  std::fill(std::begin(history), std::end(history), value);
}

/// A negative front overhang stands for the one that the settings hold as a float.
void ResolveFrontOverhang(_QM_SETTINGS& settings) {
  if (settings.m_nFront < 0) settings.m_nFront = SaturateCast(settings.fFront);
}

void RefreshYaw(const Frame& frame, SelfStatus& ego) ADAS_REQUIRES(g_forward_state_mutex) {
  const float yaw = frame.yaw_rate_dps;
  const float magnitude = std::fabs(yaw);
  if (!ego.bImuEffective) {
    DaxSetImuEffective(0);
    // Until a first reading differs from zero, the sensor counts as absent. The negated comparison
    // also turns away NaN. Once set, `bImuEffective` stays set until the state is reset, so the
    // IMU data is initialised once.
    if (!(magnitude > 1e-4f)) return;
    ego.bImuEffective = 1;
    DaxInitGpsImuData();
    DaxSetImuEffective(1);
  }
  const float kept = KeptOverStep(0.1f, frame.step_s);
  // `kept` is the weight of the old value. At 0.1, an old rate of 10 and a reading of 20 give 19.
  ego.fYawRateFilt = (1 - kept) * yaw + kept * ego.fYawRateFilt;
  // The levels are nested: a rate of 5 or more renews all three frame marks and zeroes both
  // timers.
  if (magnitude > 0.05f) ego.nYawFrame005 = frame.index;
  if (magnitude > 2) {
    ego.nYawFrame2 = frame.index;
    ego.fSinceYaw2S = 0;
  }
  if (magnitude >= 5) {
    ego.nYawFrame5 = frame.index;
    ego.fSinceYaw5S = 0;
  }

  _GpsImuData sample{};
  sample.llTimeStamp = static_cast<int64_t>(qmGetParas()->llTimeStamp);
  sample.fYawRate = yaw;
  sample.fSpeed = frame.speed_kmh / kKmhPerMps;
  DaxSetGpsImuData(sample);
  DaxCalcHistoryDistanceByYawRate();

  // A standing vehicle does not turn, so what the sensor reads then is its bias. The small weight
  // averages out noise; about 1000 standing frames close 63% of the gap to a constant bias.
  if (std::fabs(frame.EgoSpeed()) < kStandingUpToMps) {
    ego.fYawBias = 0.999f * ego.fYawBias + 0.001f * yaw;
  }
}

// The covariance is checked too, because a NaN there would reach the position and velocity through
// the next gain.
bool IsFinite(const QmKalman2DState& filter) {
  return std::isfinite(filter.x[0]) && std::isfinite(filter.x[1]) &&
         std::isfinite(filter.P[0][0]) && std::isfinite(filter.P[0][1]) &&
         std::isfinite(filter.P[1][0]) && std::isfinite(filter.P[1][1]);
}

/// The speed that the layer takes is always finite; should the filter's state still cease to be,
/// it starts again from the measurement, as at the start, rather than stay lost for good.
void FilterSpeed(float speed_kmh, QmKalman2DState& filter) {
  // A reading that is not finite is filtered as standstill, since a NaN would stay in the filter's
  // state.
  const float speed_mps = std::isfinite(speed_kmh) ? speed_kmh / kKmhPerMps : 0;
  Filter(filter, speed_mps);
  if (!IsFinite(filter)) StartFilter(filter, speed_mps, kSpeedMeasurementNoise);
}

void RefreshLanes(const Frame& frame, SelfStatus& ego) ADAS_REQUIRES(g_forward_state_mutex) {
  ego.stRoad = *qm_get_roadinfo();
  Fill(ego.fLeftLineHist, ego.fLeftLineDist);
  Fill(ego.fRightLineHist, ego.fRightLineDist);
  Fill(ego.fVpRowHist, ego.fVpRow);

  const LaneView lanes(frame);
  // A line that is not seen gets the sentinel, whatever distance the road info holds for it.
  ego.fLeftLineDist = lanes.Has(kMainLeft) ? ego.stRoad.fLeftDist : kNoLineDistM;
  ego.fRightLineDist = lanes.Has(kMainRight) ? ego.stRoad.fRightDist : kNoLineDistM;
  if (lanes.HasAnyOwnLine()) ego.nLaneFrame = frame.index;
}

VanishingSample TakeVanishingSample(const Frame& frame, const __AD_DATA_BUS& bus)
    ADAS_REQUIRES(g_forward_state_mutex) {
  constexpr float kMinLineReachM = 8;
  constexpr float kMaxCurvature = 5e-4f;
  const _QM_FLOAT_POINT point = lane::QmGetVanishPoint2Tracking();
  const LaneView lanes(frame);
  const Span<_AD_GROUP> groups = bus.Groups();
  return {point, point.x > 0 && point.x < frame.Width() && point.y > 0 && point.y < frame.Height(),
          lanes.BothOwnLinesReach(kMinLineReachM) &&
              std::fabs(lanes.Curvature(kMainLeft)) < kMaxCurvature,
          std::any_of(groups.begin(), groups.end(), [](const _AD_GROUP& group) {
            // An object within 10 m ahead and 2.5 m to either side of the camera axis is taken to
            // hide the road.
            return group.fDistance < 10 && std::fabs(group.fLateral) < 2.5f;
          })};
}

void LearnVanishingPoint(const Frame& frame, const VanishingSample& sample, SelfStatus& ego) {
  const bool cruising_straight = frame.speed_kmh > 45 && std::fabs(frame.yaw_rate_dps) < 0.5f;
  if (!cruising_straight || sample.blocked || !sample.good_lanes || !sample.in_image) return;
  // The count before this sample weights the old mean, so the first sample replaces the calibrated
  // start value entirely. With three samples at a mean of 640, a fourth at 644 gives 641.
  const double count = ego.nVpSampleNum++;
  ego.fVpX = static_cast<float>((ego.fVpX * count + sample.point.x) / (count + 1));
  ego.fVpY = static_cast<float>((ego.fVpY * count + sample.point.y) / (count + 1));
}

void RecalibrateIfDrifted(const Frame& frame, SelfStatus& ego, _QM_SETTINGS& settings)
    ADAS_REQUIRES(g_forward_state_mutex) {
  constexpr int kMinSamples = 1500;  // Three minutes of cruising.
  if (ego.nVpSampleNum <= kMinSamples || QmGetImuFlag() != 0 || QmGetLKASYSFlag() != 0) return;
  const _QM_FLOAT_POINT stored = CalibratedPoint(settings);
  // The stored point is in whole pixels, so the tolerance of one pixel keeps rounding alone from
  // causing a recalibration.
  if (std::fabs(stored.x - ego.fVpX) <= 1 && std::fabs(stored.y - ego.fVpY) <= 1) return;

  settings.ptVanishing = {SaturateCast(ego.fVpX), SaturateCast(ego.fVpY)};
  settings.pfCameParam[2] = 2 * ego.fVpX;
  settings.pfCameParam[5] = 2 * ego.fVpY;
  // On a flat road, distance is `RowsAtOneMetre()` divided by the rows below the vanishing row.
  // With 1080, a height of 720 and a row at 360, the bottom row lies 3 m from the camera, less the
  // front overhang.
  ego.fNearDist = frame.RowsAtOneMetre() / (frame.Height() - ego.fVpY) - frame.FrontM();
  lane::QmReInitialVanishPt();
}

void UsePoint(_QM_FLOAT_POINT point, SelfStatus& ego) {
  ego.fVpUsedX = point.x;
  ego.fVpUsedY = point.y;
  ego.fVpRow = point.y;
}

void ClearMovingAverage(SelfStatus& ego) {
  ego.nVpSumNum = 0;
  ego.dVpSumX = ego.dVpSumY = 0;
}

/// The average fades while no lanes are seen, since the road may have changed meanwhile.
void UseMovingAverage(const Frame& frame, SelfStatus& ego) {
  constexpr uint32_t kFadeAfterFrames = 100;
  constexpr int kFadePerFrame = 20;
  const double mean_x = ego.dVpSumX / ego.nVpSumNum;
  const double mean_y = ego.dVpSumY / ego.nVpSumNum;
  UsePoint({static_cast<float>(mean_x), static_cast<float>(mean_y)}, ego);
  if (frame.Since(ego.nLaneFrame) <= kFadeAfterFrames) return;
  // Taking 20 mean samples out of both count and sums leaves the mean as it is and only lowers its
  // standing. From 500 samples, 15 such frames bring the count to 200, where
  // `ChooseVanishingPoint` stops using the average.
  ego.nVpSumNum -= kFadePerFrame;
  ego.dVpSumX -= kFadePerFrame * mean_x;
  ego.dVpSumY -= kFadePerFrame * mean_y;
  if (ego.dVpSumX < 0 || ego.dVpSumY < 0) ClearMovingAverage(ego);
}

float RingMedian(const float (&ring)[SelfStatus::kVpRingSize], int count) {
  // The median works on a copy, so that the ring keeps its order and `PushRecent` still drops the
  // oldest point.
  float sorted[SelfStatus::kVpRingSize];
  std::copy_n(ring, count, sorted);
  return findMidShift(count, sorted);
}

/// Behind a near object the detector sees little road. Its point is then believed only when lanes
/// were seen lately or it keeps away from the image's corners.
_QM_FLOAT_POINT PointBehindObject(const Frame& frame, _QM_FLOAT_POINT point, float side_margin) {
  // One of the three conditions is enough. With a margin of 0.25 and a width of 1280, the second
  // holds for columns between 320 and 960.
  const bool believable =
      frame.Since(frame.ego.nLaneFrame) <= 10 ||
      Within(point.x, side_margin * frame.Width(), (1 - side_margin) * frame.Width()) ||
      Within(point.y, 0.25f * frame.Height(), 0.75f * frame.Height());
  return believable ? point : CalibratedPoint(frame.settings);
}

_QM_FLOAT_POINT StandingPoint(const Frame& frame, const VanishingSample& sample, SelfStatus& ego) {
  constexpr int kMinMedianPoints = 20;
  // `PushRecent` advances the count it is given. Pushing X with a copy lets Y go into the same
  // slot, and both counts agree afterwards.
  int count = ego.nVpRingNum;
  PushRecent(ego.fVpRingX, count, sample.point.x);
  PushRecent(ego.fVpRingY, ego.nVpRingNum, sample.point.y);
  if (sample.blocked) return PointBehindObject(frame, sample.point, 0.25f);
  // With few points a median says little, so the latest point is used until 20 are held. The ring
  // also fills while the view is blocked.
  if (count < kMinMedianPoints) return sample.point;
  return {RingMedian(ego.fVpRingX, count), RingMedian(ego.fVpRingY, count)};
}

void ChooseVanishingPoint(const Frame& frame, const VanishingSample& sample, SelfStatus& ego) {
  constexpr int kAverageAboveSamples = 200;
  constexpr float kCreepingBelowKmh = 2.5f;
  const bool moving = std::fabs(frame.EgoSpeed()) > kStandingUpToMps;
  if (moving) {
    // Each mode drops the other's memory: driving off empties the ring of standing points, and
    // stopping clears the moving average. The average therefore needs more than 200 good samples
    // again after every stop.
    ego.nVpRingNum = 0;
    if (sample.good_lanes && sample.in_image) {
      ++ego.nVpSumNum;
      ego.dVpSumX += sample.point.x;
      ego.dVpSumY += sample.point.y;
    }
  } else {
    ClearMovingAverage(ego);
  }

  // The order of the branches is the order of preference: a long average outranks even the current
  // sample, and a raw point is used only when nothing speaks against it.
  if (ego.nVpSumNum > kAverageAboveSamples) {
    UseMovingAverage(frame, ego);
  } else if (!sample.in_image) {
    // After a long enough stop, the point used last rests on the ring's median and is kept;
    // otherwise the calibrated point takes over.
    const bool settled = ego.nStandFrames > 20 && ego.nVpRingNum > 20;
    if (!settled) UsePoint(CalibratedPoint(frame.settings), ego);
    // Must follow `UsePoint`, which sets the row as well. The sentinel says that this frame gave
    // no row, although a point is still in use.
    ego.fVpRow = kNoVanishingRow;
  } else if (!moving) {
    UsePoint(StandingPoint(frame, sample, ego), ego);
  } else if (frame.speed_kmh < kCreepingBelowKmh && sample.blocked) {
    UsePoint(PointBehindObject(frame, sample.point, 0.15f), ego);
  } else {
    UsePoint(sample.point, ego);
  }
}

}  // namespace

void init_self_status() {
  g_forward_state_mutex.AssertHeld();  // On the forward worker, within its stages.
  // Done first, because the near distance below is measured from the vehicle's front.
  ResolveFrontOverhang(*qmGetSettings());
  const Frame frame = CurrentFrame();
  const _QM_FLOAT_POINT vanishing = CalibratedPoint(frame.settings);
  SelfStatus& ego = *get_self_status();
  // This also discards the work mode, the time compensation and the IMU latch, so values set
  // before a reset have to be set again.
  ego = {};
  RestartTrackingSteps();
  ego.nWorkMode = 1;
  ego.fNearDist = frame.RowsAtOneMetre() / (frame.Height() - vanishing.y - 1) - frame.FrontM();
  ego.fVpX = ego.fVpAvgX = ego.fVpUsedX = vanishing.x;
  ego.fVpY = ego.fVpAvgY = ego.fVpUsedY = vanishing.y;
  ego.fVpRow = kNoVanishingRow;
  // Zero would mean a sharp turn at this very moment.
  ego.fSinceYaw2S = ego.fSinceYaw5S = kNeverTurnedS;
  ego.fLeftLineDist = ego.fRightLineDist = kNoLineDistM;
  Fill(ego.fVpRowHist, kNoVanishingRow);
  Fill(ego.fLeftLineHist, kNoLineDistM);
  Fill(ego.fRightLineHist, kNoLineDistM);
  StartFilter(ego.stVpKfX, vanishing.x, 0.001f);
  StartFilter(ego.stVpKfY, vanishing.y, 0.001f);
  StartFilter(ego.stSpeedKf, frame.speed_kmh / kKmhPerMps, kSpeedMeasurementNoise);
}

void refresh_self_staus(const __AD_DATA_BUS& bus) {
  g_forward_state_mutex.AssertHeld();  // On the forward worker, within its stages.
  const Frame frame = CurrentFrame();
  SelfStatus& ego = *get_self_status();
  // A late frame is dropped before anything is changed. After frame 100, frame 90 is ignored,
  // while frame 3 is 97 back and is processed as a restart.
  if (frame.index < ego.nLastFrameIndex && ego.nLastFrameIndex - frame.index <= kMaxLateFrames) {
    return;
  }
  ego.nLastFrameIndex = frame.index;
  // The timers advance before `RefreshYaw`, which may zero them, so a frame with a sharp turn ends
  // at exactly 0.
  ego.fSinceYaw2S += frame.step_s;
  ego.fSinceYaw5S += frame.step_s;
  ego.nStandFrames = frame.speed_kmh < kStandingBelowKmh ? ego.nStandFrames + 1 : 0;
  FilterSpeed(frame.speed_kmh, ego.stSpeedKf);
  RefreshYaw(frame, ego);
  RefreshLanes(frame, ego);
  ego.bMainTargetExist = FindMainTarget(bus) != nullptr;

  const VanishingSample sample = TakeVanishingSample(frame, bus);
  LearnVanishingPoint(frame, sample, ego);
  RecalibrateIfDrifted(frame, ego, *qmGetSettings());
  ChooseVanishingPoint(frame, sample, ego);
}

float get_vanish_x() { return CurrentFrame().VanishX(); }

void qm_set_time_compensation(float seconds) { get_self_status()->fTimeComp = seconds; }

void QmSetVehicleWidth(float width_m, const float* compensation_s) {
  QmSetVehicleNorWidth(width_m);
  // A null pointer leaves the present compensation unchanged.
  if (compensation_s != nullptr) qm_set_time_compensation(*compensation_s);
}

void qm_set_work_mode(int mode) {
  get_self_status()->nWorkMode = mode;
  // Other modes leave the lane departure threshold as it is.
  if (mode == kPedestrianWorkMode) lane::QmSetLdwThresholdParas(0.2f);
}

}  // namespace qm::forward
