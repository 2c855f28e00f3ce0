// The views are composed for every frame, so a steady composition allocates nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/core.hpp>
#include <vector>

#include "src/surround/bird_view.h"
#include "src/surround/fisheye_correction.h"
#include "tests/support/allocation_count.h"
#include "tests/surround/test_block.h"

namespace qm::surround {
namespace {

constexpr uint8_t kUnwritten = 1;

// An NV12 frame of 1280 x 720: 720 rows of luma, then 360 rows of interleaved chroma. The upper
// bound of the fill is exclusive, so every byte value can occur, kUnwritten too.
cv::Mat1b NoiseFrame(int seed) {
  cv::Mat1b frame(1080, 1280);
  cv::RNG(seed).fill(frame, cv::RNG::UNIFORM, 0, 256);
  return frame;
}

TEST(Composition, ASteadyBirdViewOfEachTypeAllocatesNothing) {
  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  const cv::Mat1b images[] = {NoiseFrame(1), NoiseFrame(2), NoiseFrame(3), NoiseFrame(4)};
  // Holds bare pointers, so the images must outlive it.
  const BandFrames frames = {images[0].data, images[1].data, images[2].data, images[3].data};
  for (int type = 0; type < kResolutionTypes; ++type) {
    qmSetBirdViewResolutionType(type);
    int width = 0, height = 0;
    ASSERT_GT(qmBirdViewInit(BlockOf(), &width, &height), 0) << type;
    std::vector<uint8_t> out(width * height * 3 / 2, kUnwritten);
    // This call is left out of the count, so that buffers made on first use do not fail a steady
    // composition.
    ComposeBirdView(type, out.data(), frames, 1280, 720);
    std::fill(out.begin(), out.end(), kUnwritten);  // so that the counted call shows its work
    // The vehicle takes 160 x 384 of 640 x 720, which with its chroma is 0.2 of width * height in
    // bytes; a quarter leaves room for noise that happens to equal the marker.
    EXPECT_EQ(
        test::AllocationsDuring([&] { ComposeBirdView(type, out.data(), frames, 1280, 720); }), 0u)
        << type;
    // All but the vehicle's rectangle is drawn.
    EXPECT_LT(cv::countNonZero(cv::Mat1b(out) == kUnwritten), width * height / 4) << type;
  }
  qmBirdViewUnInit();
}

TEST(Composition, ASteadyFisheyeCorrectionAllocatesNothing) {
  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  const CorrectionMaps maps = qmCorrectFishEyeMapInit_float_xy_cutMap(
      {{1280, 720}, 128, 128, 0.12f, 0.26f, 0.08f, 0.24f, 0.6f});
  ASSERT_TRUE(maps.complete());
  const cv::Mat1b frame = NoiseFrame(5);
  std::vector<uint8_t> out(maps.cut.area() * 3 / 2, kUnwritten);
  qmCorrectFishEyeMapProcessFloat(frame.data, maps, out.data());
  std::fill(out.begin(), out.end(), kUnwritten);
  EXPECT_EQ(test::AllocationsDuring(
                [&] { qmCorrectFishEyeMapProcessFloat(frame.data, maps, out.data()); }),
            0u);
  // Noise alone equals the marker in about one byte of 256, some 0.6% of the area over the 1.5
  // bytes per pixel, so the limit is 1% and not zero.
  EXPECT_LT(cv::countNonZero(cv::Mat1b(out) == kUnwritten), maps.cut.area() / 100);
}

}  // namespace
}  // namespace qm::surround
