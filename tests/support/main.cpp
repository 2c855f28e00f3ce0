#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include "sim/device/scratch_device.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const sim::ScratchDevice device;
  // The thread sanitizer cannot see the locks of OpenCV's thread pool.
  cv::setNumThreads(0);
  return RUN_ALL_TESTS();
}
