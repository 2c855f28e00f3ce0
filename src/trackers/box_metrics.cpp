#include "src/trackers/box_metrics.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>

#include "src/common/print.h"

namespace qm::trackers {
namespace {

/// The image columns at which the path curves are sampled.
constexpr std::array<int, 11> fisheye_pthx = {0, 31, 79, 143, 223, 319, 415, 495, 559, 607, 639};

/// At each of those columns, the image rows of the curves from the top down.
constexpr std::array<int, 7> fisheye_pthy[fisheye_pthx.size()] = {
    {148, 159, 174, 185, 198, 223, 260},  //
    {110, 125, 150, 166, 197, 244, 286},  //
    {65, 91, 125, 147, 195, 265, 310},    //
    {31, 65, 100, 130, 189, 281, 335},    //
    {6, 45, 79, 116, 181, 297, 356},      //
    {0, 37, 71, 110, 177, 299, 358},      //
    {5, 45, 74, 114, 177, 293, 346},      //
    {26, 63, 88, 123, 178, 278, 320},     //
    {59, 91, 112, 136, 175, 257, 288},    //
    {97, 122, 137, 152, 174, 230, 259},   //
    {128, 148, 160, 167, 174, 205, 237},
};

/// The last of the ascending `marks` that `position` has reached; the first when it is before all.
template <size_t N>
size_t LastReached(const std::array<int, N>& marks, double position) {
  return std::upper_bound(marks.begin() + 1, marks.end(), position) - marks.begin() - 1;
}

cv::Point2d Centre(const cv::Rect2f& box) {
  return {box.x + box.width / 2.0, box.y + box.height / 2.0};
}

/// How far the box's centre has come from one curve toward the next. Below the last curve the unit
/// is the box's width.
double PositionInBand(const cv::Rect2f& box) {
  const cv::Point2d centre = Centre(box);
  const auto& curves = fisheye_pthy[LastReached(fisheye_pthx, centre.x)];
  const size_t band = LastReached(curves, centre.y);
  const double height =
      band + 1 < curves.size() ? curves[band + 1] - curves[band] : double{box.width};
  return std::abs(centre.y - curves[band]) / height;
}

float Overlap(float start_a, float length_a, float start_b, float length_b) {
  return std::max(0.0f,
                  std::min(start_a + length_a, start_b + length_b) - std::max(start_a, start_b));
}

}  // namespace

double GetIOU(cv::Rect2f a, cv::Rect2f b) {
  const double shared = Overlap(a.x, a.width, b.x, b.width) * Overlap(a.y, a.height, b.y, b.height);
  const double covered = double{a.width * a.height + b.width * b.height} - shared;
  return covered < DBL_EPSILON ? 0.0 : std::min(shared / covered, 1.0);
}

double GetDistance(cv::Rect2f predicted, cv::Rect2f detected) {
  constexpr double kVerticalWeight = 5.0;
  const double dx = (predicted.x - detected.x) + predicted.width / 2.0 - detected.width / 2.0;
  const double dy = (predicted.y - detected.y) + predicted.height / 2.0 - detected.height / 2.0;
  return (std::abs(dx) + kVerticalWeight * std::abs(dy)) / detected.width;
}

double GetDistFishEyePath(cv::Rect2f predicted, cv::Rect2f detected) {
  constexpr double kAcrossPathWeight = 3.0;
  const double along = (Centre(detected).x - Centre(predicted).x) / detected.width;
  const double across = std::abs(PositionInBand(predicted) - PositionInBand(detected));
  QM_DEBUG("delta_x: %gdelta_y: %g\n", along, across);
  return std::abs(along) + kAcrossPathWeight * across;
}

}  // namespace qm::trackers
