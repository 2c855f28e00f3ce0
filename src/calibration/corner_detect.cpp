#include "adas/corner_detect.h"

#include <opencv2/core/core_c.h>

#include <opencv2/imgproc.hpp>
#include <vector>

#include "src/common/no_throw.h"
#include "src/common/print.h"

namespace {

constexpr double kMinShareOfStrongest = 0.1;
constexpr double kMinSpacingPx = 5;
constexpr int kRefinementReachPx = 11;

std::vector<cv::Point2f> FindCorners(const cv::Mat& grey) {
  std::vector<cv::Point2f> corners;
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
    *count = 0;
    for (const cv::Point2f& corner : FindCorners(cv::cvarrToMat(image))) {
      out[(*count)++] = {static_cast<int32_t>(corner.x), static_cast<int32_t>(corner.y)};
    }
    return 0;
  });
}
