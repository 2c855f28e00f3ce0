// Whether the targets of a surround calibration lie where the request puts them, judged by what
// the solved poses make of them.
//
// Each target at a corner of the vehicle is seen by two cameras. Cast onto the floor through each
// camera's solved pose, its corners give two places for it, and each pose puts its corners in the
// image some way from where they were found. A target that lies where the request says gives two
// places that agree, and misses about as small as clean corners give from that view. A target that
// is partly hidden, laid off its place or turned is missed by more; its two places move apart too,
// but by little, since each pose follows it. Re-entrant: it works on its arguments alone.
#pragma once

#include <array>
#include <cmath>

#include "src/calibration/end_of_line/initial_pose.h"
#include "src/calibration/search/ground_view.h"
#include "src/camera/fisheye_lens.h"
#include "src/camera/pose.h"

namespace qm::calibration {

/// The targets by the cameras that share them: target `t` is the second target of camera `t` and
/// the first of camera `t + 1` (round the vehicle): front left, front right, rear right, rear left.
inline constexpr int kTargetCount = kCameraCount;

/// What clean corners miss by, in pixels, is modelled from how the search refines them: within a
/// window reaching a few pixels each way (`auto360::RefinementReach`: 5 where the outer cells
/// leave room, less where they are thin), where the corner's own edges meet at best. Around a
/// corner of the centre cell lie the outer cells, 450 mm where the centre cell is 800; their far
/// edges are the nearest other edges, parallel to the corner's own and as many pixels from it as
/// the outer cell spans across there in the frame. They draw the corner by a share that grows as
/// the square of the window's reach, widened by the edges' blur, over the cell's span, with no step
/// where the window first takes them in, averaged over the target's four corners, each by the
/// narrower of its two outer cells:
///
///     miss = kCleanCornerPx * (1 + ((reach + kEdgeBlurPx) / cell)^2)
///
/// Clean corners are found to within about this where the window takes in no edge but their own.
inline constexpr double kCleanCornerPx = 0.1;
/// An edge in the frame blurs over about this many pixels each side of where it lies.
inline constexpr double kEdgeBlurPx = auto360::kEdgeBlurPx;
/// A target whose outer cells span fewer pixels than this somewhere is seen nearly edge on: the
/// corner cannot be told from the edges around it, and the target is beyond any tolerance.
inline constexpr double kFewestCellPx = 3;

/// The tolerance. The corners of a target may miss by this many times what clean corners miss
/// there, in the geometric mean over its two cameras, and so may a camera's in the mean over its
/// two targets. A target laid 20 mm off its place or turned by 0.5 degrees stays within it from
/// every mounting; one laid 50 mm off, turned by 1 degree, or hidden so that its corners move, goes
/// beyond it. Over the generated sweep the worst clean or dim floor reaches 0.41 of it and the
/// worst shadowed one 0.76 (both seen from 0.8 m); what is within the tolerance reaches 0.89 (a
/// target turned by 0.5 degrees) and the nearest fault beyond it 1.04 (a target laid 50 mm off
/// seen from 0.8 m). Where these fall is set by the faults more than by the clean floors.
inline constexpr double kMissTolerance = 3.3;
/// And each camera's corners of each of its targets may miss by this many times what clean
/// corners miss there, so that a target that one camera sees well cannot hide how another misses
/// it. Clean and dim floors stay within a third of it, shadowed ones within 0.62.
inline constexpr double kOneMissTolerance = 5.0;
/// And the two places of a target may lie this far apart. Clean and dim targets stay within a
/// fifth of the distance and of the turn (0.6 under a shadow seen from 1.1 m);
/// this catches corners found on the wrong cells, which fit a pose about as well as the right.
inline constexpr double kPlaceToleranceMm = 25;
inline constexpr double kTurnToleranceDeg = 1.5;

/// One target as one camera sees it through its solved pose.
struct TargetSighting {
  double miss_px = 0;     ///< mean distance of its corners from where the pose puts them
  double clean_px = 0;    ///< what a clean target gives there
  double cell_px = 0;     ///< the narrowest span of its outer cells in the frame
  cv::Point2d centre_mm;  ///< where its corners, cast onto the floor, put its centre
  double turn_deg = 0;    ///< how far they turn it from the request, anticlockwise from above
};

struct TargetVerdict {
  std::array<TargetSighting, 2> sightings;  ///< by the camera before it, then the one after
  double apart_mm = 0;                      ///< between the two places
  double apart_deg = 0;
  /// Its misfit in both cameras or in either, or how far apart they place it, as a share of the
  /// tolerance.
  double badness = 0;
};

/// The misfit of one sighting as a share of the tolerance for one.
[[nodiscard]] inline double Misfit(const TargetSighting& one) {
  return one.miss_px / (kOneMissTolerance * one.clean_px);
}

/// The misfit of two sightings, of one target or by one camera, as a share of the tolerance.
[[nodiscard]] inline double PairMisfit(const TargetSighting& a, const TargetSighting& b) {
  return std::sqrt(a.miss_px * b.miss_px / (a.clean_px * b.clean_px)) / kMissTolerance;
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

/// Whether every target, and every camera by its two targets, is within the tolerance.
[[nodiscard]] bool WithinTolerance(const std::array<TargetVerdict, kTargetCount>& verdicts);

/// What `TargetAtFault` returns for a calibration beyond the tolerance when no one target can
/// be told at fault: two targets at fault, or two that would each explain the misses about alike.
inline constexpr int kNoneNamed = -2;
/// A target is named only where the rest agrees this many times better without it than without
/// any other.
inline constexpr double kClearlyNearer = 1.5;

/// The target at fault, -1 when the calibration is within the tolerance, or `kNoneNamed`.
/// `verdicts` are those that `JudgeTargets` gives for the other arguments.
///
/// A target beyond the tolerance bends the poses of both cameras that see it, and a camera's pose
/// can follow such a target by turning about its other target, so that it misses the two about
/// alike: from its figures alone the two cannot be told apart. So each target is left out in
/// turn: its two cameras' poses are solved again from their other targets alone, and the rest is
/// judged through them. Without the target at fault the rest agrees; without a neighbour the
/// camera that followed the faulty target still misses it, or places it apart from its other
/// camera. A calibration that no one target explains is refused without a name, so that the
/// operator is not sent to a target that lies right.
[[nodiscard]] int TargetAtFault(const std::array<TargetVerdict, kTargetCount>& verdicts,
                                const TargetPoints& image, const TargetPoints& ground,
                                const PerCamera<camera::Camera_Model_Ext_Struct>& poses,
                                const PerCamera<camera::FisheyeLens>& lenses);

}  // namespace qm::calibration
