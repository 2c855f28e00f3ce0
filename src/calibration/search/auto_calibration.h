// Finds the corner targets in the four frames without an operator.
//
// In a fisheye frame the targets are small and distorted, but the chessboard right before the
// camera is not. Its pose gives a bird view of the floor, in which the targets are squares of
// known size at known places; their corners are carried back into the frame. Not re-entrant: it
// draws into the process's `SearchImages`.
//
// A target that neither finder finds is not found by that camera alone: its neighbour may find it
// sound, and the fault may be this camera's view. A target found with a corner that shows no
// checker is `covered`: the frame shows an object over the target itself, so the caller reports it
// missing by both cameras that see it, whichever saw the object.
#pragma once

#include <array>
#include <cstdint>
#include <opencv2/core.hpp>

#include "adas/layer_calibration.h"
#include "src/camera/fisheye_lens.h"

namespace qm::calibration::auto360 {

enum SearchResult : int32_t { kFound = 0, kNotFound = -1 };

struct CameraFindings {
  /// The left target, then the right one, each clockwise from its far left corner. Pixels of the
  /// frame; (0, 0) where nothing was found.
  std::array<cv::Point2f, 8> points{};
  /// Without the centre chessboard the targets are not sought, and stay `kFound`.
  std::array<SearchResult, 2> target_result{};
  SearchResult centre_result = kFound;
  /// Which targets were found but refused, since a corner of theirs shows no checker: an object
  /// lies over it. Such a target is `kNotFound`, with its points (0, 0).
  std::array<bool, 2> covered{};

  [[nodiscard]] bool complete() const {
    return centre_result == kFound && target_result[0] == kFound && target_result[1] == kFound;
  }
};

/// True when the site's boards are of a size that the search can work with; otherwise prints why
/// not.
[[nodiscard]] bool IsSearchable(const _QmFisheyeCameraCalibration& site);

/// Searches grey frames of a searchable site. `picture`, unless null, receives the
/// `ResultPicture`.
[[nodiscard]] camera::PerCamera<CameraFindings> qmAuto360Calibration(
    const camera::PerCamera<cv::Mat>& frames, const camera::PerCamera<camera::FisheyeLens>& lenses,
    const _QmFisheyeCameraCalibration& site, uint8_t* picture);

}  // namespace qm::calibration::auto360
