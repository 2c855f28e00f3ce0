/*
 * Checks the fisheye correction from the choice of its window to the finished picture, and a
 * maximum filter. Maps are built once from a window description and then used both to remap NV12
 * frames and to carry single points. Points are held against a closed-form lens formula, which
 * allows small deviations, while remapped pixels must equal OpenCV's exactly.
 */
#include <gmock/gmock.h>

#include <opencv2/imgproc.hpp>

#include "src/surround/fisheye_inspection.h"
#include "src/surround/nv12_remap.h"
#include "tests/surround/fisheye_formula.h"

namespace qm::surround {
namespace {

// The width without 128 columns on either side is 1024, and 1024 * 0.6 gives a picture of 614.
// There the fractions cut out roughly columns 73 to 565 and rows 159 to 467, the first case below.
const FisheyeWindow kWindow = {{1280, 720}, 128, 128, 0.12f, 0.26f, 0.08f, 0.24f, 0.6f};

TEST(FisheyeCorrection, AlignsItsWindow) {
  // Edges are inclusive: 72 to 551 is 480 = 15 * 32 columns. A result of 0 can still leave the
  // rectangle changed, as in the last case, where bottom 599 lies above top 600.
  const struct {
    DETECT_POSITION given;
    int result;
    std::array<int, 4> aligned;
  } cases[] = {{{73, 565, 159, 467}, 1, {72, 551, 158, 445}},
               {{10, 100, -5, 700}, 1, {0, 95, 0, 607}},
               {{500, 590, 3, 40}, 1, {518, 613, 2, 33}},
               {{100, 130, 0, 99}, 0, {100, 130, 0, 99}},
               {{100, 200, 600, 700}, 0, {100, 195, 600, 599}}};
  for (auto [rect, result, aligned] : cases) {
    EXPECT_EQ(qmCheckByteAlignedArea32x32(&rect, 614, 614), result);
    EXPECT_THAT(aligned, testing::ElementsAre(rect.left, rect.right, rect.top, rect.bottom));
  }

  FisheyeWindow sliver = kWindow;
  sliver.cut_top = 0.75f;
  const CorrectionMaps none = qmCorrectFishEyeMapInit_float_xy_cutMap(sliver);
  EXPECT_FALSE(none.complete());
  // The null pointers require both calls to notice the incomplete maps before they touch any pixel
  // or point.
  qmCorrectFishEyeMapProcessFloat(nullptr, none, nullptr);
  EXPECT_EQ(QmDrawCarLineCorrect(1, nullptr, nullptr, nullptr, nullptr, none)[0], 0);
}

TEST(FisheyeCorrection, CarriesPointsAsTheLensFormulaDoes) {
  const CorrectionMaps maps = qmCorrectFishEyeMapInit_float_xy_cutMap(kWindow);
  ASSERT_EQ(maps.cut, cv::Size(480, 288));
  const cv::Mat_<cv::Point2f> sources = maps.maps[kFloatSources];
  EXPECT_LT(cv::norm(sources(0, 0) - cv::Point2f(59.5f, 194.3f)), 0.1) << "72 / 0.6f is below 120";

  int inside = 0, near = 0;
  for (int pixel = 0; pixel < 1280 * 720; pixel += 53) {
    const cv::Point at(pixel % 1280, pixel / 1280);
    const cv::Point2d expected = CorrectedPixel(cv::Point2d(at) + cv::Point2d(0.5, 0.5));
    // Points count columns from the crop, which starts at 128. Row 720 is the first below the
    // frame, so `beyond` must be dropped.
    const _QM_FLOAT_POINT point = {at.x - 128.0f, static_cast<float>(at.y)}, beyond = {5, 720};
    _QM_FLOAT_POINT out, unused;
    const auto counts = QmDrawCarLineCorrect(1, &beyond, &point, &unused, &out, maps);
    ASSERT_EQ(counts[0], 0);
    if (cv::Rect2d(1, 1, 478, 286).contains(expected)) {
      ++inside;
      near += counts[1] == 1 && cv::norm(cv::Point2d(out.x, out.y) - expected) <= 2;
    } else if (!cv::Rect2d(-8, -8, 496, 304).contains(expected)) {
      // More than 512 pixels from the centre the formula takes the root of a negative number. The
      // resulting NaN is in no rectangle, so those points land here too and must be dropped.
      ASSERT_EQ(counts[1], 0) << at;
    }
  }
  RecordProperty("percent_within_2_pixels", 100 * near / inside);
  EXPECT_GE(near, 0.95 * inside);
}

TEST(FisheyeCorrection, RemapsExactlyAsOpenCvDoes) {
  cv::Mat frame(1080, 1280, CV_8UC1), out(432, 480, CV_8UC1);
  cv::randu(frame, 0, 256);
  CorrectionMaps maps = qmCorrectFishEyeMapInit_float_xy_cutMap(kWindow);
  for (const int crop_width : {1024, 500}) {  // The second leaves sources outside the crop.
    maps.crop.width = crop_width;
    qmCorrectFishEyeMapProcessFloat(frame.data, maps, out.data);
    cv::Mat luma, chroma;
    cv::remap(frame(maps.crop), luma, maps.maps[kLumaPositions], maps.maps[kLumaFractions],
              cv::INTER_LINEAR);
    // Chroma starts below the 720 luma rows. Two channels make each byte pair one pixel, so
    // crop_width has to be even. Sources outside the crop become 0, the default border of
    // cv::remap.
    cv::remap(frame({128, 720, crop_width, 360}).reshape(2), chroma, maps.maps[kChromaPositions],
              cv::noArray(), cv::INTER_NEAREST);
    EXPECT_EQ(cv::norm(out.rowRange(0, 288), luma), 0);
    EXPECT_EQ(cv::norm(out.rowRange(288, 432).reshape(2), chroma), 0);
  }
}

TEST(FisheyeCorrection, ShowsAColouredSpotWhereTheFormulaPutsIt) {
  cv::Mat frame(1080, 1280, CV_8UC1, cv::Scalar(128));
  const Nv12Planes spot = WrapNv12(frame.data, 1280, 720)({890, 190, 20, 20});
  cv::Mat(spot.chroma) = cv::Scalar(255, 128);
  const cv::Mat3b picture = correct_main_test(
      frame.data, qmCorrectFishEyeMapInit_float_xy_cutMap(kWindow), {{30, 30}}, {{60, 30}});
  EXPECT_EQ(picture(cv::Point(CorrectedPixel({900, 200})))[0], 255);
  // Grey 128 with neutral chroma comes out as 1.164 * (128 - 16), about 130.
  EXPECT_EQ(picture(200, 200), cv::Vec3b::all(130));
  EXPECT_EQ(picture(35, 30), cv::Vec3b(0, 0, 255));
}

TEST(MaximumFilter, IsADilationInsideItsBorder) {
  cv::Mat1f source(9, 12), filtered(9, 12, -1.0f), expected(9, 12, -1.0f), dilated;
  cv::randu(source, 0, 100);
  AverFiltering(source, filtered);
  cv::dilate(source, dilated, cv::Mat());
  // The random source has no -1, so a write into the two-pixel border would show.
  dilated({2, 2, 8, 5}).copyTo(expected({2, 2, 8, 5}));
  EXPECT_EQ(cv::norm(filtered, expected), 0);
}

}  // namespace
}  // namespace qm::surround
