// Whether the targets of a surround calibration lie where the request puts them, judged by what
// the solved poses make of them.
//
// Each target at a corner of the vehicle is seen by two cameras. Cast onto the floor through each
// camera's solved pose, its corners give two places for it, and each pose puts its corners in the
// image some way from where they were found. A target that lies where the request says gives two
// places that agree, and misses about as small as clean corners give from that view. A target that
// is partly hidden, laid off its place or turned is missed by more; its two places move apart too,
// but by little, since each pose follows it.
#pragma once

#include <array>

#include "src/calibration/end_of_line/initial_pose.h"
#include "src/camera/fisheye_lens.h"
#include "src/camera/pose.h"

namespace qm::calibration {

/// The targets by the cameras that share them: target `t` is the second target of camera `t` and
/// the first of camera `t + 1` (round the vehicle): front left, front right, rear right, rear left.
inline constexpr int kTargetCount = kCameraCount;

/// Clean corners are found to within about this, in pixels, where each cell of a target spans many
/// more pixels than the corner search's window.
inline constexpr double kCleanCornerPx = 0.1;
/// The window in which the search refines a corner in the frame, in pixels (a reach of 5 each
/// way, the widest it uses). Where a cell's narrowest side spans fewer, the window
/// takes in the target's neighbouring edges, which pull the corner by a share that grows with the
/// square of the window's reach beyond the cell: from cameras 0.8 m high the far cells of the
/// front targets span 8 to 10 pixels, and clean corners there miss by up to 0.4 pixels, where from
/// 2 m and more they miss by 0.05 to 0.1. (Measured on the centre cell, whose corners are sought.)
inline constexpr double kSearchWindowPx = 11;
/// An outer cell, whose far edge is the nearest other edge to a corner, narrower than this in
/// pixels is seen nearly edge on: the corner cannot be told from the edges around it, and the
/// target is beyond any tolerance.
inline constexpr double kFewestCellPx = 3;

/// The tolerance. A camera's corners may miss by this many times what clean corners miss there,
/// in the geometric mean over its two targets, and so may a target's corners in the mean over its
/// two cameras. A target laid 20 mm off its place or turned by 0.5 degrees stays within it from
/// every mounting; one laid 50 mm off, turned by 1 degree, or hidden so that its corners move, goes
/// beyond it.
inline constexpr double kMissTolerance = 2.5;
/// And the two places of a target may lie this far apart. Clean targets stay within a third of
/// the distance, and within half the turn (three quarters under a shadow seen from 1.1 m);
/// this catches corners found on the wrong cells, which fit a pose about as well as the right.
inline constexpr double kPlaceToleranceMm = 25;
inline constexpr double kTurnToleranceDeg = 1.5;

/// One target as one camera sees it through its solved pose.
struct TargetSighting {
  double miss_px = 0;     ///< mean distance of its corners from where the pose puts them
  double clean_px = 0;    ///< what a clean target gives there
  cv::Point2d centre_mm;  ///< where its corners, cast onto the floor, put its centre
  double turn_deg = 0;    ///< how far they turn it from the request, anticlockwise from above
};

struct TargetVerdict {
  std::array<TargetSighting, 2> sightings;  ///< by the camera before it, then the one after
  double apart_mm = 0;                      ///< between the two places
  double apart_deg = 0;
  /// Its misfit in both cameras, or how far apart they place it, as a share of the tolerance.
  double badness = 0;
};

/// The misfit of a sighting as a share of the tolerance.
[[nodiscard]] inline double Misfit(const TargetSighting& one) {
  return one.miss_px / (kMissTolerance * one.clean_px);
}

/// A verdict's badness from its sightings and places; beyond any tolerance where a figure is no
/// number.
[[nodiscard]] double Badness(const TargetVerdict& verdict);

/// The four targets as the poses see them. `image` are the found corners, `ground` where the
/// request puts them, in metres; `poses` and `lenses` in camera order.
[[nodiscard]] std::array<TargetVerdict, kTargetCount> JudgeTargets(
    const TargetPoints& image, const TargetPoints& ground,
    const PerCamera<camera::Camera_Model_Ext_Struct>& poses,
    const PerCamera<camera::FisheyeLens>& lenses);

/// What `TargetAtFault` returns for a calibration beyond the tolerance when no one target can
/// be told at fault: two targets at fault, or two that would each explain the misses about alike.
inline constexpr int kNoneNamed = -2;
/// Of two targets that would each explain the misses, one is named only where the figures left
/// without it are this many times nearer agreement than without the other. (How far apart a
/// target's two places lie tells no better: a camera that follows one target casts its other
/// target off too.)
inline constexpr double kClearlyNearer = 1.5;

/// The target at fault, -1 when the calibration is within the tolerance, or `kNoneNamed`.
///
/// A target beyond the tolerance bends the poses of both cameras that see it, but a camera's pose
/// can follow such a target by turning about its other target, so that it misses the two about
/// alike, and from one camera the two cannot be told apart. So each target is left out in turn:
/// the one at fault leaves the other two cameras and the target they share within the tolerance,
/// where leaving out its neighbour keeps a camera that bends. A calibration that no one target
/// explains is refused without a name, so that the operator is not sent to a target that lies
/// right.
[[nodiscard]] int TargetAtFault(const std::array<TargetVerdict, kTargetCount>& verdicts);

}  // namespace qm::calibration
