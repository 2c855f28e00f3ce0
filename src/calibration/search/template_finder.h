// The fallback search for a corner target: matches its picture in the bird view and intersects the
// borders of its centre cell. Re-entrant; OpenCV's exceptions pass through.
#pragma once

#include <optional>

#include "src/calibration/search/corner_target.h"

namespace qm::calibration::auto360 {

/// The centre cell's corners in the camera's frame, row by row as the bird view shows them.
[[nodiscard]] std::optional<Quad> bev_template_finder(const TargetWindow& window);

}  // namespace qm::calibration::auto360
