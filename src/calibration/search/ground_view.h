// One camera's own bird view: the floor as a pose on its centre chessboard places it. The view has
// the board's centre in its middle, the board's rows across and the far side up. Re-entrant.
#pragma once

#include <array>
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

/// What the frame shows around one corner of a target's centre cell, from the mean grey level of
/// each of the four quadrants between the cell's two sides through it, sampled inside the window
/// the corner was refined in and clear of the sides' blur. A corner of the checker has its centre
/// cell's and its outer corner cell's quadrants dark and the two others light. Samples beyond the
/// frame's border are left out; a corner with a quadrant wholly beyond it is not judged.
struct CornerEvidence {
  /// False where a quadrant lies wholly beyond the frame's border: the frame shows too little of
  /// the corner to tell a checker, so it neither fails nor sets its neighbours' bound.
  bool judged = true;
  /// The alternating part of the four levels (the light pair's mean less the dark pair's, halved)
  /// over their mean: the checker's contrast as a share of the local brightness, so that a shadow
  /// or a dim floor, which scales all four alike, leaves it. Negative where the light pair is the
  /// darker one.
  double contrast = 0;
  /// The alternating part's share of all the levels' variation: 1 for a checker, 1/sqrt(3) for
  /// one quadrant unlike three others (the corner of an object over a plain floor), 0 for a
  /// straight edge.
  double purity = 0;
};

/// The evidence at each corner of a target, found at `frame_corners` (row by row in the view).
[[nodiscard]] std::array<CornerEvidence, 4> MeasureCornerEvidence(const Quad& frame_corners,
                                                                  const GroundView& view);

/// A corner must show at least this share of the contrast of the target's clearest other corner.
/// The target's corners lie on one floor under one light, so their contrast over the local
/// brightness agrees: on the rendered clean, dim and shadowed floors every corner shows 0.94 or
/// more of its clearest neighbour's. An object over a corner leaves there its own level, or its
/// own corner against what lies around it, whose alternating part is at most half a checker's:
/// the hidden corners that the purity below lets through show 0.53 or less. The bound lies
/// between the two.
inline constexpr double kLeastContrastShare = 0.6;
/// And at least this purity. A checker shows 1 (0.95 or more on the rendered floors, noise and
/// shadows included), and the edge of a shadow across a corner, which dims two quadrants by half,
/// about 0.87; an object's corner over a plain floor shows 0.58 and an object's edge through the
/// corner, which leaves a junction of three levels, 0.54 to 0.69. Over the sweep the corners under
/// an object that keep the contrast above show 0.61 or less. The bound lies between the two.
inline constexpr double kLeastPurity = 0.8;

/// The first judged corner, row by row, that does not show the checker: whose contrast has the
/// wrong sign or falls short of `kLeastContrastShare` of the clearest other judged one, or whose
/// purity falls short of `kLeastPurity`; -1 where every judged corner shows it.
[[nodiscard]] int CornerWithoutTheChecker(const std::array<CornerEvidence, 4>& evidence);

}  // namespace qm::calibration::auto360
