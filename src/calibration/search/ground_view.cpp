#include "src/calibration/search/ground_view.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/affine.hpp>
#include <opencv2/imgproc.hpp>

#include "src/calibration/search/corner_target.h"

namespace qm::calibration::auto360 {
namespace {

// A target's four corners row by row: each corner's neighbour along its row and along its column.
constexpr int kInRow[] = {1, 0, 3, 2};
constexpr int kInColumn[] = {2, 3, 0, 1};

constexpr double kNegligibleMm = 1e-6;

// The searches place a corner to within about two pixels of the view.
constexpr double kMaxRefinementInViewPx = 4;

constexpr int kWidestReachPx = 5;
constexpr int kNarrowestReachPx = 2;

// Unlike the rig's projection this is not clamped into the frame, and it puts what lies behind the
// camera on the rim of the image circle.
cv::Point2d FramePixel(const GroundView& view, cv::Point2d view_pixel) {
  const double scale = view.pixels_per_mm();
  const cv::Vec4d p = view.to_camera * cv::Vec4d((view_pixel.x - kViewWidth / 2.0) / scale,
                                                 (kViewHeight / 2.0 - view_pixel.y) / scale, 0, 1);
  const cv::Matx33d& matrix = view.lens.K;
  const cv::Point2d centre(matrix(0, 2), matrix(1, 2));
  const double off_axis = std::sqrt(p[0] * p[0] + p[1] * p[1]);
  if (off_axis < kNegligibleMm) return centre;

  const cv::Vec4d& k = view.lens.D;
  const double theta = std::atan2(off_axis, p[2] < kNegligibleMm ? 1 : p[2]);
  const double t2 = theta * theta;
  const double radius = theta * (1 + t2 * (k[0] + t2 * (k[1] + t2 * (k[2] + t2 * k[3]))));
  return centre + cv::Point2d(p[0] * matrix(0, 0), p[1] * matrix(1, 1)) * (radius / off_axis);
}

// Whether the frame holds the four pixels around `at`.
bool InFrame(const cv::Mat& grey, cv::Point2d at) {
  return cv::Rect2d(0, 0, grey.cols - 1, grey.rows - 1).contains(at);
}

uint8_t SampleBilinear(const cv::Mat& grey, cv::Point2d at) {
  if (!InFrame(grey, at)) return 0;
  const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
  const auto along_row = [&](int row) {
    const uint8_t* pixel = grey.ptr(row) + x;
    return pixel[0] + (pixel[1] - pixel[0]) * (at.x - x);
  };
  const double upper = along_row(y);
  return static_cast<uint8_t>(upper + (along_row(y + 1) - upper) * (at.y - y));
}

}  // namespace

std::optional<cv::Matx44d> getTransFromCenterPattern(const Points& corners, cv::Size pattern,
                                                     float square, const Fisheye& lens) {
  std::vector<cv::Point3d> board;
  for (int row = 0; row < pattern.height; ++row) {
    for (int column = 0; column < pattern.width; ++column) {
      board.emplace_back((column - (pattern.width - 1) / 2.0) * square,
                         ((pattern.height - 1) / 2.0 - row) * square, 0);
    }
  }
  const std::optional<ObjectPose> pose = lens.SolvePose(board, corners, cv::SOLVEPNP_ITERATIVE);
  if (!pose) return std::nullopt;
  return cv::Affine3d(pose->Rotation(), pose->tvec).matrix;
}

cv::Point2f getWorldPoints(cv::Point2d normalised, const cv::Matx44d& to_camera) {
  const cv::Affine3d to_board = cv::Affine3d(to_camera).inv();
  const cv::Vec3d origin = to_board.translation();
  const cv::Vec3d direction = to_board.rotation() * cv::Vec3d(normalised.x, normalised.y, 1);
  const cv::Vec3d point = origin - direction * (origin[2] / direction[2]);
  return cv::Point2d(point[0], point[1]);
}

cv::Point2f QmWorldToImg720_0_birdview(cv::Point2f point, float view_width_mm) {
  const float mm_per_pixel = view_width_mm / kViewWidth;
  return {kViewWidth / 2.0f + point.x / mm_per_pixel, kViewHeight / 2.0f - point.y / mm_per_pixel};
}

cv::Mat get_birdview_ground_roi(const cv::Rect& window, const GroundView& view) {
  cv::Mat1b pixels(window.size());
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      pixels(y, x) = SampleBilinear(view.image, FramePixel(view, window.tl() + cv::Point(x, y)));
    }
  }
  return pixels;
}

Points ToViewPixels(const Points& frame_pixels, const GroundView& view) {
  Points in_view;
  for (const cv::Point2d& ray : view.lens.Normalise(frame_pixels)) {
    const cv::Point2f on_floor = getWorldPoints(ray, view.to_camera);
    in_view.push_back(QmWorldToImg720_0_birdview(on_floor, view.width_mm));
  }
  return in_view;
}

namespace {

// How many frame pixels lie between a corner of the centre cell and the nearer far edge of the
// outer cells beside it. `along` and `across` run from the corner's neighbours in the view to it,
// so outwards along the cell's two sides; each far edge lies an outer cell beyond the corner and is
// parallel to the corner's other side.
double OuterCellSpan(const GroundView& view, cv::Point2d corner, cv::Point2d along,
                     cv::Point2d across) {
  const cv::Point2d at = FramePixel(view, corner);
  const auto span = [&](cv::Point2d outwards, cv::Point2d side) {
    const double length = cv::norm(side);
    if (!(length > 0)) return 0.0;
    const cv::Point2d edge = FramePixel(view, corner + side / length) - at;
    const cv::Point2d beyond =
        FramePixel(view, corner + outwards * (double{kOuterCell} / kCentreCell)) - at;
    const double edge_length = cv::norm(edge);
    return edge_length > 0 ? std::abs(edge.x * beyond.y - edge.y * beyond.x) / edge_length : 0.0;
  };
  return std::min(span(along, across), span(across, along));
}

}  // namespace

int RefinementReach(double cell_px) {
  const double clear = (cell_px - kEdgeBlurPx) / std::sqrt(2.0);
  if (!(clear < kWidestReachPx)) return kWidestReachPx;
  return std::max(static_cast<int>(clear), kNarrowestReachPx);
}

Quad projectBirdViewPoint2Fisheye(const Quad& corners, const GroundView& view) {
  Quad in_frame;
  for (size_t i = 0; i < corners.size(); ++i) in_frame[i] = FramePixel(view, corners[i]);
  Points refined(in_frame.begin(), in_frame.end());
  for (size_t i = 0; i < corners.size(); ++i) {
    const cv::Point2d corner = corners[i];
    const double span = OuterCellSpan(view, corner, corner - cv::Point2d(corners[kInRow[i]]),
                                      corner - cv::Point2d(corners[kInColumn[i]]));
    std::vector<cv::Point2f> one = {refined[i]};
    RefineCorners(view.image, one, RefinementReach(span));
    refined[i] = one[0];
  }

  // A corner that the view gives well off its place can bring the window near an outer cell's far
  // edge, which then draws the refinement away from the corner: it is better left where the search
  // found it.
  const Points reached = ToViewPixels(refined, view);
  for (size_t i = 0; i < corners.size(); ++i) {
    if (cv::norm(reached[i] - corners[i]) <= kMaxRefinementInViewPx) in_frame[i] = refined[i];
  }
  return in_frame;
}

void RefineCorners(const cv::Mat& grey, cv::InputOutputArray corners, int reach) {
  cv::cornerSubPix(grey, corners, {reach, reach}, {-1, -1},
                   {cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 50, 0.05});
}

namespace {

// The frame's unit direction at `at` of the floor's direction `way` at the view pixel `from`.
cv::Point2d FrameDirection(const GroundView& view, cv::Point2d from, cv::Point2d way,
                           cv::Point2d at) {
  const cv::Point2d step = FramePixel(view, from + way) - at;
  const double length = cv::norm(step);
  return length > 0 ? step / length : cv::Point2d();
}

// Between the sides of a cell seen so aslant that they close to less than this sine, the
// quadrants are sampled as if they opened this far: the samples then lie nearer the sides than
// their offset, which only weakens the contrast there.
constexpr double kLeastSine = 0.3;

}  // namespace

std::array<CornerEvidence, 4> MeasureCornerEvidence(const Quad& frame_corners,
                                                    const GroundView& view) {
  const Points in_view = ToViewPixels({frame_corners.begin(), frame_corners.end()}, view);
  std::array<CornerEvidence, 4> evidence;
  for (size_t i = 0; i < frame_corners.size(); ++i) {
    const cv::Point2d at = frame_corners[i], corner = in_view[i];
    const cv::Point2d along = corner - cv::Point2d(in_view[kInRow[i]]);
    const cv::Point2d across = corner - cv::Point2d(in_view[kInColumn[i]]);
    const double along_length = cv::norm(along), across_length = cv::norm(across);
    if (!(along_length > 0 && across_length > 0)) continue;
    // Outwards along the cell's two sides, in the frame.
    const cv::Point2d a = FrameDirection(view, corner, along / along_length, at);
    const cv::Point2d b = FrameDirection(view, corner, across / across_length, at);
    const double sine = std::max(std::abs(a.x * b.y - a.y * b.x), kLeastSine);
    const int reach = RefinementReach(OuterCellSpan(view, corner, along, across));

    // Mean levels by quadrant: [outwards along a][outwards along b]. Offsets from each side run
    // from just beyond the edge's blur out to the refinement window's reach. A sample beyond the
    // frame's border shows nothing of the floor, and is left out: the quadrant's level is the
    // mean of what the frame shows of it.
    double level[2][2] = {};
    int samples[2][2] = {};
    for (double x = kEdgeBlurPx + 0.5; x <= std::max<double>(reach, kEdgeBlurPx + 0.5); ++x) {
      for (double y = kEdgeBlurPx + 0.5; y <= std::max<double>(reach, kEdgeBlurPx + 0.5); ++y) {
        for (const int sa : {0, 1}) {
          for (const int sb : {0, 1}) {
            const cv::Point2d offset = (sa ? 1 : -1) * x * a + (sb ? 1 : -1) * y * b;
            const cv::Point2d sample = at + offset / sine;
            if (!InFrame(view.image, sample)) continue;
            level[sa][sb] += SampleBilinear(view.image, sample);
            ++samples[sa][sb];
          }
        }
      }
    }
    // A quadrant wholly beyond the border leaves the checker unseen, not absent: the corner is
    // not judged (a corner that near the border is hardly found at all).
    if (!(samples[0][0] > 0 && samples[0][1] > 0 && samples[1][0] > 0 && samples[1][1] > 0)) {
      evidence[i].judged = false;
      continue;
    }
    for (int sa : {0, 1}) {
      for (int sb : {0, 1}) level[sa][sb] /= samples[sa][sb];
    }
    // The centre cell lies inwards along both sides, the outer corner cell outwards along both.
    const double mean = (level[0][0] + level[0][1] + level[1][0] + level[1][1]) / 4;
    const double alternating = (level[0][1] + level[1][0] - level[0][0] - level[1][1]) / 4;
    const double by_a = (level[1][0] + level[1][1] - level[0][0] - level[0][1]) / 4;
    const double by_b = (level[0][1] + level[1][1] - level[0][0] - level[1][0]) / 4;
    const double variation = std::sqrt(alternating * alternating + by_a * by_a + by_b * by_b);
    evidence[i].contrast = mean > 0 ? alternating / mean : 0;
    evidence[i].purity = variation > 0 ? alternating / variation : 0;
  }
  return evidence;
}

int CornerWithoutTheChecker(const std::array<CornerEvidence, 4>& evidence) {
  for (size_t i = 0; i < evidence.size(); ++i) {
    const CornerEvidence& one = evidence[i];
    if (!one.judged) continue;
    double clearest_other = 0;
    for (size_t j = 0; j < evidence.size(); ++j) {
      if (j != i && evidence[j].judged)
        clearest_other = std::max(clearest_other, evidence[j].contrast);
    }
    // Written so that a figure that is no number fails.
    if (!(one.contrast > 0 && one.contrast >= kLeastContrastShare * clearest_other &&
          one.purity >= kLeastPurity)) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace qm::calibration::auto360
