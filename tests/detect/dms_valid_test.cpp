/*
 * Checks the flags that tell whether a driver picture, its landmarks, its pose and its face box
 * can be used. Striped and flat pictures separate sharpness from brightness, and values on both
 * sides of a limit show where it lies. The flags are bits, so one picture can raise several.
 */
#include "src/detect/driver/dms_valid.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qm::detect {
namespace {

constexpr int kSide = 32;

/// `grey` all over, with stripes inside the middle half or outside it.
std::vector<uint8_t> Picture(uint8_t grey, bool striped_middle, bool striped_rim) {
  std::vector<uint8_t> pixels(kSide * kSide, grey);
  // The side is even, so stepping by two hits the same columns in each row and draws vertical
  // stripes.
  for (int i = 0; i < kSide * kSide; i += 2) {
    const bool middle = std::min(i % kSide, i / kSide) >= 8 && std::max(i % kSide, i / kSide) < 24;
    if (middle ? striped_middle : striped_rim) pixels[i] += 20;
  }
  return pixels;
}

TEST(DmsValid, JudgesOnlyTheMiddleOfThePictureAndOnlyEverySecondTime) {
  const struct {
    std::vector<uint8_t> picture;
    // Stripes in the rim leave the middle flat, so 0x2 is raised. The very dark picture gets 0x8
    // alone, because its stripes count as sharp.
    uint32_t flags;
  } cases[] = {{Picture(128, true, false), 0},
               {Picture(128, false, true), 0x2},
               {Picture(20, false, false), 0xA},
               {Picture(230, false, false), 0x6},
               {Picture(5, true, true), 0x8}};
  const std::vector<uint8_t> unseen(kSide * kSide, 255);
  QmDmsValid valid;
  valid.QmDmsValidInit();
  valid.QmValidSetDsmBlurCompValue(1);
  for (const auto& [picture, flags] : cases) {
    EXPECT_EQ(valid.QmBlurnessEst(picture.data(), kSide, kSide), flags);
    // This flat white picture is not judged: the second call repeats the previous answer.
    EXPECT_EQ(valid.QmBlurnessEst(unseen.data(), kSide, kSide), flags);
  }
  // Brightness is the mean of the whole picture: the rim is 3/4 of it and half of that is 20
  // brighter, so 100 + 7.5.
  EXPECT_FLOAT_EQ(valid.QmBrightnessEst(Picture(100, false, true).data(), kSide, kSide), 107.5f);
}

TEST(DmsValid, FlagsUnsureAndStrayLandmarks) {
  const struct {
    float outline, eyes, mouth;
    int32_t x;
    // A weak mouth alone raises nothing; with weak eyes it adds 0x40 to their 0x20.
    uint32_t flags;
  } cases[] = {{0.9f, 0.9f, 0.1f, 256, 0},     {0.9f, 0.4f, 0.9f, 0, 0x20},
               {0.9f, 0.4f, 0.4f, 0, 0x60},    {0.1f, 0.1f, 0.1f, 0, 0x2060},
               {0.9f, 0.9f, 0.9f, 257, 0x100}, {0.9f, 0.9f, 0.9f, -1, 0x100}};
  for (const auto& c : cases) {
    FaceLandmarks face;
    for (int i = 0; i < 68; ++i) face.scores[i] = i < 36 ? c.outline : i < 48 ? c.eyes : c.mouth;
    // One stray point among 68 is enough. The range includes both 0 and 256.
    face.points[67].x = c.x;
    EXPECT_EQ(QmDmsValid().QmValidFaceLandMark(face), c.flags);
  }
}

TEST(DmsValid, FlagsPosesAndBoxesAndRemembersTheLastComplaint) {
  QmDmsValid valid;
  EXPECT_EQ(valid.QmValidFaceDetection(100, 512, {0, 312, 100, 100}), 0u);
  EXPECT_EQ(valid.QmValidFaceDetection(100, 512, {0, 313, 99, 100}), 0x1200u);
  EXPECT_EQ(valid.QmValidFaceDetection(0, 512, {0, 0, 100, 100}), 0x200u);
  EXPECT_EQ(valid.QmValidFacePos(-20.5f, 0), 0x80u);
  EXPECT_EQ(valid.QmValidFacePos(20, 40), 0u);
  // The accepted pose before this returned 0 but did not erase the earlier complaint.
  EXPECT_EQ(valid.valid_flag(), 0x80u);
}

}  // namespace
}  // namespace qm::detect
