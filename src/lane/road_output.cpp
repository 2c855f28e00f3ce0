/*
 * Turns the tracked lines into the road record, whose curves are in metres from the vehicle's
 * centre while the tracker works in millimetres from the camera. For each reported line the image
 * points are located first, since `WriteLine` copies them. The distances come after all the lines,
 * since they are worked out from the curves already in the record. The lane velocity is taken from
 * the offset filters of the main lines and keeps a counter in `RoadState` between calls.
 */
#include "src/lane/road_output.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/lane/lines/line_order.h"

namespace qm::lane {
namespace {

bool IsReported(const LaneLine& line) {
  constexpr int kReportedFromAge = 3;
  return line.present() && line.nAge >= kReportedFromAge;
}

// The distance (mm) of the road seen in a row of the working image, by a level camera.
double RowDistanceMm(const _QM_SETTINGS& settings, double row) {
  // Similar triangles over flat ground: a camera 1200 mm up with a focal length of 600 px sees a
  // row 40 px below the vanishing point at 1200 * 600 / 40 = 18000 mm.
  const double focal_px = settings.pfCameParam[4] / kSourceScale;
  return settings.fCameraHeight * focal_px / (row - settings.ptVanishing.y);
}

void LocateInImage(const Frame& frame, const RoadGeometry& geometry, const RoadState& road,
                   LaneLine& line) {
  constexpr double kDrawnLengthMm = 50'000;
  line.ptNearImg = LinePixel(frame, geometry, road, line, 0);
  line.ptFarImg = LinePixel(frame, geometry, road, line, kDrawnLengthMm);
  // At the vanishing row the division would be by zero, and above it the distance negative.
  // Without a usable point the line keeps its previous distance.
  if (!line.ptImg.empty() && line.ptImg.front().y > frame.settings.ptVanishing.y) {
    line.nNearDist = SaturateCast(RowDistanceMm(frame.settings, line.ptImg.front().y));
  }
}

void WriteCurve(const Frame& frame, const RoadState& road, int slot, RoadLine& out) {
  // The outer lines are seen too poorly for a shape of their own.
  const LaneLine& line = road.line[slot];
  const bool is_main = slot == kMainLeft || slot == kMainRight;
  const LaneCurve curve =
      is_main ? line.dCoef : LaneCurve{line.c0(), road.fRoadC1, road.fRoadC2, road.fRoadC3};
  // Half the difference of the two sides is the vehicle's centre as seen from the camera: with 900
  // mm to the left and 1000 mm to the right it lies at +50 mm, so a line at 1850 mm is written as
  // 1.8 m.
  const double centre_mm = 0.5 * frame.settings.m_nCarRight - 0.5 * frame.settings.m_nCarLeft;
  out.fC0 = static_cast<float>((curve[0] - centre_mm) / kMmPerM);
  out.fC1 = static_cast<float>(curve[1]);
  // `c2` is per mm, so 5e-7 becomes 5e-4 per metre; `c3` is per mm squared and takes the factor
  // twice.
  out.fC2 = static_cast<float>(curve[2] * kMmPerM);
  out.fC3 = static_cast<float>(curve[3] * kMmPerM * kMmPerM);
}

void WriteLine(const LaneLine& line, int slot, RoadLine& out) {
  constexpr float kMarkingWidthM = 0.15f;
  constexpr double kFarthestM = 255;
  out.nLineId = slot;
  out.fReserved1 = -0.0f;
  out.fScore = line.fScore;
  out.nCurb = line.nCurbOut;
  out.ptFarImg = line.ptFarImg;
  out.ptNearImg = line.ptNearImg;
  out.nLineType = static_cast<int32_t>(line.nCurb ? LineType::kCurb : line.nType);
  out.fLineWidth = kMarkingWidthM;
  out.fFarDist = static_cast<float>(std::min(line.extent.nMaxY / kMmPerM, kFarthestM));
  out.fLineAge = static_cast<float>(line.nAge);
  out.nMinX = line.extent.nMinX;
  out.nNearDist = line.nNearDist;
  out.nMaxX = line.extent.nMaxX;
  out.nMaxY = line.extent.nMaxY;
}

void WritePoints(const PointList& points, int slot, __QM_ROAD_INFO& out) {
  const int count = std::min(points.size(), kMaxLanePoints);
  for (int i = 0; i < count; ++i) {
    out.nPointX[slot][i] = static_cast<int16_t>(points[i].x);
    out.nPointY[slot][i] = static_cast<int16_t>(points[i].y);
  }
  out.nPointCount[slot] = static_cast<uint16_t>(count);
}

struct LineDistances {
  float sideways = kNoLineDistance;
  float perpendicular = kNoLineDistance;
  float clearance = kNoLineClearance;
};

LineDistances DistancesAtTyres(const _QM_SETTINGS& settings, const RoadLine& line, Side side,
                               double heading) {
  if (line.nLineId == kLineAbsent) return {};
  const Polynomial<3> curve{line.fC0, line.fC1, line.fC2};
  // The sign makes the distance to a line on its own side positive: -1.8 m on the left gives 1.8
  // m. With vehicle sides at 900 and 1000 mm the clearance is then 1.8 - 0.95 = 0.85 m.
  const double sideways = side.sign * XAt(curve, settings.nDisLen2Tyre / kMmPerM);
  const double half_width = (0.5 * settings.m_nCarLeft + 0.5 * settings.m_nCarRight) / kMmPerM;
  return {static_cast<float>(sideways), static_cast<float>(sideways / std::hypot(1.0, heading)),
          static_cast<float>(sideways - half_width)};
}

void WriteDistances(const _QM_SETTINGS& settings, const RoadState& road, __QM_ROAD_INFO& out) {
  const LineDistances left = DistancesAtTyres(settings, out.line[kMainLeft], kLeft, road.fRoadC1);
  const LineDistances right =
      DistancesAtTyres(settings, out.line[kMainRight], kRight, road.fRoadC1);
  out.fLeftDist = left.sideways;
  out.fLeftPerpDist = left.perpendicular;
  out.fLeftClearance = left.clearance;
  out.fRightDist = right.sideways;
  out.fRightPerpDist = right.perpendicular;
  out.fRightClearance = right.clearance;
  // Without this test the placeholder distance of an absent line would enter the sum.
  const bool both = IsReported(road.left()) && IsReported(road.right());
  out.fLaneWidth = both ? left.sideways + right.sideways : 0;
}

/// The line's drift, m/s; its filter's change is per analysed frame's step of `step_s`.
float DriftAgainst(const LaneLine& line, double step_s) {
  constexpr double kNoiseBelowMps = 0.05;
  // A line that shifts left in view means a vehicle moving right, hence the minus: -10 mm in a
  // step of 0.05 s gives +0.2 m/s. A shift of 2 mm gives 0.04 m/s, which counts as no drift.
  const double drift_mps = -line.kf[0].x[1] / kMmPerM / step_s;
  return std::abs(drift_mps) < kNoiseBelowMps ? 0 : static_cast<float>(drift_mps);
}

}  // namespace

void qmDaxGetRoadInfoOut(const Frame& frame, const RoadGeometry& geometry, RoadState& road,
                         __QM_ROAD_INFO& out) {
  for (int slot = 0; slot < kLaneSlots; ++slot) {
    LaneLine& line = road.line[slot];
    if (!IsReported(line)) {
      // Only these three fields are set for an unreported slot, so `nLineId` has to be checked
      // before the rest is read.
      out.line[slot].nLineId = kLineAbsent;
      out.line[slot].fScore = 0;
      out.nPointCount[slot] = 0;
      continue;
    }
    LocateInImage(frame, geometry, road, line);
    WriteLine(line, slot, out.line[slot]);
    WriteCurve(frame, road, slot, out.line[slot]);
    WritePoints(line.ptImg, slot, out);
  }
  WriteDistances(frame.settings, road, out);
  out.fLaneVelocity = QmGetLaneVelo(frame, road);
}

void QmGetUpdateRTMatrix(const RoadGeometry& geometry, RoadRotation& out) {
  constexpr float kArcFitMarker = 1.5f;
  const DaxRtMatrixInfo& pose = DaxGetArcFitRtMatrix(geometry.gDaxArcFitWork);
  std::copy(std::begin(pose.R), std::end(pose.R), out.fRotation);
  std::copy(std::begin(pose.T), std::end(pose.T), out.fTranslation);
  std::copy(std::begin(pose.K), std::end(pose.K), out.fSecondRotation);
  out.fCameraHeight = static_cast<float>(geometry.g_CameraParams.height_m);
  out.fMethod = kArcFitMarker;
}

float QmGetLaneVelo(const Frame& frame, RoadState& road) {
  const int frames_needed = frame.main_lane ? 2 : 3;
  // Capping the counter one short of the goal lets this frame complete the run but not take it
  // further, so it cannot grow without limit on a long drift.
  road.cVeloCounter = std::min(road.cVeloCounter, frames_needed - 1);

  // Dashes on a line's inner side make it seem to swing in and out.
  const LaneLine& left = road.left();
  const LaneLine& right = road.right();
  float drift_mps = 0;
  if (left.present() && left.nType != LineType::kDashedOnRight) {
    drift_mps = DriftAgainst(left, frame.step_s);
  } else if (right.present() && right.nType != LineType::kDashedOnLeft) {
    drift_mps = DriftAgainst(right, frame.step_s);
  }
  if (!road.has_pair()) return drift_mps;

  // The lines agree only in frames that show both. A frame that does not breaks the run: a line
  // unseen is carried on beside the other and moves as it does, so the first frames that show it
  // again agree by that copy, not by its paint.
  const bool both_seen = left.nTime == frame.count && right.nTime == frame.count;
  // The product is positive only if both drifts have the same sign and neither was cut to 0. When
  // three frames are needed, the first two of a run return 0 and the third returns the drift.
  road.cVeloCounter =
      both_seen && DriftAgainst(left, frame.step_s) * DriftAgainst(right, frame.step_s) > 0
          ? road.cVeloCounter + 1
          : 0;
  return road.cVeloCounter >= frames_needed ? drift_mps : 0;
}

void QmInitialWheels(const _QM_SETTINGS& settings, RoadState& road) {
  const double focal_px = settings.pfCameParam[0] / kSourceScale;
  // This is the scale at the bottom row: at 4000 mm and a focal length of 600 px it is 0.15 px per
  // mm, which puts a side 900 mm to the left 135 columns left of the vanishing point.
  const double px_per_mm = focal_px / RowDistanceMm(settings, settings.nImgHeight - 1.0);
  road.nWheelLeftCol = SaturateCast(settings.ptVanishing.x - settings.m_nCarLeft * px_per_mm);
  road.nWheelRightCol = SaturateCast(settings.ptVanishing.x + settings.m_nCarRight * px_per_mm);
}

}  // namespace qm::lane
