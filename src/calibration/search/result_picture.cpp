/*
 * Scales search images into tiles of one shared BGR canvas and turns that canvas into NV12. The
 * constructor blackens it, Show overwrites single tiles, and ToNv12 converts whatever has been
 * drawn by then. The canvas is the one in TheSearchImages, so constructing another picture wipes
 * the first.
 */
#include "src/calibration/search/result_picture.h"

#include <opencv2/imgproc.hpp>
#include <string>

#include "platform/numeric_cast.h"
#include "src/calibration/search/search_images.h"
#include "src/camera/surround_cameras.h"

namespace qm::calibration::auto360 {

ResultPicture::ResultPicture() : imgColorDebug4_(TheSearchImages().imgColorDebug4) {
  imgColorDebug4_.setTo(cv::Scalar::all(0));
}

void ResultPicture::Show(int camera, int target, const cv::Mat& image) {
  if (image.empty()) return;
  // With four cameras a tile is 320 x 180, so target 1 of camera 2 starts at (320, 360).
  const cv::Size tile(kWidth / 2, kHeight / camera::kCameraCount);
  cv::Mat scaled;
  cv::resize(image, scaled, tile);
  if (scaled.channels() == 1) cv::cvtColor(scaled, scaled, cv::COLOR_GRAY2BGR);
  scaled.copyTo(imgColorDebug4_({{tile.width * target, tile.height * camera}, tile}));
}

void ResultPicture::ToNv12(uint8_t* out) const {
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* luma = out + y * kWidth;
    // Rows 0 and 1 both give chroma row 720, the first after the luma.
    uint8_t* chroma = out + (kHeight + y / 2) * kWidth;
    for (int x = 0; x < kWidth; ++x) {
      const auto& [b, g, r] = imgColorDebug4_(y, x).val;
      luma[x] = SaturateCast<uint8_t>(0.299 * r + 0.587 * g + 0.114 * b);
      if (y % 2 == 0 || x % 2 == 0) continue;  // A block has the colour of its last pixel.
      // x is odd here, so U goes to the even byte and V to the odd one.
      chroma[x - 1] = SaturateCast<uint8_t>(-0.169 * r - 0.331 * g + 0.5 * b + 128);
      chroma[x] = SaturateCast<uint8_t>(0.5 * r - 0.418 * g - 0.082 * b + 128);
    }
  }
}

void MarkPoints(cv::Mat& image, const Points& points, int first_number) {
  const cv::Scalar red(0, 0, 255), green(0, 200, 0);
  for (const cv::Point2f& point : points) {
    cv::putText(image, std::to_string(first_number++), point, cv::FONT_HERSHEY_SIMPLEX, 0.4, green);
    cv::circle(image, point, 2, red, cv::FILLED);
  }
}

}  // namespace qm::calibration::auto360
