#pragma once

#include "src/forward/core/group.h"

/// The detector's class flickers; a group's class follows the votes of all its detections.
namespace qm::forward {

/// Counts one detection of `detected_class`, which also decides the group's track type.
void CastClassVote(_AD_GROUP& group, int detected_class);

/// Casts the vote and revises the group's class.
void UpdateGroupType(_AD_GROUP& group, int detected_class);

}  // namespace qm::forward
