/*
 * Tests how a covered camera is told from an open one: first the median filter on its own, then
 * the check that counts edge pixels in a small copy of the picture. Painted frames have a known
 * number of edges, and few edges with nothing detected mean a cover. Looks are paced by frame
 * timestamps, so the tests advance time themselves, and the order of their frames is part of what
 * they check.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <random>

#include "src/common/event_params.h"
#include "src/detect/image_filters.h"
#include "tests/detect/detector_rig.h"
#include "tests/detect/hand_layers.h"

namespace qm::detect {
namespace {

TEST(MedianFilter, StartsEachRowOnTheMedianAndThenFollowsTheTwelfthSmallest) {
  constexpr int kSide = 16;
  std::vector<uint8_t> image(kSide * kSide);  // Every grey value once, so ranks are unambiguous.
  std::iota(image.begin(), image.end(), 0);
  std::shuffle(image.begin(), image.end(), std::mt19937(1));
  // The fill of 77 proves that the filter itself writes the zeros of the border.
  std::vector<uint8_t> filtered(image.size(), 77);
  GetMedianFilter(image.data(), kSide, kSide, filtered.data());

  for (int i = 0; i < kSide * kSide; ++i) {
    const int x = i % kSide;
    int not_above = 0;
    // The 5 x 5 window starts at the output pixel and reaches right and down, so with a side of 16
    // the last full window starts at 11.
    if (x > kSide - 5 || i / kSide > kSide - 5) {
      EXPECT_EQ(filtered[i], 0) << i;
      continue;
    }
    for (int k = 0; k < 25; ++k) not_above += image[i + k / 5 * kSide + k % 5] <= filtered[i];
    // With distinct values, the count of window pixels not above the output is its rank: 13 of 25
    // is the median, 12 the value just below it.
    EXPECT_EQ(not_above, x == 0 ? 13 : 12) << i;
  }
}

void SetCoverSensitivity(float sensitivity) {
  _QmEventWarnParamConfig params{};
  params.fAbnormalWarnScoreThreshold[CAMERA_SHIELD_TYPE] = sensitivity;
  // Replaces the whole stored configuration, not just this threshold.
  UpdateEventWarnParam([&params](auto& store) { store = params; });
}

/// A bright lower half across the left `width` pixels: one edge, two rows deep in the small copy.
void PaintHorizon(HostFrame& frame, int width) {
  const int middle = static_cast<int>(frame->height / 2);
  Paint(frame, [&](int x, int y) { return y >= middle && x < width ? 200 : 60; });
}

// Whatever the frame rate, the camera is looked at once every 560 ms of the channel's time.
TEST(CameraCoverCheck, ForwardLooksEveryHalfSecondOfEmptyFramesAndNeedsThreeHundredEdges) {
  HandNetwork model("forward", BoxLayers::Forward().layers);
  DetectorRig rig;
  rig.detector.QmSetModelPathName(model.path());
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_ADAS), 0);
  HostFrame frame(1024, 512);
  const auto covered_at = [&](uint64_t time_ms) {
    ++frame->count;
    frame->timestamp = time_ms;
    rig.Process(frame.get());
    return rig.data->nCameraShield == 1;
  };

  SetCoverSensitivity(0.95f);
  PaintHorizon(frame, 1024);  // 2 x 108 edge pixels.
  EXPECT_FALSE(covered_at(4000)) << "the first look comes after one interval";
  // 4000 + 560 = 4560 is the first look, and 216 edge pixels are fewer than 300. The next look is
  // due at 5120.
  EXPECT_TRUE(covered_at(4560));
  // A band has two edges, giving 432 edge pixels, which is enough for an open camera.
  Paint(frame, [](int, int y) { return y >= 160 && y < 320 ? 200 : 60; });  // Twice as many.
  for (uint64_t time_ms = 4600; time_ms < 5120; time_ms += 40) {
    EXPECT_TRUE(covered_at(time_ms)) << "the finding holds until the next look " << time_ms;
  }
  EXPECT_FALSE(covered_at(5120));

  // Width 0 paints a flat picture with no edge at all. It goes unnoticed at 5600, as only 480 ms
  // have passed since the look at 5120.
  PaintHorizon(frame, 0);
  EXPECT_FALSE(covered_at(5600)) << "one frame after another, not an interval after the look";
  EXPECT_TRUE(covered_at(8000)) << "a frame a few seconds after the last";
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_ADAS), 0);
  EXPECT_FALSE(covered_at(40));
  EXPECT_TRUE(covered_at(600)) << "after a restart the channel's time begins again";
  model.layers = BoxLayers::Forward().Put({20, 20, 1}).layers;
  EXPECT_FALSE(covered_at(2000)) << "a camera that sees a car is not covered";
}

TEST(CameraCoverCheck, TheDriverCamerasLimitFollowsTheSensitivity) {
  DetectorRig rig;
  ASSERT_EQ(rig.Init(DATA_CHANNEL_TYPE_DSM), 0);
  HostFrame frame(768, 512);
  PaintHorizon(frame, 768);  // 2 x 76 edge pixels.
  ASSERT_EQ(rig.detector.CheckCameraShield(frame.get(), rig.data.get()), -1) << "not yet looked";
  // The picture stays the same, so the changed answer comes from the limit alone. Sensitivity 0
  // answers like 0.9, not like 0.8.
  for (const auto& [sensitivity, result] : {std::pair(0.8f, 0), {0.9f, -1}, {0.0f, -1}}) {
    SetCoverSensitivity(sensitivity);
    // Moves the time on by one full interval; otherwise the check would not look again.
    rig.data->tOutInfo.llTimeStamp += CameraCover::kLookEveryMs;
    EXPECT_EQ(rig.detector.CheckCameraShield(frame.get(), rig.data.get()), result) << sensitivity;
  }
}

}  // namespace
}  // namespace qm::detect
