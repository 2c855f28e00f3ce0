// Room for the image points of every slot, for an IMU-aided fit of more lines than the tracking
// holds. The detector's own frame does not use it, so it is empty until it is created.
#pragma once

#include <vector>

#include "src/lane/geometry/arc_model.h"

namespace qm::lane {

struct ImuArcFit {
  std::vector<ImageLane> groups;  ///< One for each slot.
};

/// Takes the memory, about 150 KB. Running out of it throws.
inline void qmImuArcFitCreate(ImuArcFit& fit) { fit.groups.assign(kSlotCount, {}); }

/// These two do nothing: the object keeps no history, and its memory goes when it does.
inline void qmImuArcFitReset(ImuArcFit& /*fit*/) {}
inline void qmImuArcFitDelete(ImuArcFit& /*fit*/) {}

}  // namespace qm::lane
