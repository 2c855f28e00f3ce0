// How far the poses that a calibration wrote into its block lie from the true cameras.
#pragma once

#include <algorithm>
#include <cstring>
#include <opencv2/calib3d.hpp>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "sim/surround/cameras.h"
#include "src/camera/calibration_block.h"

namespace test {

/// The worst camera's position error, mm, and turn, degrees, of the block at `block_path`.
inline std::pair<double, double> BlockPoseError(const char* block_path,
                                                const sim::surround::Cameras& truth) {
  const std::vector<uint8_t> bytes = *zq::platform::ReadFile(block_path);
  qm::camera::t_bv_init_params block;
  std::memcpy(&block, bytes.data(), sizeof block);
  double mm = 0, deg = 0;
  for (const sim::surround::Side side : sim::surround::kHostOrder) {
    const qm::camera::_intrin_extrin_param& record = block.cameras[side];
    cv::Vec3d turn;
    cv::Rodrigues(cv::Matx33d(record.world_to_camera.rotation) * truth[side].rotation.t(), turn);
    mm = std::max(mm,
                  cv::norm(cv::Vec3d(record.camera_to_world.translation) - truth[side].position));
    deg = std::max(deg, cv::norm(turn) * 180 / CV_PI);
  }
  return {mm, deg};
}

}  // namespace test
