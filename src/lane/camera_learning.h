// What the aids of "adas/camera_learning.h" have gathered.
#pragma once

#include <array>
#include <cstdint>

namespace qm::lane {

struct VanishingSum {
  double x = 0;
  double y = 0;
  int count = 0;
};

struct CameraLearning {
  static constexpr int kRoundSamples = 1000;
  using Samples = std::array<int32_t, kRoundSamples>;

  VanishingSum vanishing;
  double heading_sum = 0;
  int heading_count = 0;

  Samples g_nHeightBuffer{};  ///< Lane widths (mm), or their classes for the position check.
  Samples g_nLeftAndRightBuffer{};
  int g_nCameraStatusNumbers = 0;
};

}  // namespace qm::lane
