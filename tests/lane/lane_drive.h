// Drives the lane detector along a road whose planes are drawn through a pinhole camera.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "src/common/forward_state.h"
#include "src/common/self_status.h"
#include "src/common/vehicle_signals.h"
#include "src/lane/lane_detector.h"

namespace qm::lane::test {

inline constexpr double kFocalPx = 1823;
inline constexpr double kFrameS = 0.12;

inline _QM_SETTINGS PinholeSettings(double height_m) {
  _QM_SETTINGS settings{};
  settings.nImgWidth = 640;
  settings.nImgHeight = 360;
  settings.ptVanishing = {320, 180};
  settings.m_nFront = 1695;
  settings.m_nCarLeft = settings.m_nCarRight = 900;
  settings.nDisLen2Tyre = 755;
  settings.fCameraHeight = static_cast<float>(height_m * 1000);
  settings.pfCameParam[0] = settings.pfCameParam[4] = kFocalPx;
  settings.pfCameParam[2] = 640;
  settings.pfCameParam[5] = 360;
  settings.pfCameParam[8] = 1;
  settings.fGroundPerColumn = 39;  // As a calibration leaves it.
  return settings;
}

enum class Paint { kSolid, kDashed, kColoured, kCurb };

struct Line {
  double offset_m;
  Paint paint = Paint::kSolid;
  double width_m = 0.15;
};

struct Road {
  std::vector<Line> lines = {{-1.75}, {1.75}};
  double curvature = 0;  // 1/m, positive to the right
  double slope = 0;      // of the lines as the camera sees them, dX/dY
  double height_m = 1.42;
  double horizon_px = 360;
  double speed_kmh = 72;
  double travelled_m = 0;
  double drifted_m = 0;  // of the vehicle, to the right

  [[nodiscard]] double XAt(const Line& line, double y) const {
    const double offset = line.offset_m - drifted_m;
    if (curvature == 0) return offset + slope * y;
    const double radius = 1 / curvature - offset;
    return 1 / curvature - std::copysign(std::sqrt(radius * radius - y * y), radius) + slope * y;
  }
};

using Plane = std::array<uint8_t, kSegPlaneBytes>;

struct Planes {
  Plane lane{}, curb{}, zebra{}, colour{};

  _DaxSegDataPointer Pointers() {
    _DaxSegDataPointer seg{};
    seg.pPlane[seg.kLane] = lane.data();
    seg.pPlane[seg.kCurb] = curb.data();
    seg.pPlane[seg.kZebra] = zebra.data();
    seg.pPlane[seg.kLineColour] = colour.data();
    return seg;
  }
};

/// Sets the columns `first` to `last` of a row, as far as they are in the plane.
inline void Fill(Plane& plane, int row, int first, int last) {
  for (int column = std::max(first, 0); column <= std::min(last, kSegPlaneWidth - 1); ++column) {
    plane[row * kSegPlaneWidth + column] = 1;
  }
}

inline void DrawLine(const Road& road, const Line& line, Planes& planes) {
  const auto distance = [&](double row) {
    return kFocalPx * road.height_m / (row * 5.625 - road.horizon_px);
  };
  const auto column = [&](double y, double side) {
    return (640 + kFocalPx * (road.XAt(line, y) + side * line.width_m / 2) / y) / 5;
  };
  for (int row = kSegPlaneHeight - 1; distance(row) > 0 && distance(row) < 60; --row) {
    if (line.paint == Paint::kDashed && std::fmod(distance(row) + road.travelled_m, 15) > 6) {
      continue;
    }
    // Everything that the line touches within the row's height.
    const double near = distance(row + 0.5);
    const double far = distance(row - 0.5);
    const auto first = static_cast<int>(std::lround(std::min(column(near, -1), column(far, -1))));
    const auto last = static_cast<int>(std::lround(std::max(column(near, 1), column(far, 1))));
    Fill(line.paint == Paint::kCurb ? planes.curb : planes.lane, row, first, last);
    if (line.paint == Paint::kColoured) Fill(planes.colour, row, first, last);
  }
}

inline Planes Draw(const Road& road) {
  Planes planes;
  for (const Line& line : road.lines) DrawLine(road, line, planes);
  return planes;
}

/// The detector is process-wide; a drive starts it as a start of the forward channel does, so a
/// test has one drive at a time.
class Drive {
 public:
  explicit Drive(Road start = {}) : road(std::move(start)) {
    *qmGetSettings() = PinholeSettings(road.height_m);
    get_self_status()->fNearDist = static_cast<float>(road.height_m * kFocalPx / 358 - 1.695);
    QmForgetRoad();
    qmSecondRoadInit();
  }
  /// As a stop of the forward channel does, ends IMU mode.
  ~Drive() { qmSecondRoadUninit(); }
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  void Step(Planes planes) {
    ++qmGetParas()->nFrameIndex;
    qmGetParas()->llTimeStamp += std::lround(1000 * kFrameS);
    qmGetCanInfo()->fVelocity = static_cast<float>(road.speed_kmh);
    _DaxSegDataPointer seg = planes.Pointers();
    qmSecondRoadTrack(&seg);
    qmGetSecondLaneRoadInfo(&out);
  }

  void Run(int frames, double drift_mps = 0) {
    for (int i = 0; i < frames; ++i) {
      road.travelled_m += road.speed_kmh / 3.6 * kFrameS;
      road.drifted_m += drift_mps * kFrameS;
      Step(Draw(road));
    }
  }

  Road road;
  __QM_ROAD_INFO out{};
};

}  // namespace qm::lane::test
