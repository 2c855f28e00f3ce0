/*
 * Lays out a calibration floor and derives from the same measures what a calibration is told about
 * it. Ground positions are in millimetres from the vehicle's middle, x to the right and y forward.
 * The table of sides gives each camera its direction and its two corners, and the boards, the
 * visibility of marks and the order of points all follow from it. ImagePoints projects the points
 * of GroundPoints, so the pixels fit the marks that MakeFloor lays for the same site.
 */
#include "sim/surround/calibration_site.h"

namespace sim::surround {
namespace {

struct SideLayout {
  cv::Point2d outward;
  Corner left, right;  // as its camera sees them

  // The outward direction turned clockwise as seen from above: for the front, (0, 1) gives (1, 0);
  // for the left side, (-1, 0) gives (0, 1), which is forward.
  [[nodiscard]] cv::Point2d rightward() const { return {outward.y, -outward.x}; }
};

// Indexed by `Side`, so the rows must keep that enum's order.
const SideLayout kSides[] = {{{-1, 0}, kRearLeft, kFrontLeft},
                             {{0, 1}, kFrontLeft, kFrontRight},
                             {{1, 0}, kFrontRight, kRearRight},
                             {{0, -1}, kRearRight, kRearLeft}};

cv::Rect2d Square(cv::Point2d centre, double side) {
  return {centre.x - side / 2, centre.y - side / 2, side, side};
}

// The gap ends at the cell's near edge, hence the added half cell. With the default sizes and a
// vehicle 1800 wide, x is 900 + 800 + 400 = 2100 to either side.
cv::Point2d TargetCentre(const CalibrationSite& site, Corner corner) {
  const double beyond = site.gap + site.target_cell / 2;
  const double x = site.vehicle.width / 2.0 + beyond;
  const double y = site.vehicle.length / 2.0 + beyond;
  return {corner == kFrontLeft || corner == kRearLeft ? -x : x,
          corner == kFrontLeft || corner == kFrontRight ? y : -y};
}

// Three by three cells, of which the centre and the corners are dark.
void LayTarget(const CalibrationSite& site, Corner corner, Floor& floor) {
  // A corner is the left one of one side and the right one of its neighbour, so two cameras get a
  // bit: the front left target is seen by the front and the left.
  std::bitset<4> seen_by;
  for (const Side side : kHostOrder) {
    seen_by[side] = kSides[side].left == corner || kSides[side].right == corner;
  }
  floor.marks.push_back({site.TargetCell(corner), kDark, seen_by});
  // From the middle of the centre cell to that of a corner cell: (800 + 450) / 2 = 625 by default.
  // The corner cell then starts at 400, exactly where the centre cell ends.
  const double reach = (site.target_cell + site.target_border) / 2;
  for (const double x : {-reach, reach}) {
    for (const double y : {-reach, reach}) {
      const cv::Point2d centre = TargetCentre(site, corner) + cv::Point2d(x, y);
      floor.marks.push_back({Square(centre, site.target_border), kDark, seen_by});
    }
  }
}

// Midway between the side's targets, with a dark square at the left of the nearest row.
void LayBoard(const CalibrationSite& site, Side side, Floor& floor) {
  const SideLayout& layout = kSides[side];
  const cv::Point2d middle =
      (TargetCentre(site, layout.left) + TargetCentre(site, layout.right)) / 2;
  for (int row = 0; row < site.board_squares_outward; ++row) {
    // Odd rows start one column later, which makes the chequered pattern: with five columns, 0, 2
    // and 4 are dark in row 0, then 1 and 3.
    for (int column = row % 2; column < site.board_squares_along; column += 2) {
      // Counted in squares from the board's middle: five columns run from -2 to 2 and four rows
      // from -1.5 to 1.5, row 0 being nearest the vehicle.
      const cv::Point2d squares =
          layout.rightward() * (column - (site.board_squares_along - 1) / 2.0) +
          layout.outward * (row - (site.board_squares_outward - 1) / 2.0);
      floor.marks.push_back(
          {Square(middle + squares * site.board_square, site.board_square), kDark, 1u << side});
    }
  }
}

}  // namespace

Floor CalibrationSite::MakeFloor() const {
  Floor floor;
  for (const Corner corner : {kFrontLeft, kFrontRight, kRearLeft, kRearRight}) {
    if (targets[corner]) LayTarget(*this, corner, floor);
  }
  for (const Side side : kHostOrder) {
    if (boards[side]) LayBoard(*this, side, floor);
  }
  return floor;
}

// Fields not set here stay zero. The one gap serves all four distances, and fCarLen has to be set
// before the half length is taken from it.
_QmFisheyeCameraCalibration CalibrationSite::Request() const {
  _QmFisheyeCameraCalibration request{};
  request.fCarLen = static_cast<float>(vehicle.length);
  request.fCarWidth = static_cast<float>(vehicle.width);
  request.fFrontDistance = request.fRearDistance = static_cast<float>(gap);
  request.fLeftDistance = request.fRightDistance = static_cast<float>(gap);
  request.fCornerToCenterDistance = request.fCarLen / 2;
  request.fVisionField = static_cast<float>(vehicle.view_width);
  request.fCornerChessBoardWidth = request.fCornerChessBoardLength =
      static_cast<float>(target_cell);
  request.fCenterChessBoardWidth = static_cast<float>(board_square);
  request.centerBlackRows = board_squares_outward;
  request.centerBlackCols = board_squares_along;
  request.fFusionAngle = static_cast<float>(vehicle.seam_angle_deg);
  return request;
}

cv::Rect2d CalibrationSite::TargetCell(Corner corner) const {
  return Square(TargetCentre(*this, corner), target_cell);
}

std::array<cv::Point2d, 8> CalibrationSite::GroundPoints(Side side) const {
  const SideLayout& layout = kSides[side];
  const double half = target_cell / 2;
  std::array<cv::Point2d, 8> points;
  size_t next = 0;
  for (const Corner corner : {layout.left, layout.right}) {
    // Positive `out` is away from the vehicle, so the far pair comes first, and negative `right`
    // puts the left point first within each pair.
    for (const double out : {half, -half}) {
      for (const double right : {-half, half}) {
        points[next++] =
            TargetCentre(*this, corner) + layout.outward * out + layout.rightward() * right;
      }
    }
  }
  return points;
}

_QmCalibrationCorners CalibrationSite::ImagePoints(const Cameras& cameras) const {
  _QmCalibrationCorners corners{};
  for (size_t group = 0; group < kHostOrder.size(); ++group) {
    // Groups follow the host's order while cameras are indexed by side, so the group number must
    // not be used to pick the camera.
    const Side side = kHostOrder[group];
    _QM_FLOAT_POINT* out = corners.tPoint[group];
    for (const cv::Point2d& ground : GroundPoints(side)) {
      const cv::Point2f pixel = cameras[side].Project(ground);
      *out++ = {pixel.x, pixel.y};
    }
  }
  return corners;
}

}  // namespace sim::surround
