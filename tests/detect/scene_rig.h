#pragma once

#include <cmath>
#include <string>

#include "sim/scene/device_files.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"
#include "tests/detect/detector_rig.h"

namespace qm::detect {

/// A detector that runs the scripted networks, and the part of the frame intake that feeds it.
struct SceneRig : DetectorRig {
  SceneRig() {
    sim::PlayScene(scene);
    // An earlier test may have put in a network of its own, which reads what that test held.
    for (const std::string& name : sim::ScriptedNetworkNames()) {
      zq::platform::RegisterNetwork(name, sim::ScriptedNetwork(name));
    }
    sim::WriteModelFiles("/models");
  }

  static std::string Model(const std::string& name) { return "/models/" + name + ".bin"; }

  /// Shows the detector `region` of the scene's camera picture, scaled to `size`.
  int Show(sim::Camera camera, ImageSize size, _QM_RECT region = kWholeCamera, double t_s = 0) {
    sim::PlayScene(scene);
    sim::DrawFrame(scene, camera, t_s, *picture.get());
    picture->count += 20;
    picture->timestamp = 1000 + std::lround(t_s * 1000);
    HostFrame slot(size.width, size.height);
    EXPECT_EQ(QmVideoProcess::QmCropImage(picture.get(), slot.get(), region.x, region.y,
                                          region.width, region.height),
              0);
    return Process(slot.get(), static_cast<float>(scene.speed_kmh.At(t_s)));
  }

  sim::Scene scene;
  HostFrame picture{kCameraWidth, kCameraHeight};
};

/// Whether an object's edges are those of a box in the camera picture, halved, plus a half.
inline testing::AssertionResult IsAt(const _QM_ALGINPUTOBJECT& object, const sim::Box& box) {
  return HasEdges(
      object, {box.left / 2 + 0.5, box.top / 2 + 0.5, box.right / 2 + 0.5, box.bottom / 2 + 0.5},
      0.2);
}

}  // namespace qm::detect
