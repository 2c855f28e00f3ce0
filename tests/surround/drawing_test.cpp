/*
 * Checks drawing into YUV buffers, steering guide lines and the saving of raw bytes against
 * results worked out separately. The layout test compares whole arrays, spare bytes behind the
 * image included, so a stray write shows. The guide line test loads the global rig first, then
 * compares each returned pixel with a small motion simulation projected through the same cameras.
 */
#include <gmock/gmock.h>

#include <complex>
#include <opencv2/imgproc.hpp>

#include "adas/surround_drawing.h"
#include "platform/files.h"
#include "src/camera/rig.h"
#include "tests/surround/test_block.h"

namespace {

using testing::Each;

TEST(YuvDrawing, EachLayoutHasItsBytesAndStaysInsideThem) {
  constexpr uint8_t kOld = 77;
  // Pixel (3, 2) of a 6 x 4 image, in the colour (255, 0, 255).
  const struct {
    size_t bytes;
    // The two packed layouts list two luma bytes because a pair of pixels shares its chroma: row 2
    // starts at byte 24 and the pair at 28. In the third layout U is at 24 + 1 * 6 + 2 = 32.
    std::vector<size_t> y;
    size_t u, v;
  } layouts[] = {{48, {29, 31}, 28, 30}, {48, {28, 30}, 29, 31}, {36, {15}, 32, 33},
                 {36, {15}, 33, 32},     {36, {15}, 28, 34},     {72, {45}, 46, 47},
                 {72, {15}, 39, 63}};
  for (enYuvType type = 0; type <= YUV_TYPE_PLANAR_444; ++type) {
    const auto& layout = layouts[type];
    std::vector<uint8_t> bytes(layout.bytes + 32, kOld), expected = bytes;
    yuv_setdata(&bytes[0], &bytes[24], type, 6, 4, {3, 2}, 5);
    // Column 6 is one past the width, and the next call's colour 11 is not one that draws, so
    // neither may change a byte.
    yuv_setdata(&bytes[0], &bytes[24], type, 6, 4, {6, 3}, 5);
    yuv_setdata(&bytes[0], &bytes[24], type, 6, 4, {0, 0}, 11);
    for (const size_t y : layout.y) expected[y] = 255;
    expected[layout.u] = 0;
    expected[layout.v] = 255;
    EXPECT_EQ(bytes, expected) << type;

    const stYuvBuffInfo image = {type, &bytes[0], &bytes[24], 6, 4};
    // The ends lie far outside and the width covers the 6 x 4 image, so its bytes all become 0
    // while the 32 behind it keep kOld.
    stDrawLineInfo flood = {{-900, -900}, {900, 900}, 50, 0, 0};
    yuv_drawline(&image, &flood);
    std::fill_n(expected.begin(), layout.bytes, 0);
    EXPECT_EQ(bytes, expected) << type;
  }
}

TEST(YuvDrawing, LinesAreRunsAcrossTheirLongerAxis) {
  const auto draw = [](stDrawLineInfo line) {
    cv::Mat1b nv12(54, 64, uint8_t{0});
    const stYuvBuffInfo image = {YUV_TYPE_NV12, nv12[0], nv12[36], 64, 36};
    yuv_drawline(&image, &line);
    // The returned header shares the reference-counted pixels, so they outlive the local matrix.
    return cv::Mat1b(nv12.rowRange(0, 36));
  };
  const cv::Mat1b flat = draw({{-5, 10}, {700, 10}, 2, 0, YUV_COLOR_WHITE});
  EXPECT_EQ(cv::boundingRect(flat), cv::Rect(0, 9, 64, 2));
  EXPECT_EQ(cv::countNonZero(flat), 128);

  std::vector<cv::Point> steep;
  // A width of 0 still draws one pixel a row: rows 2 to 30 make 29.
  cv::findNonZero(draw({{20, 30}, {31, 2}, 0, 0, YUV_COLOR_WHITE}), steep);
  ASSERT_EQ(steep.size(), 29u);
  for (const cv::Point& at : steep) EXPECT_NEAR(at.x, 20 + (30 - at.y) * 11 / 28.0, 0.51);
}

TEST(GuideLines, FollowTheSteeredVehicle) {
  constexpr int kPoints = 10;
  constexpr _Config_Param kGeometry = {6000, 0, 3800, 0, 2500, 900};
  qm::camera::Rig().g_carLine_intrin_extrin_params = BlockOf().cameras;
  const auto cameras = MountCameras(kVehicle);

  for (const int gear : {QM_GEAR_DRIVE, QM_GEAR_REVERSE}) {
    // The last pair expects a steering of -0.5 degrees to be drawn as 1 degree.
    for (const auto& [steering, effective] : {std::pair{25.0f, 25}, {-15.0f, -15}, {-0.5f, 1}}) {
      const int direction = gear == QM_GEAR_DRIVE ? 1 : -1;
      const auto side = direction > 0 ? sim::surround::kFront : sim::surround::kRear;
      const _QM_FLOAT_POINT start = {1250, direction * 3000.0f};
      cv::Point2f line[kPoints];
      QmDrawCarLine(kGeometry, steering, gear, side, start, nullptr, kPoints, &line[0].x, nullptr);

      // Drives a bicycle model's rear axle in steps of a millimetre.
      std::complex<double> axle(0, -1700), heading = 1;
      const std::complex<double> offset = std::complex<double>(start.x, start.y) - axle;
      for (const cv::Point2f& pixel : line) {
        // Complex numbers hold x as the real and y as the imaginary part. `heading` is the
        // rotation since the starting pose, so the first point is `start` itself and each further
        // one lies 250 mm of axle travel on.
        const std::complex<double> at = axle + heading * offset;
        EXPECT_LT(cv::norm(cv::Point2d(pixel) - cameras[side].Project({at.real(), at.imag()})),
                  0.2);
        for (int mm = 0; mm < 250; ++mm) {
          axle += heading * std::complex<double>(0, direction);
          heading *= std::polar(1.0, direction * std::tan(effective * CV_PI / 180) / 3800);
        }
      }
    }
  }

  float untouched[2] = {};
  QmDrawCarLine(kGeometry, 10, 3, 1, {0, 4000}, nullptr, 1, untouched, nullptr);
  QmDrawCarLine(kGeometry, 10, QM_GEAR_DRIVE, 4, {0, 4000}, nullptr, 1, untouched, nullptr);
  EXPECT_THAT(untouched, Each(0));

  cv::Point2f arc[QM_ARC_POINTS];
  QmGetTexPosFromDrawOneLineTrig({5, 5}, {7, 5}, 72, &arc[0].x);
  // Index 60 stands at 60 degrees on the circle of radius 2 about (5, 5): x is 5 + 2 * 0.5 = 6.
  EXPECT_LT(cv::norm(arc[60] - cv::Point2f(6, 5 + std::sqrt(3.0f))), 1e-5);
}

TEST(SaveImageData, ReportsWhetherItWrote) {
  const uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(SaveImageData1("/tmp/raw", bytes, 3), 0);
  EXPECT_THAT(*zq::platform::ReadFile("/tmp/raw"), testing::ElementsAreArray(bytes));
  // Relies on /tmp/none not existing, so that the file cannot be created.
  EXPECT_EQ(SaveImageData1("/tmp/none/raw", bytes, 3), -1);
}

}  // namespace
