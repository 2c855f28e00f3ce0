#pragma once

#include "src/forward/core/frame.h"

/// Brings a group's box into the current frame, from its detection and the flow of its points.
namespace qm::forward {

/// The box that a group matched in this frame should take: normally its detection, but not where
/// that has jumped in size against what is known of the object.
Box ChooseMatchedBox(const Frame& frame, const _AD_GROUP& group);

/// The box carried on by the flow, and corrected by the detection when there is one.
Box update_group_contour(const Frame& frame, const _AD_GROUP& group);

/// Smooths `box` and makes it the group's.
void AdoptBox(const Frame& frame, _AD_GROUP& group, Box box);

Box set_in_rect(const Frame& frame, const Box& box);

/// Whether `box` is to be believed in width or in height: whether it is nearer than the group's box
/// to what the learned size leads to expect. At the image's sides the width always is.
bool choose_w_code(const Frame& frame, const _AD_GROUP& group, const Box& box);
bool choose_h_code(const _AD_GROUP& group, const Box& box);

/// The mean of the newest sizes in `stBoxSizeRing`, which must not be empty. The window is long for
/// a far object in a still scene.
BoxSize QmSmoothDetectBoxWidth(const Frame& frame, const _AD_GROUP& group);

}  // namespace qm::forward
