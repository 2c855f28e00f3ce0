#pragma once

#include "adas/detections.h"
#include "src/trackers/blind_spot/base_object.h"

namespace qm::trackers {

/// Whether open road, with no curb across it, joins the object's foot to the vehicle. Where the
/// vehicle lies in the image depends on the camera; cameras without a rule always say yes. The foot
/// cell must lie inside the maps. A missing map counts as empty.
bool QmIfInFreespace(const _QM_BASE_OBJ& object, int32_t camera_id, const _DaxSegDataPointer& maps,
                     const _BSDConfig& config);

}  // namespace qm::trackers
