// One automatic surround calibration of a rendered floor, as the sweep and the families tables run
// it, and what came of it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "adas/layer.h"
#include "platform/files.h"
#include "sim/surround/calibration_site.h"
#include "tests/calibration/block_poses.h"

namespace test {

inline constexpr char kSurroundBlockPath[] = "/appset/block.bin";
inline constexpr char kCameraTextPath[] = "/appset/cameras.txt";

struct CalibrationOutcome {
  int result = 0;
  bool found_all = false;           ///< the search found every corner, so the targets were judged
  std::bitset<4> named;             ///< targets, by `Corner`, reported as not found
  bool board_named = false;         ///< a camera's chessboard reported as not found
  _QmCalibrationCorners corners{};  ///< as the search found them
  /// The worst camera's position error, mm, and turn, degrees: of the block written, or where the
  /// calibration was refused with every corner found, of what the operator's mode makes of them.
  std::optional<std::pair<double, double>> pose_error;
};

/// Photographs `floor` with the `truth` cameras (with a dim floor's grain where `grain`) and
/// calibrates it automatically against the `design` mounting. A refusal must leave the block as
/// it was.
inline CalibrationOutcome RunAutomaticCalibration(const sim::surround::CalibrationSite& site,
                                                  const sim::surround::Floor& floor,
                                                  const sim::surround::Cameras& design,
                                                  const sim::surround::Cameras& truth, bool grain) {
  using namespace sim::surround;
  // Where each target stands in the search results: camera (host order) and target.
  constexpr std::pair<int, int> kSeenAs[4][2] = {
      {{0, 0}, {3, 1}}, {{0, 1}, {1, 0}}, {{2, 1}, {3, 0}}, {{1, 1}, {2, 0}}};
  constexpr int kManual = 0, kAutomatic = 1;

  WriteCameraTextFile(kCameraTextPath, design);
  WriteCalibrationBlock(kSurroundBlockPath, site.vehicle, design);
  const std::vector<uint8_t> old_block = *zq::platform::ReadFile(kSurroundBlockPath);
  const HostFrames frames(floor, truth);
  if (grain) {
    for (const Side side : kHostOrder) {
      cv::Mat image = frames.image(side);
      AddNoise(image, 3, side + 1);
    }
  }
  _QmFisheyeCameraCalibration request = site.Request();
  _QmCalibrationSearchRects rects{};
  _QmCalibrationErrorInfo errors{};
  float deviation = 0;
  CalibrationOutcome outcome;
  outcome.result =
      ZqImageFusionCalibrationFunc(kSurroundBlockPath, frames.get(), &request, &outcome.corners,
                                   kAutomatic, &deviation, &rects, &errors, nullptr);
  for (int camera = 0; camera < 4; ++camera) {
    if (errors.nSearchResult[camera][2] != 0) outcome.board_named = true;
  }
  for (int corner = 0; corner < 4; ++corner) {
    for (const auto& [camera, target] : kSeenAs[corner]) {
      if (errors.nSearchResult[camera][target] != 0) outcome.named[corner] = true;
    }
  }
  outcome.found_all = std::all_of(
      std::begin(outcome.corners.tPoint), std::end(outcome.corners.tPoint), [](const auto& group) {
        return std::all_of(std::begin(group), std::end(group),
                           [](_QM_FLOAT_POINT point) { return point.x != 0 || point.y != 0; });
      });
  if (outcome.result == 0) {
    outcome.pose_error = BlockPoseError(kSurroundBlockPath, truth);
    return outcome;
  }
  EXPECT_EQ(*zq::platform::ReadFile(kSurroundBlockPath), old_block);
  // The operator's mode takes the found corners as they are.
  _QmCalibrationCorners corners = outcome.corners;
  if (outcome.found_all &&
      ZqImageFusionCalibrationFunc(kSurroundBlockPath, frames.get(), &request, &corners, kManual,
                                   &deviation, &rects, &errors, nullptr) == 0) {
    outcome.pose_error = BlockPoseError(kSurroundBlockPath, truth);
  }
  return outcome;
}

}  // namespace test
