#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include "sim/device/scratch_device.h"

/// Read by the thread sanitizer. OpenCV's image decoder starts GDAL, which takes two of its own
/// locks in both orders.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "deadlock:libgdal.so\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const sim::ScratchDevice device;
  // The thread sanitizer cannot see the locks of OpenCV's thread pool.
  cv::setNumThreads(0);
  return RUN_ALL_TESTS();
}
