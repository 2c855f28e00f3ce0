// The floor on which a vehicle is calibrated: a target at each corner, a chessboard at each side.
#pragma once

#include <array>
#include <bitset>
#include <opencv2/core.hpp>

#include "adas/layer_calibration.h"
#include "sim/surround/floor.h"

namespace sim::surround {

enum Corner : int { kFrontLeft, kFrontRight, kRearLeft, kRearRight };

struct CalibrationSite {
  Vehicle vehicle;
  double gap = 800;            ///< from the vehicle to the targets' centre cells
  double target_cell = 800;    ///< the side of a target's centre cell
  double target_border = 450;  ///< the width of its outer cells
  double board_square = 400;
  int board_squares_along = 5;  ///< the vehicle
  int board_squares_outward = 4;
  std::bitset<4> targets = 0b1111;  ///< by `Corner`: which are laid out
  std::bitset<4> boards = 0b1111;   ///< by `Side`

  /// Each camera sees its own board and the two targets beside it.
  [[nodiscard]] Floor MakeFloor() const;

  /// What a host tells the library about this site.
  [[nodiscard]] _QmFisheyeCameraCalibration Request() const;

  /// The centre cell of a target.
  [[nodiscard]] cv::Rect2d TargetCell(Corner corner) const;

  /// The corners of the two centre cells that a camera sees, in the order that the calibration
  /// takes them: the left cell, then the right one, each far left, far right, near left, near
  /// right.
  [[nodiscard]] std::array<cv::Point2d, 8> GroundPoints(Side side) const;

  /// The exact pixels of those points, for the cameras in `kHostOrder`.
  [[nodiscard]] _QmCalibrationCorners ImagePoints(const Cameras& cameras) const;
};

}  // namespace sim::surround
