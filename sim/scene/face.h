// The driver's face: a linear shape model of the 68 landmarks, from which come both the head-pose
// files that the library loads and the landmarks that the scripted networks show it.

#pragma once

#include <array>
#include <string>

#include "sim/scene/scene.h"

namespace sim {

inline constexpr int kLandmarks = 68;
using Landmarks = std::array<Point, kLandmarks>;

/// A face at one moment, in the pixels of whichever image holds it.
struct Face {
  Box box;
  double yaw_deg = 0, pitch_deg = 0;
  double eye_opening = 0.3, mouth_opening = 0;
};

Face FaceOf(const Driver& driver, double t_s);
Landmarks LandmarksOf(const Face& face);

/// An opening's height over its width as the camera sees it, with the head turned.
double Foreshortened(double opening, const Face& face);

Box PhoneBox(const Face& face);
Box CigaretteBox(const Face& face);
Box BeltBox(const Face& face);

/// Writes the twelve head-pose matrices into a directory of the device. Throws on failure.
void WriteHeadPoseFiles(const std::string& directory);

}  // namespace sim
