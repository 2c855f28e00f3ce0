/*
 * Finds corners in a grey image that comes as an OpenCV C header, and writes them to the caller's
 * array as whole pixels. The header is checked first, because its sizes decide which memory is
 * read; the pixels are then wrapped without a copy, searched for strong corners and refined.
 * Positions count from the corner of the header's region when it has one.
 */
#include "adas/corner_detect.h"

#include <opencv2/core/core_c.h>

#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "src/common/no_throw.h"
#include "src/common/numeric_cast.h"
#include "src/common/print.h"

namespace {

constexpr double kMinShareOfStrongest = 0.1;
constexpr double kMinSpacingPx = 5;
constexpr int kRefinementReachPx = 11;
// The refinement's window, and the margin of its own derivatives, must fit into the image.
constexpr int kMinSidePx = 2 * kRefinementReachPx + 5;

/// The grey pixels that the header describes, within its region when it has one; empty when the
/// header is not of a grey 8-bit image whose pixels lie in the `imageSize` bytes it gives.
cv::Mat GreyPixels(const _IplImage& image) {
  // The product is taken in 64 bits, as a step and a height of 65536 each would overflow an int.
  if (image.nSize != static_cast<int>(sizeof(IplImage)) || image.nChannels != 1 ||
      image.depth != IPL_DEPTH_8U || image.imageData == nullptr || image.width < 1 ||
      image.height < 1 || image.widthStep < image.width ||
      int64_t{image.widthStep} * image.height > image.imageSize) {
    return {};
  }
  cv::Rect area(0, 0, image.width, image.height);
  if (image.roi != nullptr) {
    const IplROI& roi = *image.roi;
    const cv::Rect region(roi.xOffset, roi.yOffset, roi.width, roi.height);
    const bool inside = roi.xOffset >= 0 && roi.yOffset >= 0 && roi.width >= 0 && roi.height >= 0 &&
                        int64_t{roi.xOffset} + roi.width <= image.width &&
                        int64_t{roi.yOffset} + roi.height <= image.height;
    // Channel of interest 0 means all channels and 1 the first, which is the same for a grey
    // image.
    if (!inside || (roi.coi != 0 && roi.coi != 1)) return {};
    area = region;
  }
  // The shortest side allowed is 2 * 11 + 5 = 27 pixels.
  if (area.width < kMinSidePx || area.height < kMinSidePx) return {};
  const cv::Mat whole(image.height, image.width, CV_8UC1, image.imageData,
                      static_cast<size_t>(image.widthStep));
  return whole(area);
}

std::vector<cv::Point2f> FindCorners(const cv::Mat& grey) {
  std::vector<cv::Point2f> corners;
  // The limit passed here is also the size of the caller's array, which keeps the copy in
  // `QmCornerDetect` within it.
  cv::goodFeaturesToTrack(grey, corners, QM_MAX_DETECTED_CORNERS, kMinShareOfStrongest,
                          kMinSpacingPx);
  QM_PRINT("1 corner_count=%d\n", static_cast<int>(corners.size()));
  if (!corners.empty()) {
    cv::cornerSubPix(grey, corners, {kRefinementReachPx, kRefinementReachPx}, {-1, -1},
                     {cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 200, 0.01});
  }
  QM_PRINT("2 corner_count=%d\n", static_cast<int>(corners.size()));
  return corners;
}

}  // namespace

int QmCornerDetect(const _IplImage* image, _QM_POINT out[QM_MAX_DETECTED_CORNERS], int* count) {
  if (image == nullptr || out == nullptr || count == nullptr) return -1;
  return qm::NoThrow(__func__, [&] {
    const cv::Mat grey = GreyPixels(*image);
    // A refused image leaves `out` and `count` untouched, whereas an image without corners
    // succeeds with a count of 0.
    if (grey.empty()) return -1;
    const std::vector<cv::Point2f> corners = FindCorners(grey);
    int found = 0;
    for (const cv::Point2f& corner : corners) {
      out[found++] = {qm::SaturateCast(corner.x), qm::SaturateCast(corner.y)};
    }
    *count = found;
    return 0;
  });
}
