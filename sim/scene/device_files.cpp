/*
 * Derives a camera's settings record from the rig's geometry and writes it, along with a small
 * file per scripted network, to the device's file system. `WriteLayerFiles` ties the parts
 * together: it fills the path slots, then writes the models, the head-pose files and the settings
 * below "/layer". All of them end in `WriteDeviceFile`, which maps the device's path to the real
 * one.
 */
#include "sim/scene/device_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/device.h"
#include "platform/files.h"
#include "sim/scene/face.h"
#include "sim/scene/scripted_networks.h"

namespace sim {
namespace {

// Rounds because a product such as 1.005 * 1000 can fall just short of the whole number, and a
// plain cast would lose a millimetre.
int32_t Millimetres(double metres) { return static_cast<int32_t>(std::lround(metres * 1000)); }

/// The ground scales are taken a tenth of the frame below the horizon.
void SetGroundScales(const Rig& rig, _QM_SETTINGS& settings) {
  // Distance on flat ground of what appears in a frame row, by similar triangles: a focal length
  // of 1000 px and a camera 1.2 m up put a row 100 px below the horizon at 12000 mm. The row must
  // lie below the vanishing point.
  const auto ahead_mm = [&](double y_px) {
    return rig.focal_px * rig.camera_height_m * 1000 / (y_px - rig.vanishing.y);
  };
  const double reference_mm = ahead_mm(rig.vanishing.y + kFrameHeight / 10.0);
  // The width of ground that the frame spans at the reference distance, shared among the columns
  // of the smaller image.
  const double per_column = reference_mm * (kFrameWidth - 1) / rig.focal_px / settings.nImgWidth;
  settings.fGroundPerColumn = static_cast<float>(per_column);
  settings.fGroundPerRow =
      static_cast<float>((reference_mm - ahead_mm(kFrameHeight - 1)) / settings.nImgHeight);
  // Millimetres become columns of the smaller image, counted from its vanishing point: 1000 mm at
  // 12.5 mm per column lie 80 columns to the left.
  settings.nCarLeftCol =
      static_cast<int32_t>(settings.ptVanishing.x - settings.m_nCarLeft / per_column);
  settings.nCarRightCol =
      static_cast<int32_t>(settings.ptVanishing.x + settings.m_nCarRight / per_column);
}

}  // namespace

void WriteDeviceFile(const std::string& path, std::string_view content) {
  zq::platform::MakeDirectories(std::filesystem::path(path).parent_path().string());
  // A plain write: nothing here has to survive a power cut, and a sync per file is slow.
  std::ofstream file(zq::platform::DevicePath(path), std::ios::binary);
  // Flushed within the test because an error while writing out the buffer would go unnoticed in
  // the destructor. A file that did not open fails here too.
  if (!file.write(content.data(), static_cast<std::streamsize>(content.size())).flush()) {
    throw std::runtime_error("cannot write " + path);
  }
}

_QM_SETTINGS FactorySettings(const Rig& rig) {
  const auto focal = static_cast<float>(rig.focal_px);
  const auto cx = static_cast<float>(rig.vanishing.x);
  const auto cy = static_cast<float>(rig.vanishing.y);
  const float camera_matrix[9] = {focal, 0, cx, 0, focal, cy, 0, 0, 1};

  // Zeroed, so that members not set below have a defined value in the file.
  _QM_SETTINGS settings{};
  settings.nSrcWidth = kFrameWidth;
  settings.nSrcHeight = kFrameHeight;
  settings.nDownScaleX = settings.nDownScaleY = 2;
  settings.nImgWidth = kFrameWidth / 2;
  settings.nImgHeight = kFrameHeight / 2;
  settings.nCheckType = 1;
  settings.nCalibTag = 45;
  // In pixels of the half-size image, whereas the camera matrix, `fHorizonRow` and the focal
  // lengths stay in those of the full frame.
  settings.ptVanishing = {static_cast<int32_t>(cx / 2), static_cast<int32_t>(cy / 2)};
  settings.nDisLen2Tyre = Millimetres(rig.tyre_m);
  settings.m_nCarLen = Millimetres(rig.length_m);
  // Rounded after adding, so it may differ from the sum of the two sides: 0.9004 m each give 1801
  // here but 900 and 900 below.
  settings.m_nCarWidth = Millimetres(rig.left_m + rig.right_m);
  settings.m_nFront = Millimetres(rig.front_m);
  settings.m_nCarLeft = Millimetres(rig.left_m);
  settings.m_nCarRight = Millimetres(rig.right_m);
  settings.fFront = static_cast<float>(settings.m_nFront);
  settings.fCameraHeight = static_cast<float>(Millimetres(rig.camera_height_m));
  std::copy_n(camera_matrix, 9, settings.pfCameParam);
  settings.fHorizonRow = cy;
  settings.fFx = settings.fFy = focal;
  settings.nFocusUm = static_cast<int32_t>(focal * 3);  // 3 um pixels
  // Has to follow the assignments above: it divides by the image size and reads the vanishing
  // point and the car's sides from the record.
  SetGroundScales(rig, settings);
  return settings;
}

void WriteFactorySettings(const std::string& path, const Rig& rig) {
  const _QM_SETTINGS settings = FactorySettings(rig);
  // The record goes out as its raw bytes, so the file has the struct's layout. The explicit size
  // matters because the record contains zero bytes.
  WriteDeviceFile(path, {reinterpret_cast<const char*>(&settings), sizeof settings});
}

void WriteModelFiles(const std::string& directory) {
  for (const std::string& name : ScriptedNetworkNames()) {
    // `concat` appends without a separator, where `/` would start a new path component.
    WriteDeviceFile((std::filesystem::path(directory) / name).concat(".bin"), name + "\n");
  }
}

_ObjectEventDetectConfig WriteLayerFiles(const Rig& rig) {
  // Some slots share a file, such as the two BSD ones. The head-pose slot names a directory
  // instead.
  static constexpr std::pair<QmPathSlot, const char*> kFiles[] = {
      {QM_PATH_ADAS_MODEL, "adas_detect.bin"},
      {QM_PATH_ADAS_SETTINGS, "adas_track.bin"},
      {QM_PATH_BSD_MODEL, "bsd_detect.bin"},
      {QM_PATH_BSD_RIGHT_FRONT_MODEL, "bsd_detect.bin"},
      {QM_PATH_FISHEYE_FRONT_MODEL, "fisheye_bsd_detect.bin"},
      {QM_PATH_FISHEYE_MODEL, "fisheye_bsd_detect.bin"},
      {QM_PATH_BELT_MODEL, "belt_detect.bin"},
      {QM_PATH_OVERBOARD_MODEL, "overboard_detect.bin"},
      {QM_PATH_DSM_FACE_MODEL, "dsm_face_detect.bin"},
      {QM_PATH_FACE_LANDMARKS_MODEL, "dsm_face_landmarks_detect.bin"},
      {QM_PATH_EYE_LANDMARKS_MODEL, "dsm_eye_landmarks_detect.bin"},
      {QM_PATH_FACE_VERIFICATION_MODEL, "dsm_face_verification_detect.bin"},
      {QM_PATH_HEAD_POSE_DIR, "data_68kp"},
      {QM_PATH_CARGO_MODEL, "cargo_detect.bin"},
      {QM_PATH_WATER_NOZZLE_MODEL, "injector_detect.bin"},
      {QM_PATH_WATER_MODEL, "water_detect.bin"},
      {QM_PATH_DSM_BELT_CHANNEL_MODEL, "belt_detect_ex.bin"},
      {QM_PATH_DSM_SMOKE_MODEL, "dsm_smoke_detect.bin"},
      {QM_PATH_DSM_CALL_MODEL, "dsm_call_detect.bin"},
      {QM_PATH_DSM_BELT_MODEL, "dsm_belt_detect.bin"},
      {QM_PATH_PHONE_MODEL, "phone_detect.bin"},
      {QM_PATH_WHEEL_MODEL, "wheel_detect.bin"},
      {QM_PATH_PASSENGER_MODEL, "passenger_flow.bin"},
      {QM_PATH_TSR_MODEL, "tsr_detect.bin"},
      {QM_PATH_HEAD_BLUR_MODEL, "headblur_detect.bin"},
      {QM_PATH_FACE_COUNT_MODEL, "face_count.bin"},
      {QM_PATH_HEAD_MODEL, "head_detect.bin"},
  };
  // Slots that the table does not list stay empty strings.
  _ObjectEventDetectConfig config{};
  for (const auto& [slot, name] : kFiles) {
    std::snprintf(config.szPathName[slot], sizeof config.szPathName[slot], "/layer/%s", name);
  }
  WriteModelFiles("/layer");
  // Takes its path from the config, as does the next call, so the loop must have filled the slots
  // by now.
  WriteHeadPoseFiles(config.szPathName[QM_PATH_HEAD_POSE_DIR]);
  WriteFactorySettings(config.szPathName[QM_PATH_ADAS_SETTINGS], rig);
  return config;
}

}  // namespace sim
