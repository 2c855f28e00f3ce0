#pragma once

#include "src/common/forward_state.h"
#include "src/forward/core/data_bus.h"

/// Keeps the own vehicle's record (`get_self_status`) up to date: speed, turning, the lanes, and
/// the vanishing point, both the one to use in this frame and the one learned over the whole run.
/// Forward worker thread only.
namespace qm::forward {

/// The value of a line distance while that line is missing.
constexpr float kNoLineDistM = -10.0f;

/// Starts the record from the current settings and speed.
void init_self_status();

/// Takes the current frame in. One that is slightly older than the last is ignored. After enough
/// fast, straight driving this corrects the vanishing point of the live settings.
void refresh_self_staus(const __AD_DATA_BUS& bus);

/// The column of the direction of travel.
float get_vanish_x();

/// Reported distances are advanced by this latency, s.
void qm_set_time_compensation(float seconds) ADAS_REQUIRES(g_forward_state_mutex);

/// Sets the own vehicle's nominal width together with the latency.
void QmSetVehicleWidth(float width_m, const float* compensation_s)
    ADAS_REQUIRES(g_forward_state_mutex);

/// 1 is the normal mode; see `kPedestrianWorkMode`.
void qm_set_work_mode(int mode) ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm::forward
