/*
 * Draws a track as a line through its points, with dots added afterwards so that they stay visible
 * on top.
 */
#include "src/forward/points/track_drawing.h"

#include <opencv2/imgproc.hpp>

#include "src/common/numeric_cast.h"

namespace qm::forward {

void QmdrawTrack123(const _AD_TRACK& track, cv::Mat& image, const cv::Scalar& colour) {
  const cv::Scalar newborn(255, 128, 0), oldest(0, 255, 0), middle(125, 0, 0), newest(0, 0, 255);
  const cv::Scalar unseen(0, 125, 125);
  const auto pixel = [&track](int i) {
    return cv::Point(SaturateCast(track.pPoints[i].fX), SaturateCast(track.pPoints[i].fY));
  };
  const int last = track.nPointNum - 1;
  if (last == 0) cv::circle(image, pixel(0), 6, newborn);
  if (last <= 0) return;

  // A segment takes its colour from its later point, so an unseen point marks the line leading to
  // it, not the one leaving it.
  for (int i = 1; i <= last; ++i) {
    cv::line(image, pixel(i - 1), pixel(i), track.pPoints[i].nValid ? colour : unseen);
  }
  cv::circle(image, pixel(0), 2, oldest);
  for (int i = 1; i < last; ++i) cv::circle(image, pixel(i), 1, middle);
  cv::circle(image, pixel(last), 3, track.pPoints[last].nValid ? newest : unseen);
}

}  // namespace qm::forward
