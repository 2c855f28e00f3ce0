// All that the lane detector keeps, for the files that hold its entry points. The stages take the
// parts they need as arguments.
#pragma once

#include <atomic>

#include "src/lane/camera_learning.h"
#include "src/lane/groups/road_fit.h"
#include "src/lane/points/plane_points.h"

namespace qm::lane {

struct DetectorState {
  // Carried from frame to frame.
  RoadState g_SecondRoadInfo;
  RoadGeometry geometry;
  RoadFit road_fit;
  CameraLearning learning;
  bool imu_configured = false;

  // Of the last frame.
  _DaxSegDataPointer* g_SecondSegDataPointer = nullptr;
  PlaneWork plane_work;
  PlanePoints points;
  GroupTable g_SecondtmpGroup;
  GroupTable g_CircularArctmpGroup;
  int g_nLineZebar = 0;
  bool g_nFlagArcOrLine = false;
  bool g_LaneSuccessFlag = false;

  // Switches, which other threads may set.
  std::atomic<int> g_nMainLaneFlag{0};
  std::atomic<int> g_LaneImageProcessFlag{0};
};

/// The process's one detector.
[[nodiscard]] DetectorState& Detector();

}  // namespace qm::lane
