#include "src/pipeline/track/lane_position.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "src/common/forward_state.h"
#include "src/common/ground_plane.h"
#include "src/common/numeric_cast.h"

namespace qm::pipeline {
namespace {

using Position = LanePositionEstimator::Position;

// A curb as a straight line on the segmentation plane.
struct RoadEdge {
  _QM_POINT lowest;
  float slope;  // Rows per column.
};

// The curb in columns `first` up to but without `last`, from its topmost to its lowest pixel.
std::optional<RoadEdge> FindRoadEdge(const uint8_t* plane, int first, int last) {
  constexpr int kFirstRoadRow = 49;
  std::optional<_QM_POINT> highest;
  _QM_POINT lowest{};
  for (int row = kFirstRoadRow; row < kSegPlaneHeight; ++row) {
    const uint8_t* cells = plane + row * kSegPlaneWidth;
    const uint8_t* set =
        std::find_if(cells + first, cells + last, [](uint8_t c) { return c != 0; });
    if (set == cells + last) continue;
    lowest = {static_cast<int32_t>(set - cells), row};
    if (!highest) highest = lowest;
  }
  if (!highest || highest->x == lowest.x) return std::nullopt;
  return RoadEdge{lowest, static_cast<float>(lowest.y - highest->y) /
                              static_cast<float>(lowest.x - highest->x)};
}

// From the vehicle's flank to where the edge would leave the image's bottom row.
float RoomToEdgeMm(const RoadEdge& edge, int car_width_mm) {
  constexpr int kBottomRow = kCameraHeight - 1;
  const int x = edge.lowest.x * kCameraWidth / kSegPlaneWidth;
  const int y = edge.lowest.y * kCameraHeight / kSegPlaneHeight;
  const float row_at_column_0 = static_cast<float>(y) - edge.slope * static_cast<float>(x);
  _QM_FLOAT_POINT ground;
  qmTransImage2Ground({SaturateCast((kBottomRow - row_at_column_0) / edge.slope), kBottomRow},
                      &ground);
  const int half_width_mm = car_width_mm / 2;
  return std::abs(ground.x) - static_cast<float>(half_width_mm);
}

// A vehicle at the image's border proves that there is a lane on that side.
void NoteTraffic(const out_info& frame, LaneSide* left, LaneSide* right) {
  constexpr int kBorder = 100;
  constexpr int kFirstVehicleClass = 1;
  constexpr int kLastVehicleClass = 4;
  for (int i = 0; i < frame.nObjectNum; ++i) {
    const _AD_OBJECT_DETECT& object = frame.tObject[i];
    if (object.nClass < kFirstVehicleClass || object.nClass > kLastVehicleClass) continue;
    if (object.nTop <= kBorder) continue;
    if (object.fLateral < 0 && object.nLeft < kBorder) left->has_traffic = true;
    if (object.fLateral > 0 && object.nRight > kWorkingWidth - kBorder) right->has_traffic = true;
  }
}

// A curb nearer than this leaves no room for another lane.
float OuterLaneMarginMm(int lanes, float lane_width_mm) {
  constexpr float kShoulderMm = 500;
  if (lanes == 2) return lane_width_mm / 2;
  return lanes > 2 ? lane_width_mm + kShoulderMm : kShoulderMm;
}

}  // namespace

bool LaneSide::IsInsideLine() const { return line_clearance_m > 0; }

bool LaneSide::IsOverLine() const {
  return line_clearance_m < 0 && line_clearance_m != kNoLineClearance;
}

Position ChooseLane(const LaneSide& left, const LaneSide& right, int lanes, float lane_width_mm) {
  const float margin_mm = OuterLaneMarginMm(lanes, lane_width_mm);
  const bool curb_left = left.room_mm < margin_mm;
  const bool curb_right = right.room_mm < margin_mm;
  const bool three_lanes = lanes == 3;

  // In the middle one of three lanes both curbs are about equally far, a lane's worth or more.
  constexpr float kLaneWorthMm = 3000;
  constexpr float kAboutEqualMm = 1200;
  const auto seems_middle = [&](const LaneSide& side) {
    return side.room_mm > kLaneWorthMm && std::abs(left.room_mm - right.room_mm) < kAboutEqualMm &&
           side.IsInsideLine();
  };
  // A vehicle seen where the curb says there is no lane proves the curb wrong.
  const auto unless_traffic = [](Position lane, const LaneSide& side) {
    return side.has_traffic ? Position::kUnknown : lane;
  };

  if (curb_right) {
    if (three_lanes && seems_middle(right)) return Position::kUnknown;
    return unless_traffic(Position::kRightmost, right);
  }
  if (curb_left) {
    // On two lanes the margin is half a lane: a curb that near leaves no lane on the left for a
    // vehicle seen there to be in.
    if (lanes == 2) return Position::kLeftmost;
    if (three_lanes && seems_middle(left)) return Position::kUnknown;
    return unless_traffic(Position::kLeftmost, left);
  }
  // Both curbs are far. Of three lanes, the vehicle is in an outer one once over its inner line.
  if (!three_lanes) return Position::kUnknown;
  if (right.IsOverLine()) return unless_traffic(Position::kRightmost, right);
  if (left.IsOverLine()) return unless_traffic(Position::kLeftmost, left);
  return Position::kUnknown;
}

void LanePositionEstimator::QmDistanceWarn(const uint8_t* curb_plane, out_info* frame) {
  frame->nLanePosition = kUnknown;
  frame->nLaneCount = 0;
  const __QM_ROAD_INFO& road = frame->tRoadInfo;
  const auto is_absent = [](const RoadLine& line) { return line.nLineId == kLineAbsent; };
  if (std::all_of(std::begin(road.line), std::end(road.line), is_absent)) {
    Confirm(kUnknown);
    return;
  }
  if (road.fLaneWidth > 0) m_fLaneWidth = road.fLaneWidth * 1000;
  if (curb_plane != nullptr) frame->nLanePosition = Confirm(Decide(curb_plane, frame));
}

Position LanePositionEstimator::Decide(const uint8_t* curb_plane, out_info* frame) const {
  g_forward_state_mutex.AssertHeld();  // On the forward worker, within its stages.
  constexpr int kEdgeColumns = 64;
  const auto left_edge = FindRoadEdge(curb_plane, 0, kEdgeColumns);
  const auto right_edge =
      FindRoadEdge(curb_plane, kSegPlaneWidth - kEdgeColumns + 1, kSegPlaneWidth);
  if (!left_edge || !right_edge) return kUnknown;

  // A flat edge is far away and poorly measured; it is believed only beside a clear own lane.
  constexpr float kFlatSlope = -0.75f;
  const __QM_ROAD_INFO& road = frame->tRoadInfo;
  const bool own_lane_seen =
      road.line[kMainLeft].nLineId == kMainLeft && road.line[kMainRight].nLineId == kMainRight;
  if (left_edge->slope > kFlatSlope && !own_lane_seen) return kUnknown;

  const int car_width_mm = qmGetSettings()->m_nCarWidth;
  LaneSide left = {RoomToEdgeMm(*left_edge, car_width_mm), road.fLeftClearance, false};
  LaneSide right = {RoomToEdgeMm(*right_edge, car_width_mm), road.fRightClearance, false};
  if (left.room_mm <= 0 || right.room_mm <= 0 || m_fLaneWidth <= 0) return kUnknown;

  // Two thirds of a lane count as one.
  const float road_width_mm = left.room_mm + right.room_mm + static_cast<float>(car_width_mm);
  frame->nLaneCount = SaturateCast(road_width_mm / m_fLaneWidth + 0.35);

  NoteTraffic(*frame, &left, &right);
  return ChooseLane(left, right, frame->nLaneCount, m_fLaneWidth);
}

Position LanePositionEstimator::Confirm(Position decision) {
  constexpr int kFramesToConfirm = 5;
  repeats_ = decision == last_decision_ ? std::min(repeats_ + 1, kFramesToConfirm) : 1;
  last_decision_ = decision;
  return repeats_ == kFramesToConfirm ? decision : kUnknown;
}

}  // namespace qm::pipeline
