#pragma once

#include "src/common/forward_state.h"
#include "src/common/geometry_types.h"
#include "src/common/settings.h"

/// Ways to produce the forward camera's settings from a vanishing point. Points are in working
/// pixels. Those that follow the lane detector's estimate run on the forward worker thread.
namespace qm::forward {

/// Feeds the lane detector's point into a slow average, but only above 60 km/h, and returns that
/// average. `count` grows by one for a sample that was taken.
_QM_FLOAT_POINT GenVanishingPoint(int& count) ADAS_REQUIRES(g_forward_state_mutex);

/// Collects the lane detector's point; every 101 samples their mean regenerates `settings`.
/// True when it did.
bool Qm_Can_Gen_Settings(_QM_SETTINGS& settings) ADAS_REQUIRES(g_forward_state_mutex);

/// Follows the lane detector's point with a quick average, which from the 51st sample on
/// regenerates `settings` in every call. True when it did.
bool QmSelfGenSettings(_QM_SETTINGS& settings) ADAS_REQUIRES(g_forward_state_mutex);

/// Where the camera sits in the vehicle; all in mm.
struct VehicleDimensions {
  float length;
  float width;
  float to_left_side;
  float to_right_side;
  float to_front;
  float to_tyre;
  float camera_height;
};

/// Fills `settings` for a level camera whose vanishing point is the image's centre.
void GenInitSettings(const float (&camera_matrix)[9], const VehicleDimensions& car,
                     _QM_SETTINGS& settings);

/// The direction of travel projected through the camera's angles and matrix, in camera pixels and
/// not normalised.
_QM_FLOAT_POINT qmGetVanishingPoint(const _QM_SETTINGS& settings);

/// The vanishing row implied by a road point seen at `point`, `distance_m` ahead of the vehicle's
/// front. False, leaving `row` alone, when that row would lie above the image.
bool modify_vpt_y(const _QM_SETTINGS& settings, _QM_FLOAT_POINT point, float distance_m,
                  float& row);

/// The same for a distance from the camera, with the current settings; -1 for none.
float reverse_vpt_y(_QM_FLOAT_POINT point, float camera_distance_m)
    ADAS_REQUIRES(g_forward_state_mutex);

}  // namespace qm::forward
