// The settings, INI and camera files: each is read, and then used as the library would use it.
//
// Input: a byte that picks a row of `kFiles`, then the file's content. For the binary settings
// file the content is patches to the factory's.

#include <string>

#include "adas/forward_warning.h"
#include "adas/layer_device.h"
#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/file_ini.h"
#include "adas_svc/params/param_store.h"
#include "platform/files.h"
#include "sim/scene/device_files.h"
#include "src/camera/camera_text_file.h"
#include "src/camera/rig.h"
#include "src/common/profile.h"
#include "tests/fuzz/channel_drive.h"
#include "tests/fuzz/fuzz_target.h"

namespace fuzz {
namespace {

using namespace qm::camera;

// A fixed ray and pixel for the lens and pose readers below, so that from one input to the next
// only the file's content changes what they compute.
constexpr double kRay[] = {0.3, -0.4, 0.8};
constexpr double kPixel[] = {200, 500};

/// Something for every camera to warn of.
sim::Scene BusyScene() {
  sim::Scene scene;
  scene.speed_kmh = 60;
  scene.x_m = {{0, 0.6}, {1, 1.2}};
  scene.road.crosswalks = {{12}};
  scene.road_users = {{sim::Kind::kCar, 25}, {sim::Kind::kPerson, 18, 0, 1.5}};
  scene.figures = {{sim::Camera::kRightRear}};
  scene.driver.eye_opening = 0.05;
  return scene;
}

void Drive(int channel, const std::function<void(int)>& before_frame = nullptr) {
  constexpr int kFramesToConfirmATarget = 7;
  ChannelDrive::Instance().Drive(channel, BusyScene(), kFramesToConfirmATarget, 0.12, before_frame);
}

// The three queries run once, at frame 0. The path goes unused, and the parameter is there to fit
// `File::use`.
void UseSettings(const char*) {
  Drive(DATA_CHANNEL_ADAS, [](int frame) {
    if (frame != 0) return;
    _CameraCalibration installation;
    _CalibrationPoint vanishing;
    _LinePoint line;
    QmGetCameraCalibrationInfo(&installation);
    QmGetVanishPoint(&vanishing);
    QmGetDistanceLine(&line, 10'000, 2000);
  });
}

void UseWarnings(const char* path) {
  QmSetWarnConfPathName(path);
  Drive(DATA_CHANNEL_ADAS);
}

void UseDriverThresholds(const char*) {
  Drive(DATA_CHANNEL_DSM, [](int frame) {
    if (frame == 0) QmCommonInit();
  });
}

void UseHeadModel(const char*) { Drive(DATA_CHANNEL_DSM); }
void UseBlindSpot(const char*) { Drive(DATA_CHANNEL_BSD_RIGHT_REAR); }
void UseDeviceSettings(const char*) { QmCommonInit(); }

// Sends the configuration back exactly as it was read, so the setter is tried with whatever values
// the loader made of the file.
void UseNetwork(const char*) {
  _NetConf conf;
  LoadNetConf();
  QmGetNetConf(&conf);
  QmSetNetConf(&conf);
}

// Puts a companion file beside the INI that holds its size as decimal text: for 120 bytes,
// `/usr_data/cover.ini.len` holds "120". The size can be dereferenced because `Run` has written
// the file just before this call.
void UseOcclusion(const char* path) {
  sim::WriteDeviceFile(path + std::string(".len"), std::to_string(*zq::platform::FileSize(path)));
  zq::rpc::zq_svc_param_mgr::ReadOccIni();
}

/// Whatever else the file holds, a value that is set is there after a store and a load.
void EditLayerIni(const char* path) {
  qm::CProfile ini(path);
  std::string key, value;
  // Walks the sections and reads the first key of each, both as an integer and as a number. The
  // values may be anything, so they are dropped. A section for which `FirstKeyName` returns 0 is
  // passed over.
  for (const char* name = ini.FirstSectionName(); name != nullptr; name = ini.NextSectionName()) {
    if (ini.FirstKeyName(name, &key, &value) == 0) continue;
    static_cast<void>(ini.GetProperty(name, key.c_str(), 0));
    static_cast<void>(ini.GetNumber(name, key.c_str(), 0));
  }
  ini.SetProperty("section", "key", 42);
  ASSERT_EQ(ini.store(), 0);
  // A second `CProfile` reads the file again, so the 42 has to come from the disk and not from the
  // object that set it.
  EXPECT_EQ(qm::CProfile(path).GetProperty("section", "key", 0), 42);
}

/// The same, for a key that exists.
void EditServiceIni(const char* path) {
  zq::rpc::CFileIni ini;
  if (!ini.Load(path)) return;
  ini.I32_Read("section", "key", 0);
  if (!ini.I32_Write("section", "key", 42)) return;
  ASSERT_TRUE(ini.Save() && ini.Load(path));
  EXPECT_EQ(ini.I32_Read("section", "key", 0), 42);
}

void UseCameraText(const char* path) {
  // The rig outlives one input, so it is cleared first; otherwise a file that sets only some
  // values would be mixed with those of an earlier input.
  Rig() = {};
  ASSERT_EQ(read_camera_txt(path), 0);
  const float ground[] = {1500, 4000};
  for (int camera = 0; camera < kCameraCount; ++camera) {
    // The ground point is projected with the calibration just read, and the resulting pixel goes
    // back through both inverse functions. A broken calibration thus feeds its own odd pixels into
    // them.
    static_cast<void>(img_point_to_world_bearing(camera, world_to_pic(camera, ground)));
    static_cast<void>(img_to_bearing(camera, world_to_pic_2D(camera, ground)));
  }
}

void UseOmniLens(const char* path) {
  Camera_Model_Cam_Int_Struct lens{};
  double out[3];
  // A result other than 0 means that the file was refused, and then the lens is not used. A lens
  // that was accepted must stand a projection in both directions, whatever its numbers are.
  if (Load_Camera_Model_Int(&lens, path) != 0) return;
  Cam_Ray_To_Image_Point(out, kRay, &lens);
  Image_Point_To_Cam_Ray(out, kPixel, &lens);
}

void UseTableLens(const char* path) {
  _QM_INTRISIC lens;
  double out[3];
  qmLoadIntrinsic(path, lens);
  Cam_Ray_To_Image_Point_look_table(out, kRay, lens);
  Image_Point_To_Cam_Ray_look_table(out, kPixel, lens);
}

void UsePose(const char* path) {
  Camera_Model_Ext_Struct model{};
  double out[3];
  if (Load_Camera_Model_Ext(&model, path) != 0) return;
  Sync_Camera_Model_Ext(&model);
  Cam_Ray_To_World_Ray(out, kRay, &model);
}

Bytes AsGiven(Input& input) { return input.Rest(); }

// Patches the bytes of a complete factory record instead of taking the input as the file, so that
// a short input can alter a few fields and leave the others plausible.
Bytes PatchedSettings(Input& input) {
  const _QM_SETTINGS settings = sim::FactorySettings({});
  const zq::rpc::ByteView bytes = zq::rpc::BytesOf(settings);
  return input.Patched({bytes.begin(), bytes.end()});
}

// One row of the table: where `Run` writes the content, what then uses it, and how the content is
// made from the input. A row that names no `content` takes the rest of the input as it is.
struct File {
  const char* path;
  void (*use)(const char* path);
  Bytes (*content)(Input&) = AsGiven;
};

// The corpus depends on this order.
constexpr File kFiles[] = {
    {"/layer/adas_track.bin", UseSettings, PatchedSettings},
    {"/layer/warn.ini", UseWarnings},
    {"./dsm.ini", UseDriverThresholds},
    {"/layer/data_68kp/maxGt_68kp.txt", UseHeadModel},
    {"./right_img_point.ini", UseBlindSpot},
    {"./right_muck_para.ini", UseBlindSpot},
    {"./device_init.ini", UseDeviceSettings},
    {"/backup/network/ifcfg-eth0", UseNetwork},
    {"/usr_data/cover.ini", UseOcclusion},
    {"/tmp/layer.ini", EditLayerIni},
    {"/tmp/service.ini", EditServiceIni},
    {"/tmp/calpara_intrinsic.txt", UseCameraText},
    {"/tmp/omni_lens.txt", UseOmniLens},
    {"/tmp/table_lens.txt", UseTableLens},
    {"/tmp/pose.txt", UsePose},
};

}  // namespace

// The factory's files must exist before the copy is taken, and the copy must be taken before the
// file is overwritten. At the end the path is removed first and written again only if there was a
// copy, so a path that held no file is left without one, and the next input starts from the same
// files.
void Run(Input& input) {
  ChannelDrive::Instance();  // writes the factory's files
  const File& file = input.OneOf(kFiles);
  const auto factory_content = zq::platform::ReadTextFile(file.path);
  const Bytes content = file.content(input);
  sim::WriteDeviceFile(file.path, std::string(content.begin(), content.end()));

  file.use(file.path);

  zq::platform::RemovePath(file.path);
  if (factory_content) sim::WriteDeviceFile(file.path, *factory_content);
}

}  // namespace fuzz
