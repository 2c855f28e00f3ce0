#pragma once

#include "src/forward/core/frame.h"

/// What is assumed about an object's real size, and the distances that follow from it.
/// Sizes are in metres unless their name says mm; distances are in metres from the camera.
namespace qm::forward {

/// Whether a measured size lies in the range of the group's class. Samples learned under another
/// class, whose mean lies outside that range, are forgotten on the way.
bool valid_group_width(float width_mm, _AD_GROUP& group);
bool valid_group_height(float height_mm, _AD_GROUP& group);

/// Hold a vehicle's size within its class's range; other objects are not limited.
float limit_group_lower_width(float width_mm, const _AD_GROUP& group);
float limit_group_upper_width(float width_mm, const _AD_GROUP& group);
float limit_group_lower_height(float height_mm, const _AD_GROUP& group);
float limit_group_upper_height(float height_mm, const _AD_GROUP& group);

/// The learned width once there are enough samples, else the class's usual one held within the
/// group's band.
float get_group_width(const _AD_GROUP& group);

/// The mean of the samples, or without any the class's default.
float GetDefaultWidth(const _AD_GROUP& group);
float GetDefaultHeight(const _AD_GROUP& group);

float get_default_length(const _AD_GROUP& group);
inline float get_group_length(const _AD_GROUP& group) { return get_default_length(group); }

/// The distance at which the assumed size would look like the group's tail.
float GetDefaultDistByWidth(const Frame& frame, const _AD_GROUP& group);
float GetDefaultDistByHeight(const Frame& frame, const _AD_GROUP& group);

/// Fix the group's size at its learned mean, and return the distance that it gives.
float AchieveWorldWidth(const Frame& frame, _AD_GROUP& group);
float AchieveWorldHeight(const Frame& frame, _AD_GROUP& group);

/// The pixels that a vehicle's real size is seen under: its tail where that is large enough, else
/// its box. For any other object, its box.
BoxSize VehiclePixelSize(const Frame& frame, const _AD_GROUP& group);

/// The pixels that any object's real width is seen under.
float PixelWidth(const Frame& frame, const _AD_GROUP& group);

/// The own vehicle's nominal width. It is only stored.
void QmSetVehicleNorWidth(float width_m);
float QmGetVehicleNorWidth();

/// Widens or narrows the size bands by 5 % when the box has grown or shrunk markedly against
/// `last_area_px` and the measured size has left its band; the size then becomes the new edge.
void ModifyGroupDisPara(const Frame& frame, float last_area_px, _AD_GROUP& group);

}  // namespace qm::forward
