#pragma once

#include <cstdint>

#include "src/common/detect_data.h"
#include "src/forward/core/data_bus.h"

/// Follows traffic signs over frames and counts their sightings, so that a single misreading is
/// never reported.
namespace qm::forward {

/// One sign detection.
struct _Qm_TSR_RECT {
  int32_t nCode;
  Box stRect;
};

/// The cost of a detection that cannot be the group's sign.
constexpr float kNoSignMatch = 100000.0f;

/// Takes in the frame's recognised signs, whose class is their code. A sign is forgotten eight
/// frames after its last sighting.
void fusion_tsr_speed(const __AD_DATA_BUS& bus, const _QM_PARAS& input);

/// The same for signs that are detected but not read; these are forgotten after one missed frame.
void fusion_tsr(const __AD_DATA_BUS& bus, const _QM_PARAS& input);

float _tsr_dist(const _AD_TSR_GROUP& group, const _Qm_TSR_RECT& sign);

/// Fills all of a new group but its id.
void gen_tsr_group(_AD_TSR_GROUP& group, const _Qm_TSR_RECT& sign, uint32_t frame_index);
void update_tsr_group(_AD_TSR_GROUP& group, const _Qm_TSR_RECT& sign, uint32_t frame_index);

}  // namespace qm::forward
