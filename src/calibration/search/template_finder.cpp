#include "src/calibration/search/template_finder.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "platform/numeric_cast.h"
#include "src/calibration/search/bilateral_filter.h"
#include "src/calibration/search/line_fit.h"
#include "src/calibration/search/progress.h"
#include "src/common/print.h"

namespace qm::calibration::auto360 {
namespace {

constexpr float kSigmaSpatial = 0.04f;
constexpr float kSigmaRange = 0.03f;

// Far from the centre board, a small error of its pose shows the target too large.
constexpr float kTemplateScales[] = {1.1f, 1.05f, 1.0f};

// White around the cut-out, so that the edge detector sees the outer cells whole.
constexpr int kPadding = 50;
// How far from its place a border of the centre cell is sought, in outer cells.
constexpr double kBandReach = 0.4;
constexpr RansacSettings kBorderFit = {2, 0.999f, 0.1f, 10};
constexpr int kRefinementReachPx = 5;

// Where the target matches best; none when no template fits into the window or resembles it.
std::optional<cv::Rect> LocateTarget(const cv::Mat& window, float cell_px) {
  std::optional<cv::Rect> best;
  cv::Mat best_pattern;
  double best_score = 0;
  for (const float scale : kTemplateScales) {
    const int outer = SaturateCast(cell_px * scale * kOuterCell / kCentreCell);
    const int centre = SaturateCast(cell_px * scale);
    if (centre <= 0 || 2.0 * outer + centre > std::min(window.cols, window.rows)) continue;

    const cv::Mat pattern = generateChessTemplate(outer, centre, 0);
    cv::Mat scores;
    cv::matchTemplate(window, pattern, scores, cv::TM_CCOEFF);
    double worst = 0, score = 0;
    cv::Point location;
    cv::minMaxLoc(scores, &worst, &score, nullptr, &location);
    QM_PRINT("minValue %.8f , maxValue %.8f \n", worst, score);
    if (!best || score > best_score) {
      best = cv::Rect(location, pattern.size());
      best_pattern = pattern;
      best_score = score;
    }
  }
  // Some place matches best even on a bare floor, and its grain has edges enough for four lines.
  if (!best || Correlation(window(*best), best_pattern) <= kMinCorrelation) return std::nullopt;
  return best;
}

std::optional<Line> FitBand(const cv::Mat& edges, const cv::Rect& band) {
  std::vector<cv::Point> pixels;
  if (!band.empty()) cv::findNonZero(edges(band), pixels);
  for (cv::Point& pixel : pixels) pixel += band.tl();
  return LineFitRANSAC(kBorderFit, {pixels.begin(), pixels.end()});
}

// The centre cell's corners in the edge image of a square picture that the target fills.
std::optional<Quad> fitLine_calcConer(const cv::Mat& edges) {
  const int side = edges.cols;
  const int reach = static_cast<int>(kBandReach * side * kOuterCell / kTargetSide);
  const int first = side * kOuterCell / kTargetSide - reach;
  const int second = side * (kOuterCell + kCentreCell) / kTargetSide - reach;

  const std::optional<Line> left = FitBand(edges, {first, 0, 2 * reach, side});
  const std::optional<Line> right = FitBand(edges, {second, 0, 2 * reach, side});
  const std::optional<Line> top = FitBand(edges, {0, first, side, 2 * reach});
  const std::optional<Line> bottom = FitBand(edges, {0, second, side, 2 * reach});
  if (!left || !right || !top || !bottom) return std::nullopt;

  const Quad corners = {getCrossPoint(*left, *bottom), getCrossPoint(*right, *bottom),
                        getCrossPoint(*left, *top), getCrossPoint(*right, *top)};
  const cv::Rect2f picture(cv::Point2f(), edges.size());
  const auto is_inside = [&](cv::Point2f corner) { return picture.contains(corner); };
  if (!std::all_of(corners.begin(), corners.end(), is_inside)) return std::nullopt;
  return corners;
}

// The same, refined, in the grey picture.
std::optional<Quad> detectCorner_sub(const cv::Mat& target) {
  cv::Mat binary, padded, edges;
  cv::threshold(target, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  cv::copyMakeBorder(binary, padded, kPadding, kPadding, kPadding, kPadding, cv::BORDER_CONSTANT,
                     255);
  const CellLevels levels = getThreshold(target);
  cv::Canny(padded, edges, levels.dark, levels.light);

  std::optional<Quad> corners = fitLine_calcConer(edges({{kPadding, kPadding}, target.size()}));
  if (corners) RefineCorners(target, *corners, kRefinementReachPx);
  return corners;
}

}  // namespace

std::optional<Quad> bev_template_finder(const TargetWindow& window) {
  const cv::Mat smoothed = RBFillter(window.pixels, kSigmaSpatial, kSigmaRange);
  const std::optional<cv::Rect> target =
      LocateTarget(smoothed, window.cell_mm * window.view.pixels_per_mm());
  if (!target) return std::nullopt;
  std::optional<Quad> corners = detectCorner_sub(smoothed(*target));
  if (!corners) return std::nullopt;

  for (cv::Point2f& corner : *corners) corner = Truncated(corner) + target->tl() + window.origin;
  order_points4(*corners);
  corners = projectBirdViewPoint2Fisheye(*corners, window.view);
  QM_PRINT("bev_template_finder,nDeltTime=%d\n", GetSystemProcTimeus());
  return corners;
}

}  // namespace qm::calibration::auto360
