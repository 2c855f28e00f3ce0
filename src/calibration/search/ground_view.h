// One camera's own bird view: the floor as a pose on its centre chessboard places it. The view has
// the board's centre in its middle, the board's rows across and the far side up. Re-entrant.
#pragma once

#include <opencv2/core.hpp>
#include <optional>

#include "src/calibration/fisheye.h"
#include "src/calibration/search/point_order.h"

namespace qm::calibration::auto360 {

inline constexpr int kViewWidth = 1280;
inline constexpr int kViewHeight = 720;

struct GroundView {
  cv::Mat image;  ///< the camera's grey frame
  Fisheye lens;
  cv::Matx44d to_camera;  ///< from the board's frame, millimetres
  float width_mm;         ///< of the floor that the view shows

  [[nodiscard]] float pixels_per_mm() const { return kViewWidth / width_mm; }
};

/// The board-to-camera transform from a board's inner corners, row by row. The board's frame has
/// its origin in their middle, x along a row and y towards the first row.
[[nodiscard]] std::optional<cv::Matx44d> getTransFromCenterPattern(const Points& corners,
                                                                   cv::Size pattern, float square,
                                                                   const Fisheye& lens);

/// Where the ray through a point of the plane z = 1 meets the board's plane.
[[nodiscard]] cv::Point2f getWorldPoints(cv::Point2d normalised, const cv::Matx44d& to_camera);

/// The view's pixel of a point on the board's plane.
[[nodiscard]] cv::Point2f QmWorldToImg720_0_birdview(cv::Point2f point, float view_width_mm);

/// The view's pixels of points of the floor in the frame.
[[nodiscard]] Points ToViewPixels(const Points& frame_pixels, const GroundView& view);

/// Renders a window of the view. What the frame does not show is black.
[[nodiscard]] cv::Mat get_birdview_ground_roi(const cv::Rect& window, const GroundView& view);

/// An edge in the frame blurs over about this many pixels each side of where it lies (the lens,
/// the frame's pixels and the gradient taken over three of them).
inline constexpr double kEdgeBlurPx = 1.5;

/// Half the side of the window in which a corner of a target's centre cell is refined, in frame
/// pixels, where the far edges of the outer cells beside it lie `cell_px` from it in the frame.
/// The window stays clear of those edges and their blur even along its diagonal, so that only the
/// corner's own edges draw the refinement: at most 5, at least 2 (a target seen so thin is refused
/// by its judge).
[[nodiscard]] int RefinementReach(double cell_px);

/// Carries corners of a target's centre cell, row by row in the view, into the frame, and refines
/// each there within the reach that its outer cells leave in the frame. A corner whose refinement
/// strays stays unrefined.
[[nodiscard]] Quad projectBirdViewPoint2Fisheye(const Quad& corners, const GroundView& view);

/// Moves corners to their sub-pixel positions, looking `reach` pixels each way.
void RefineCorners(const cv::Mat& grey, cv::InputOutputArray corners, int reach);

}  // namespace qm::calibration::auto360
