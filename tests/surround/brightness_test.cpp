/*
 * Checks how the brightness and colour of four cameras are evened out, using synthetic frames. A
 * shared helper puts the calibration in the global rig, runs the init, pre, main and post calls in
 * that order and hands back twelve integers, four for each channel. The tests compare these with
 * constants or with a separate least squares solution. The rig outlives a test, so the helper sets
 * it again on each call.
 */
#include <gmock/gmock.h>

#include "adas/surround_brightness.h"
#include "sim/surround/floor.h"
#include "src/camera/rig.h"
#include "tests/surround/test_block.h"

namespace sim::surround {
namespace {

using testing::Each;
using Corrections = std::array<int, 12>;

Corrections Balance(const HostFrames& frames, Corrections corrections = {}, float ratio = 0.4f) {
  qm::camera::Rig().g_carLine_intrin_extrin_params = BlockOf().cameras;
  QmCalYUVInitrGpuInitTable(10000, 2500, 6000, 0.4f);
  const auto of = [&](Side side) { return frames.image(side).ptr<char>(); };
  // Cameras go in as left, rear, right, front but come out, within each channel, as front, rear,
  // left, right. `ratio` reaches this call alone; the table keeps 0.4.
  QmCalBirghtGpu_pre(10000, 2500, 6000, ratio, of(kLeft), of(kRear), of(kRight), of(kFront));
  QmCalBirghtGpu(nullptr, of(kLeft), of(kRear), of(kRight), of(kFront));
  EXPECT_EQ(QmCalBirghtGpu_post(corrections.data()), 0);
  return corrections;
}

// Least squares over the four corners' disagreements and the four gains' distances from 1.
cv::Vec4d ExpectedCorrections(const cv::Vec4d& level_by_side) {
  // Both start at zero. Rows 0 to 3 ask neighbouring cameras to match once their gains are
  // applied, and rows 4 to 7 ask for a gain of 1. A gain of 1.25 becomes (1.25 - 1) * 128 = 32.
  cv::Matx<double, 8, 4> terms;
  cv::Vec<double, 8> wanted;
  for (int side = 0; side < 4; ++side) {
    terms(side, side) = level_by_side[side] / 10;
    terms(side, (side + 1) % 4) = -level_by_side[(side + 1) % 4] / 10;
    terms(4 + side, side) = wanted[4 + side] = 10;
  }
  const cv::Vec4d gains = terms.solve(wanted, cv::DECOMP_QR);
  return (cv::Vec4d(gains[kFront], gains[kRear], gains[kLeft], gains[kRight]) - cv::Vec4d::all(1)) *
         128;
}

TEST(BrightnessBalance, CamerasThatAgreeNeedNoCorrection) {
  // Each corner has a colour of its own, so mismatched patches would disagree.
  const Floor floor = {kLight,
                       {{{-4000, 3000, 3000, 3000}, {60, 100, 150}},
                        {{1000, 3000, 3000, 3000}, {110, 160, 90}},
                        {{-4000, -6000, 3000, 3000}, {160, 70, 70}},
                        {{1000, -6000, 3000, 3000}, {200, 180, 190}}}};
  // Starts from 40 so that an array left unwritten would fail.
  Corrections old;
  old.fill(40);
  EXPECT_THAT(Balance(HostFrames(floor, MountCameras(kVehicle)), old), Each(0));
}

TEST(BrightnessBalance, MatchesAnIndependentSolve) {
  const HostFrames frames({{{100, 128, 128}, {150, 110, 128}, {150, 128, 128}, {150, 128, 145}}});
  const Corrections corrections = Balance(frames);
  const cv::Vec4d levels[] = {{100, 150, 150, 150}, {128, 110, 128, 128}, {128, 128, 128, 145}};
  for (int i = 0; i < 12; ++i) {
    // Adding a half and truncating rounds a negative value up.
    const double expected = ExpectedCorrections(levels[i / 4])[i % 4];
    // For example, -3.2 is stored as -2, which is 0.2 from -3.2 + 1.
    EXPECT_NEAR(corrections[i], expected < 0 ? expected + 1 : expected, 0.51) << i;
  }
  EXPECT_GT(corrections[2], 10) << "the dark left camera";
}

TEST(BrightnessBalance, IsLimitedAndIgnoresEmptyPatches) {
  const HostFrames frames({{{30}, {250}, {30}, {30}}});
  Corrections old{};
  old[0] = 50;
  EXPECT_EQ(Balance(frames, old)[0], -50);
  // With a ratio of 0 the old values must come back unchanged.
  old.fill(9);
  EXPECT_THAT(Balance(frames, old, 0), Each(9));
}

TEST(ColourConversion, TruncatesAndSaturates) {
  cv::Vec3f out;
  yuvToBgrGpu(100.9f, 250, 28, &out[0], &out[1], &out[2]);
  EXPECT_EQ(out, cv::Vec3f(255, 110, 0));
  bgrToYuvrGpu(10, 20, 250, &out[0], &out[1], &out[2]);
  EXPECT_EQ(out, cv::Vec3f(87, 89, 255));
}

}  // namespace
}  // namespace sim::surround
