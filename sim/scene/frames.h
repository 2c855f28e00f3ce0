// Pictures of a scene: simple, but recognisable, and textured, since a flat picture reads as a
// covered camera.

#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "adas/video_frame.h"
#include "sim/scene/scene.h"

namespace sim {

/// Draws what `camera` sees at `t_s` into a 1280 x 720 pool frame, and tags it for the scripted
/// networks. The frame's count and time stamp are the caller's to set.
void DrawFrame(const Scene& scene, Camera camera, double t_s, _HD_VIDEO_FRAME& frame);

/// Only tags the frame, for a long run that looks at no pixels after the first frame's.
void TagFrame(Camera camera, double t_s, const _HD_VIDEO_FRAME& frame);

/// A 768 x 512 JPEG for registering a driver, whom the scripted networks know by the face's
/// shade. Identity 0 is a picture of nobody.
std::vector<uint8_t> Portrait(int identity, int face_px = 300);

struct PortraitFace {
  Box box;
  int identity;
};

/// Finds the face in a scaled copy of a portrait.
std::optional<PortraitFace> ReadPortrait(const uint8_t* luma, int width, int height);

/// Where the cabin camera sees things.
inline constexpr Box kCabinHead{720, 120, 860, 280};
inline constexpr Box kCabinBody{660, 290, 940, 640};
inline constexpr Box kCabinWheel{300, 380, 600, 640};
inline constexpr Box kCabinPhone{600, 270, 670, 380};

}  // namespace sim
