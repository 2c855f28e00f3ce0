// What the scripted networks have in common.

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/networks.h"
#include "sim/scene/scene.h"
#include "sim/scene/tensors.h"

namespace sim {

/// What one input image shows.
struct Shot {
  const Scene& scene;
  const zq::platform::NetworkInput& input;
  /// The input's own tag or, for an image warped on the CPU, that of the thread's last input.
  zq::platform::FrameTag tag;
  /// Set while the thread works on a registration picture, whose pixels are all there is to go by.
  bool is_portrait;

  Camera camera() const { return static_cast<Camera>(tag.camera); }
  double t_s() const { return tag.scene_time_s; }
  /// False when the input is another camera's, or its lens is covered.
  bool Shows(Camera wanted) const;

  /// Between the camera frame's pixels and the input's.
  Point ToInput(Point point) const;
  Point ToFrame(Point point) const;
  Box ToInput(const Box& box) const;
};

/// Something for a detector to find, in the camera frame's pixels.
struct Visible {
  int class_index;
  Box box;
};

struct Script {
  std::string name;
  std::vector<Layer> layers;
  std::function<void(const Shot&, std::vector<Layer>&)> answer;
};

/// Maps to the input's pixels, with the scene's noise.
std::vector<Detection> Detect(const Shot& shot, const std::vector<Visible>& visible);

/// A detector of whatever `look` finds.
Script Detector(std::string name, const DetectorShape& shape,
                std::function<std::vector<Visible>(const Shot&)> look);

/// A classifier that is sure of whichever class `choose` names.
Script Classifier(std::string name, int classes, std::function<int(const Shot&)> choose);

std::vector<Script> ForwardScripts();
std::vector<Script> DriverScripts();
std::vector<Script> BodyScripts();

}  // namespace sim
