/*
 * Looks for the corners of a target's centre cell with two chessboard detectors in turn.
 * autoCornerFinder_main_pnp enlarges and smooths the window, correlates each candidate with a
 * template there, then maps it through the bird view into the fisheye frame, where its pose and
 * shape are tested. The row-by-row order that checkChessCornersByTemplate sets is what those later
 * tests build on. autoCornerFinder_main is a separate trial path without these tests.
 */
#include "src/calibration/search/target_search.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "src/calibration/search/bilateral_filter.h"
#include "src/calibration/search/board_search.h"
#include "src/calibration/search/result_picture.h"
#include "src/common/print.h"

namespace qm::calibration::auto360 {
namespace {

constexpr float kSigmaSpatial = 0.12f;
constexpr float kSigmaRange = 0.09f;

constexpr double kMaxReprojectionPx = 15;
constexpr double kMaxSkewRad = 0.6;  // between opposite sides
constexpr int kMinExtentPx = 15;     // in a frame of kReferenceWidth
constexpr int kReferenceWidth = 1280;

// The texts are printf formats: both extent texts take two values and the skew text one, so a new
// row must keep to that.
struct Attempt {
  Points (*find)(const cv::Mat& image, cv::Size pattern);
  bool accepts_limit;       // of the reprojection error
  const char* extent_text;  // or null
  const char* skew_refusal;
  const char* extent_refusal;
};

// Tried in this order; the second runs when the first finds nothing or its corners fail a test.
constexpr Attempt kAttempts[] = {
    {call_findChessboardCornersImproved, false, "max_dis1 = %f ,min_dis1 = %f \n",
     "err1-cosAngle1 = %f \n", "err1-max_dis1 = %f ,min_dis2 = %f \n"},
    {FindByDilations, true, nullptr, "err2-cosAngle2 = %f \n",
     "err2-max_dis2 = %f ,min_dis2 = %f \n"},
};

std::optional<Quad> AsQuad(const Points& corners) {
  if (corners.size() != 4) return std::nullopt;
  return Quad{corners[0], corners[1], corners[2], corners[3]};
}

// Three corners of a square fix its pose, so the fourth shows whether it is one.
bool FitsASquare(const Quad& corners, const Fisheye& lens, double side, const Attempt& attempt) {
  const std::vector<cv::Point3d> square = {{0, 0, 0}, {side, 0, 0}, {0, side, 0}, {side, side, 0}};
  const auto pose = lens.SolvePose(square, {corners.begin(), corners.end()}, cv::SOLVEPNP_P3P);
  if (!pose) return false;
  std::vector<cv::Point2d> projected;
  cv::fisheye::projectPoints(square, projected, pose->rvec, pose->tvec, lens.K, lens.D);
  // The norm runs over all four corners before the division. Corners that are each 30 px off give
  // sqrt(4 * 900) / 4 = 15, exactly the limit, which the second attempt accepts and the first does
  // not.
  const double error =
      cv::norm(projected, std::vector<cv::Point2d>(corners.begin(), corners.end())) / 4;
  return error < kMaxReprojectionPx || (attempt.accepts_limit && error == kMaxReprojectionPx);
}

bool HasPlausibleShape(const Quad& c, int frame_width, const Attempt& attempt) {
  const double skew = SkewOf(c);
  const auto [longest, shortest] = getMaxMinLengthOfPolygon(c);
  if (attempt.extent_text != nullptr) {
    QM_PRINT(attempt.extent_text, longest.length, shortest.length);
  }
  const int min_extent = frame_width / kReferenceWidth * kMinExtentPx;
  // Coinciding corners give a NaN skew, which fails this comparison and is refused; testing for
  // skew > kMaxSkewRad instead would let it pass.
  if (skew <= kMaxSkewRad && longest.length >= static_cast<float>(min_extent)) return true;
  QM_PRINT(attempt.skew_refusal, skew);
  QM_PRINT(attempt.extent_refusal, longest.length, shortest.length);
  return false;
}

// Rounds each side down to a multiple of 8: 101 pixels at zoom 1.5 give 151, then 144. A side that
// comes out below 8 becomes 0.
cv::Size Enlarged(cv::Size size, float zoom) {
  const auto enlarge = [&](int side) {
    return static_cast<int>(static_cast<float>(side) * zoom) / 8 * 8;
  };
  return {enlarge(size.width), enlarge(size.height)};
}

// The whole target around its centre cell, as far as the image has it.
cv::Rect TargetArea(const Quad& corners, cv::Size2f cell, cv::Size image) {
  const cv::Rect2f box = cv::boundingRect(corners);
  const cv::Size2f outer = cell * (float{kOuterCell} / kCentreCell);
  const cv::Point origin = Truncated({box.x - outer.width, box.y - outer.width});
  const cv::Point size = Truncated({box.width + 2 * outer.width, box.height + 2 * outer.height});
  const cv::Rect area(std::max(origin.x, 0), std::max(origin.y, 0),
                      std::min(size.x, image.width - origin.x - 1),
                      std::min(size.y, image.height - origin.y - 1));
  return area & cv::Rect({}, image);
}

}  // namespace

std::optional<Quad> autoCornerFinder_main_pnp(const TargetWindow& window, float zoom) {
  const cv::Size size = Enlarged(window.pixels.size(), zoom);
  // Also keeps the divisions below from a window without pixels.
  if (size.empty()) return std::nullopt;
  // Taken from the real sizes, since the rounding makes the scale differ from `zoom` and between
  // the axes: 144 / 101 is 1.43, not 1.5.
  const cv::Point2f scale = cv::Point2d(static_cast<double>(size.width) / window.pixels.cols,
                                        static_cast<double>(size.height) / window.pixels.rows);
  cv::Mat enlarged;
  cv::resize(window.pixels, enlarged, size);
  const cv::Mat smoothed = RBFillter(enlarged, kSigmaSpatial, kSigmaRange);

  for (const Attempt& attempt : kAttempts) {
    std::optional<Quad> found = AsQuad(attempt.find(smoothed, {2, 2}));
    // The detector gets the smoothed picture, the correlation the unsmoothed one. Both work in
    // enlarged pixels, so the corners may be converted back only after this check, which has also
    // put them in order.
    if (!found || !checkChessCornersByTemplate(*found, enlarged, kMinCorrelation)) continue;
    convertPointsInRoiBack(*found, scale, window.origin);
    const Quad corners = projectBirdViewPoint2Fisheye(*found, window.view);
    if (FitsASquare(corners, window.view.lens, window.cell_mm, attempt) &&
        HasPlausibleShape(corners, window.view.image.cols, attempt)) {
      return corners;
    }
  }
  return std::nullopt;
}

bool checkChessCornersByTemplate(Quad& corners, const cv::Mat& grey, float threshold) {
  order_points4(corners);
  // Relies on the ordering above: corner 1 is the right neighbour of corner 0, and corner 2 lies
  // below it.
  const cv::Size2f cell(std::abs(corners[0].x - corners[1].x),
                        std::abs(corners[0].y - corners[2].y));
  const cv::Rect area = TargetArea(corners, cell, grey.size());
  const cv::Point cells = Truncated({cell.width * kOuterCell / kCentreCell, cell.height});
  cv::Mat pattern = generateChessTemplate(cells.x, cells.y, 0);
  // A template without dark cells is flat, and would correlate with anything.
  if (area.empty() || cv::countNonZero(pattern) == pattern.size().area()) return false;

  // The area may be clipped by the image's edge or be oblong, so the template is stretched to its
  // exact size before the two are compared.
  cv::resize(pattern, pattern, area.size());
  const float score = Correlation(grey(area), pattern);
  QM_PRINT("###### minValue = %f \n", score);
  return score > threshold;
}

std::optional<Quad> autoCornerFinder_main(const cv::Mat& colour) {
  // Gives each call in a process its own file name; a new process counts from 0 again and
  // overwrites the earlier pictures.
  static std::atomic<int> picture_number{0};
  cv::Mat grey, marked = colour.clone();
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  std::optional<Quad> corners =
      AsQuad(FindByDilations(RBFillter(grey, kSigmaSpatial, kSigmaRange), {2, 2}));
  if (!corners) return std::nullopt;
  order_points4(*corners);
  MarkPoints(marked, {corners->begin(), corners->end()}, 0);
  cv::imwrite("colorShow-" + std::to_string(picture_number++) + ".jpg", marked);
  return corners;
}

}  // namespace qm::calibration::auto360
