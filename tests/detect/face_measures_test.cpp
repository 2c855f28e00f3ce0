// From a face's box to its landmarks, pictures and openings, each step on numbers worked by hand.

#include <gmock/gmock.h>

#include <cmath>
#include <opencv2/imgproc.hpp>

#include "src/detect/driver/face_box.h"
#include "src/detect/driver/face_feature.h"
#include "src/detect/driver/face_images.h"
#include "src/detect/driver/facial_expression.h"
#include "tests/detect/detector_rig.h"

namespace qm::detect {
namespace {

using testing::FieldsAre;
using testing::FloatNear;
using testing::Optional;

// Runs FindFaceRect on boxes in window pixels; mode goes in as the first setting and the other two
// stay 0. An empty list leaves the detection count as it was constructed.
std::optional<_QM_RECT> CropFor(std::initializer_list<Edges> boxes, int mode) {
  PostDetectionSegmentResults faces;
  for (const Edges& box : boxes) {  // Window pixels are four of the detector's.
    const auto quarter = [](double px) { return static_cast<float>(px / 4); };
    faces.detections[faces.nDetectNum++] = {
        1, quarter(box.top), quarter(box.left), quarter(box.right), quarter(box.bottom), 0.9f};
  }
  return FindFaceRect(faces, {mode, 0, 0});
}

TEST(FaceBox, SquaresTheWidestFaceOnWholeBlocks) {
  const Edges small{20, 20, 100, 120};
  const Edges driver{300, 100, 460, 300};  // Side 200, centre (380, 210) after the shift down.
  // The side of 200 is no multiple of 16: here it becomes 192, and in the next case 208, both
  // around (380, 210). The small face comes first here and last there, so list order must not
  // decide.
  EXPECT_THAT(CropFor({small, driver}, 1), Optional(FieldsAre(284, 114, 192, 192)));
  EXPECT_THAT(CropFor({driver, small}, 0), Optional(FieldsAre(276, 106, 208, 208)));
  // Cut at the right edge to 578 ... 768, whose centre 673 gives an odd start.
  EXPECT_THAT(CropFor({{596, 100, 760, 300}}, 1), Optional(FieldsAre(586, 114, 176, 192)));
  EXPECT_FALSE(CropFor({}, 0));
}

TEST(FaceBox, KnowsTheBorderAndABetterRegion) {
  EXPECT_FALSE(IsAtBorder({300, 200, 100, 100}));
  // Each rectangle crosses one side only, so no check can hide behind another: 693 + 100 ends 25
  // past a width of 768, and -30 starts 30 above the top.
  for (const _QM_RECT face : {_QM_RECT{693, 200, 100, 100},
                              {-25, 200, 100, 100},
                              {300, -30, 100, 100},
                              {300, 442, 100, 100}}) {
    EXPECT_TRUE(IsAtBorder(face)) << face.x << ", " << face.y;
  }
  // The region keeps its size of 1080 by 720 and only slides sideways. Its start is held between 0
  // and 200, where its right edge reaches 1280.
  EXPECT_THAT(GetDsmRegion({277, 50, 100, 100}), FieldsAre(100, 0, 1080, 720));
  EXPECT_EQ(GetDsmRegion({0, 50, 100, 100}).x, 0);
  EXPECT_EQ(GetDsmRegion({600, 50, 100, 100}).x, 200);
}

TEST(Heatmaps, AreRefinedBetweenCellsWhereThatIsPossible) {
  std::vector<float> values(68 * 16 * 16);
  const auto at = [&](int point, int x, int y) -> float& {
    return values[(point * 16 + y) * 16 + x];
  };
  for (int i = 0; i < 256; ++i) {
    // A Gaussian's logarithm is a parabola, so the peak at (5.3, 8.8) can be recovered from the
    // cells around the highest one.
    const double dx = i % 16 - 5.3;
    const double dy = i / 16 - 8.8;
    at(0, i % 16, i / 16) = static_cast<float>(std::exp(-(dx * dx + dy * dy) / (2 * 1.5 * 1.5)));
  }
  at(1, 15, 3) = 0.8f;  // In the last column.
  at(1, 15, 4) = 0.7f;
  at(2, 6, 7) = 0.05f;  // Weak, and with neighbours that have no logarithm.
  at(2, 7, 7) = -0.2f;

  FaceLandmarks face;
  EXPECT_FALSE(ReadFaceHeatmaps({values.data(), 16, 16, 67}, face));
  ASSERT_TRUE(ReadFaceHeatmaps({values.data(), 16, 16, 68}, face));
  // A cell is 4 pixels wide and counted from its middle: (5.3 + 0.5) * 4 = 23.2 and (8.8 + 0.5) *
  // 4 = 37.2.
  EXPECT_THAT(face.points[0], FieldsAre(23, 37));
  // With no neighbour to the right the point stays at its cell's middle in both directions: 15.5 *
  // 4 = 62 and 3.5 * 4 = 14.
  EXPECT_THAT(face.points[1], FieldsAre(62, 14));
  EXPECT_THAT(face.points[2], FieldsAre(26, 30));
  // An empty map still yields a point, the middle of cell (0, 0), so callers have to look at the
  // score.
  EXPECT_THAT(face.points[3], FieldsAre(2, 2));
  EXPECT_EQ(face.scores[1], 0.8f);
  EXPECT_EQ(face.scores[2], 0.0f);
}

TEST(EyeCoordinates, AreOffsetsFromTheStripsMiddle) {
  std::vector<float> values(30, 0.25f);
  values[0] = -0.5f;
  EyeLandmarks eyes;
  EXPECT_EQ(GetEyeLandMarks({values.data(), 1, 1, 30}, eyes), 24);
  // On a strip of 128 by 64, x is 64 - 0.5 * 128 = 0 and y is 32 + 0.25 * 64 = 48. Twelve points
  // use 24 of the 30 values.
  EXPECT_THAT(eyes.points[0], FieldsAre(0, 48));
  EXPECT_THAT(eyes.points[11], FieldsAre(96, 48));
}

/// Two eyes, 40 pixels wide, with these gaps between their lids.
EyeLandmarks Eyes(int left_gap, int right_gap) {
  EyeLandmarks eyes;
  for (const auto& [first, x, gap] : {std::array{0, 10, left_gap}, {6, 70, right_gap}}) {
    // The order runs around the eye: corner, two upper points, other corner, two lower points
    // going back. Points 1 and 5, and 2 and 4, thus face each other across the gap.
    const _QM_POINT eye[] = {{x, 30},      {x + 12, 20},       {x + 28, 20},
                             {x + 40, 30}, {x + 28, 20 + gap}, {x + 12, 20 + gap}};
    std::copy_n(eye, 6, &eyes.points[first]);
  }
  return eyes;
}

TEST(EyeOpening, TakesTheEyeThatThePoseShows) {
  const auto first_reading = [](HeadAngles angles, int left_gap = 8, int right_gap = 16) {
    // A new meter for each reading keeps earlier openings out of the smoothing.
    const std::optional<float> half = EyeMeter().Update(Eyes(left_gap, right_gap), angles, true);
    return half ? 2 * *half : -1;  // The smoother starts from 0.
  };
  EXPECT_NEAR(first_reading({0, 0}), 0.2, 1e-4);
  // The other eye is read now, 16 / 40 = 0.4. Turning sideways narrows the eye and inflates the
  // ratio, hence the factor cos 25° = 0.9063.
  EXPECT_NEAR(first_reading({-25, 0}), 0.4 * 0.9063, 1e-4);
  EXPECT_NEAR(first_reading({25, 0}, 16, 8), 0.4 * 0.9063, 1e-4);
  // This tilt shortens the gap instead of the width, so the ratio is divided by the cosine.
  EXPECT_NEAR(first_reading({0, 25}), 0.2 / 0.9063, 1e-4);
  for (const HeadAngles hidden : {HeadAngles{-26, 0}, {31, 0}, {0, -16}, {0, 26}}) {
    EXPECT_EQ(first_reading(hidden), -1);
  }
}

TEST(EyeOpening, SurvivesAnEyeWithoutWidth) {
  EyeMeter meter;
  EXPECT_THAT(meter.Update(Eyes(16, 16), {}, true), Optional(FloatNear(0.2f, 1e-5f)));
  for (const int corner : {0, 6}) {
    EyeLandmarks collapsed = Eyes(16, 16);
    // Both corners coincide, so the width that the gap is divided by is 0. Such a frame must also
    // leave the smoother untouched, or the later values would differ.
    collapsed.points[corner + 3] = collapsed.points[corner];
    EXPECT_FALSE(meter.Update(collapsed, {}, true));
  }
  EXPECT_FALSE(meter.Update(Eyes(32, 32), {}, false));  // Smoothed to 0.5, but no maximum.
  // (0.5 + 0) / 2 = 0.25, which shows that the refused reading before still entered the smoother.
  EXPECT_THAT(meter.Update(Eyes(0, 0), {}, true), Optional(FloatNear(0.25f, 1e-5f)));
  EXPECT_FLOAT_EQ(meter.max_opening(), 0.25f);
}

TEST(MouthOpening, NeedsConfidentLipsAndAWidth) {
  FaceLandmarks face;
  face.scores.fill(0.9f);
  face.points[65].y = 20;
  face.points[66].y = 50;
  face.points[67].y = 20;
  EXPECT_FALSE(MeasureMouth(face, {}));
  face.points[54].x = 60;
  // The gaps are 20, 50 and 20, on average 30. Over the width of 60 that is 0.5, and cos 60°
  // halves it.
  EXPECT_THAT(MeasureMouth(face, {60, 0}), Optional(FloatNear(0.25f, 1e-5f)));
  // The width is valid by now, so only the five lost scores can cause the refusal.
  std::fill_n(&face.scores[55], 5, 0.0f);
  EXPECT_FALSE(MeasureMouth(face, {}));
}

/// A face rolled by 20 degrees, whose picture is black but for a spot on the left eye and the nose.
class FaceImages : public testing::Test {
 protected:
  FaceImages() {
    const auto place = [](double x, double y) {  // From the 112-pixel standard face.
      // Scales by 2 and rolls by 20 degrees, since 1.879 = 2 cos 20° and 0.684 = 2 sin 20°; (56,
      // 70) lands on the picture's centre.
      const cv::Point at = cv::Point2d(128 + 1.879 * (x - 56) - 0.684 * (y - 70),
                                       128 + 0.684 * (x - 56) + 1.879 * (y - 70));
      return _QM_POINT{at.x, at.y};
    };
    std::fill_n(&face_.points[36], 6, place(38.3, 51.7));
    std::fill_n(&face_.points[42], 6, place(73.5, 51.5));
    face_.points[30] = place(56.0, 71.7);
    face_.points[48] = place(41.5, 92.4);
    face_.points[54] = place(70.7, 92.2);
    cv::Mat luma = LumaOf(*source_.get());
    cv::circle(luma, {face_.points[36].x, face_.points[36].y}, 5, 255, cv::FILLED);
    // At 100 the nose stays below the threshold in Spot, so it cannot pull the eye's centroid
    // away.
    cv::circle(luma, {face_.points[30].x, face_.points[30].y}, 5, 100, cv::FILLED);
  }

  static cv::Point2d Spot(HostFrame& frame) {
    // Without a bright pixel this divides 0 by 0, and the resulting NaN fails the distance checks.
    const cv::Moments moments = cv::moments(LumaOf(*frame.get()) > 127);
    return {moments.m10 / moments.m00, moments.m01 / moments.m00};
  }

  FaceLandmarks face_;
  HostFrame source_{256, 256};
};

TEST_F(FaceImages, TheEyeStripIsLevelAndUpright) {
  HostFrame strip(128, 64);
  ASSERT_EQ(AlignEyeLandMarksImage(face_, source_.get(), strip.get()), 0);
  EXPECT_LT(cv::norm(Spot(strip) - cv::Point2d(31, 31.5)), 1);
  EXPECT_EQ(strip.luma()[63 * 128 + 63], 100) << "the nose begins at the bottom";
}

TEST_F(FaceImages, TheAlignedFaceHasItsFeaturesAtTheStandardPlaces) {
  HostFrame aligned(128, 128);
  ASSERT_EQ(AlignLandMarksImage(face_, source_.get(), aligned.get()), 0);
  EXPECT_LT(cv::norm(Spot(aligned) - cv::Point2d(38.3, 51.7) * (128 / 112.0)), 1);
  // The nose at (56, 71.7) scales by 128 / 112 to (64, 81.9).
  EXPECT_EQ(aligned.luma()[82 * 128 + 64], 100);
}

TEST_F(FaceImages, TheMaskImageIsARectangleInsideTheSource) {
  HostFrame mask(64, 64);
  const _QM_POINT eye = face_.points[36];
  ASSERT_EQ(GetMaskImage(source_.get(), mask.get(), {eye.x - 8, eye.y - 16, 32, 32}), 0);
  // The rectangle is enlarged twice. Measured between pixel centres, the eye at (8, 16) goes to
  // (8.5 * 2 - 0.5, 16.5 * 2 - 0.5).
  EXPECT_LT(cv::norm(Spot(mask) - cv::Point2d(16.5, 32.5)), 1);
  // 240 + 32 = 272 exceeds the source's width of 256; the rectangle is refused, not cut.
  EXPECT_EQ(GetMaskImage(source_.get(), mask.get(), {240, 0, 32, 32}), -1);
}

TEST(FaceFeature, MatchesByCosine) {
  std::vector<float> values(512);
  values[0] = 3;
  values[511] = 4;
  FaceFeatures features;
  ASSERT_TRUE(features.GetFaceVerificationFeature({values.data(), 1, 1, 512}));
  EXPECT_EQ(features.MatchFaceFeature(), 0.0f);
  values[0] = 0;
  features.SaveRegisterFaceFeature(values.data());
  // (3, 4) against (0, 4) gives 16 / (5 * 4) = 0.8. The first feature must have kept its own
  // values, or the changed vector would match itself with 1.
  EXPECT_FLOAT_EQ(features.MatchFaceFeature(), 0.8f);
  EXPECT_FALSE(features.GetFaceVerificationFeature({values.data(), 1, 1, 511}));
  // A layer of the wrong size also discards the feature held before, so an old face cannot go on
  // matching.
  EXPECT_EQ(features.MatchFaceFeature(), 0.0f);
}

}  // namespace
}  // namespace qm::detect
