/*
 * Times the detector on one forward and one driver picture, with networks that compute once and
 * then repeat their answer. Each benchmark draws a scripted scene, gives the detector its model
 * paths, initialises it and then processes the same picture over and over. A check of the result
 * turns a run that detected too little into an error.
 */
#include <memory>
#include <string>

#include "bench/bench.h"
#include "platform/pool_frame.h"
#include "sim/scene/device_files.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"
#include "src/common/camera_crops.h"
#include "src/common/engine_slots.h"
#include "src/detect/object_detect_process.h"

namespace {

using qm::detect::QmObjectDetectProcess;
using HostFrame = zq::platform::PoolFrame;

/// The model file of a scripted network that answers once. Its layers then stay as they are, so
/// only the library's time is measured.
std::string FrozenModel(const std::string& name) {
  zq::platform::Network network = sim::ScriptedNetwork(name);
  // The closure keeps the old function before it is replaced, and the flag sits behind a shared
  // pointer so that copies of the closure agree on whether the network has answered. A run that
  // gives false leaves the flag down, and the next call runs the network again.
  network.run = [run = network.run, answered = std::make_shared<bool>()](const auto& input,
                                                                         auto& layers) {
    if (!*answered) *answered = run(input, layers);
    return true;
  };
  zq::platform::RegisterNetwork("frozen_" + name, network);
  const std::string path = "/frozen/" + name + ".bin";
  sim::WriteDeviceFile(path, "frozen_" + name + "\n");
  return path;
}

/// A detector, and a camera picture of a scene.
struct Channel {
  Channel(const sim::Scene& scene, sim::Camera camera) {
    qm::QmCnnInit();
    hd_gfx_init();
    sim::PlayScene(scene);
    sim::DrawFrame(scene, camera, 0, *picture.get());
  }

  void Process(HostFrame& frame) { detector.QmProcessObjectDetectData(frame.get(), data.get()); }

  HostFrame picture{qm::kCameraWidth, qm::kCameraHeight};
  QmObjectDetectProcess detector;
  std::unique_ptr<qm::DetectData> data = std::make_unique<qm::DetectData>();
};

void DecodeForward(benchmark::State& state) {
  sim::Scene scene;
  // The lateral places run from 4.0 * 0 - 18 = -18 to 4.0 * 9 - 18 = 18, so the ten cars stand
  // abreast.
  for (int i = 0; i < 10; ++i) scene.road_users.push_back({sim::Kind::kCar, 60, 0, 4.0 * i - 18});
  Channel channel(scene, sim::Camera::kForward);
  channel.detector.QmSetModelPathName(FrozenModel("adas_detect").c_str());
  channel.detector.QmObjectDetectProcessInit(DATA_CHANNEL_TYPE_ADAS, DATA_CHANNEL_ADAS);
  HostFrame frame(1024, 512);
  qm::QmVideoProcess::QmResizeImage(channel.picture.get(), frame.get());

  // This first call runs the scripted network and fills the layers, so it stays ahead of the
  // allocation guard and the timed loop.
  channel.Process(frame);
  if (channel.data->tOutInfo.nObjectNum != 20) state.SkipWithError("not ten bodies and ten tails");
  const bench::ExpectNoAllocation no_allocation(state);
  for (auto _ : state) channel.Process(frame);
}

/// The costliest case: mode 1, which cuts its own windows and checks two belts, with the feature.
void DriverFrame(benchmark::State& state) {
  sim::Scene scene;
  scene.driver.x_px = 896;
  scene.driver.phone = scene.driver.cigarette = 1;
  Channel channel(scene, sim::Camera::kDriver);
  QmObjectDetectProcess& detector = channel.detector;
  detector.QmSetHeadPoseConfPathName(
      sim::WriteLayerFiles(scene.rig).szPathName[QM_PATH_HEAD_POSE_DIR]);
  detector.QmSetDsmFaceDetectModelPathName(FrozenModel("dsm_face_detect").c_str());
  detector.QmSetFaceLandMarksModelPathName(FrozenModel("dsm_face_landmarks_detect").c_str());
  detector.QmSetEyeLandMarksModelPathName(FrozenModel("dsm_eye_landmarks_detect").c_str());
  detector.QmSetFaceVerificationModelPathName(FrozenModel("dsm_face_verification_detect").c_str());
  detector.QmSetDsmSmokeDetectModelPathName(FrozenModel("dsm_smoke_detect").c_str());
  detector.QmSetDsmCallDetectModelPathName(FrozenModel("dsm_call_detect").c_str());
  detector.QmSetDsmBeltDetectModelPathName(FrozenModel("dsm_belt_detect").c_str());
  detector.QmObjectDetectProcessInit(DATA_CHANNEL_TYPE_DSM, DATA_CHANNEL_DSM);
  detector.SetFaceVerify(true);

  // The mode outlives this detector, so it goes back to 0 after the loop; benchmarks run later in
  // the process would otherwise inherit mode 1.
  qm::QmSetDsmMode(1);
  for (auto _ : state) channel.Process(channel.picture);
  qm::QmSetDsmMode(0);
  if (channel.data->nFaceLandMarkNum == 0) state.SkipWithError("no face was analysed");
}

// The last number is the highest median ratio to the reference's time that passes: 1.5 is kept,
// 1.51 is over.
const bench::Case kDecodeForward("decode_forward", DecodeForward, 1.5);
const bench::Case kDriverFrame("driver_frame", DriverFrame, 6);

}  // namespace
