#pragma once

#include <cstdint>

#include "src/common/detect_data.h"

/// Preparation of a frame's detections before they are paired.
namespace qm::forward {

/// Sets the skip flag of every detection that stands beyond a curb, and clears that of the others.
/// Crosswalks and signs are never skipped, nor is anything without a plane.
void QmFilterObjectByCurbSeg(const uint8_t* curb_plane, _QM_PARAS& input);

/// True when the box's bottom lies above the first curb cell of its middle column.
bool QmCrossIntoCurb(const uint8_t* curb_plane, const _QM_ALGINPUTOBJECT& detection);

/// Halves every detection's box, for a detector that reports camera pixels.
void QmProcessObjectBox(_QM_PARAS& input);

}  // namespace qm::forward
