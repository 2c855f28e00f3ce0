/*
 * Builds the byte records that configure the service and lays out the device's folder that it
 * starts from. Function names are looked up in Functions() and settings in kFields; a name missing
 * from its table throws std::invalid_argument. LayOutDevice has to run before the service starts,
 * as it empties the volatile directories and packs the models. Terminal does that in its
 * constructor and sends the requests later, during Boot.
 */
#include "sim/desk/terminal_setup.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "adas/service.h"
#include "platform/device.h"
#include "platform/files.h"
#include "sim/scene/device_files.h"
#include "sim/scene/face.h"

namespace sim {
namespace {

using Init = CVemla_tagAlgoInitParam;

constexpr uint8_t kValid = 0x55;
constexpr uint8_t kFisheye = 1;

// The initial parameters: a head, then the records at these offsets.
constexpr uint8_t kInitialVersion = 0x22;
// Each offset counts from the start of the request. The records thus take 56, 8, 40 and 68 bytes:
// 96 - 40, 104 - 96, 144 - 104 and 212 - 144.
constexpr size_t kWarn = 40, kCamera = 96, kExt = 104, kExt2 = 144, kInitialBytes = 212;

// One number in the initial parameters: where it goes, how wide it is and what is sent when a
// scene does not set it. A factory value is in the field's own unit: 4 for eyes_closed_hs is 2 s,
// 35 for collision_ds is 3.5 s.
struct Field {
  const char* name;  // null for one that scenes do not set
  size_t offset;
  size_t bytes;
  uint16_t factory_value;
};

// Times are in the unit that their name ends with: s, ds (tenths) or hs (halves).
constexpr Field kFields[] = {
    {"eyes_closed", kWarn + 0, 1, 2},
    {"eyes_closed_hs", kWarn + 1, 1, 4},
    {"eyes_closed_interval_s", kWarn + 2, 2, 60},
    {"eyes_closed_from_kmh", kWarn + 4, 1, 30},
    {"yawn", kWarn + 5, 1, 2},
    {"yawn_interval_s", kWarn + 6, 2, 60},
    {"yawn_hs", kWarn + 8, 1, 4},
    {"yawn_from_kmh", kWarn + 9, 1, 30},
    {"distraction", kWarn + 10, 1, 2},
    {"distraction_hs", kWarn + 11, 1, 10},
    {"distraction_interval_s", kWarn + 12, 2, 180},
    {"distraction_from_kmh", kWarn + 14, 1, 60},
    {"call", kWarn + 15, 1, 2},
    {"call_interval_s", kWarn + 16, 2, 180},
    {"call_hs", kWarn + 18, 1, 10},
    {"call_from_kmh", kWarn + 19, 1, 30},
    {"smoking", kWarn + 20, 1, 2},
    {"smoking_hs", kWarn + 21, 1, 4},
    {"smoking_interval_s", kWarn + 22, 2, 180},
    {"smoking_from_kmh", kWarn + 24, 1, 30},
    {"driver_camera_covered", kWarn + 25, 1, 2},
    {"driver_camera_covered_s", kWarn + 26, 1, 100},
    {"driver_camera_covered_from_kmh", kWarn + 27, 1, 30},
    {"driver_camera_covered_interval_s", kWarn + 28, 2, 3600},
    {"absence", kWarn + 30, 1, 2},
    {"absence_s", kWarn + 31, 1, 100},
    {"absence_interval_s", kWarn + 32, 2, 3600},
    {"absence_from_kmh", kWarn + 34, 1, 30},
    {"collision", kWarn + 35, 1, 1},
    {"collision_ds", kWarn + 36, 1, 35},
    {"collision_from_kmh", kWarn + 37, 1, 30},
    {"collision_interval_ds", kWarn + 38, 2, 150},
    {"headway", kWarn + 40, 1, 1},
    {"headway_ds", kWarn + 41, 1, 10},
    {"headway_interval_ds", kWarn + 42, 2, 150},
    {"headway_from_kmh", kWarn + 44, 1, 30},
    {"lane_departure", kWarn + 45, 1, 1},
    {"lane_departure_interval_ds", kWarn + 46, 2, 150},
    {"lane_departure_distance_code", kWarn + 48, 1, 1},
    {"lane_departure_from_kmh", kWarn + 49, 1, 30},

    {nullptr, kExt + 0, 1, kValid},
    {nullptr, kExt + 1, 1, 40},  // size
    {nullptr, kExt + 2, 2, 18},  // version
    {"distraction_left_deg", kExt + 4, 1, 35},
    {"distraction_right_deg", kExt + 5, 1, 35},
    {"distraction_up_deg", kExt + 6, 1, 90},
    {"distraction_down_deg", kExt + 7, 1, 90},
    {"overboard", kExt + 8, 1, 0},
    {"overboard_s", kExt + 9, 1, 4},
    {"overboard_interval_s", kExt + 10, 2, 300},
    {"overboard_from_kmh", kExt + 12, 1, 30},
    {"belt", kExt + 13, 1, 0},
    {"belt_s", kExt + 14, 1, 10},
    {"belt_from_kmh", kExt + 15, 1, 30},
    {"belt_interval_s", kExt + 16, 2, 300},
    {"cabin_phone", kExt + 18, 1, 0},
    {"cabin_phone_s", kExt + 19, 1, 3},
    {"cabin_phone_interval_s", kExt + 20, 2, 300},
    {"cabin_phone_from_kmh", kExt + 22, 1, 30},
    {"hands_off", kExt + 23, 1, 0},
    {"hands_off_s", kExt + 24, 1, 2},
    {"hands_off_from_kmh", kExt + 25, 1, 30},
    {"hands_off_interval_s", kExt + 26, 2, 300},
    {"eyes_masked", kExt + 28, 1, 0},
    {"eyes_masked_s", kExt + 29, 1, 10},
    {"eyes_masked_interval_s", kExt + 30, 2, 60},
    {"eyes_masked_from_kmh", kExt + 32, 1, 30},
    {"blind_spot", kExt + 33, 1, 0},
    {"blind_spot_until_kmh", kExt + 34, 1, 30},
    {"blind_spot_from_kmh", kExt + 35, 1, 1},
    {"blind_spot_interval_s", kExt + 36, 2, 300},

    {nullptr, kExt2 + 0, 1, 5},  // version
    {nullptr, kExt2 + 1, 1, kValid},
    {"pedestrian", kExt2 + 2, 1, 0},
    {"pedestrian_s", kExt2 + 3, 1, 1},
    {"pedestrian_interval_s", kExt2 + 4, 2, 60},
    {"pedestrian_until_kmh", kExt2 + 6, 1, 50},
    {"crosswalk", kExt2 + 8, 1, 0},
    {"crosswalk_interval_s", kExt2 + 10, 2, 60},
    {"crosswalk_until_kmh", kExt2 + 12, 1, 50},
    {"urban_collision", kExt2 + 20, 1, 0},
    {"urban_collision_ds", kExt2 + 21, 1, 1},
    {"urban_collision_interval_s", kExt2 + 22, 2, 60},
    {"urban_collision_until_kmh", kExt2 + 24, 1, 200},
    {"urban_collision_from_kmh", kExt2 + 25, 1, 30},
    {"misalignment", kExt2 + 26, 1, 0},
    {"misalignment_s", kExt2 + 27, 1, 100},
    {"misalignment_interval_s", kExt2 + 28, 2, 3600},
    {"misalignment_until_kmh", kExt2 + 30, 1, 200},
    {"misalignment_from_kmh", kExt2 + 31, 1, 30},
    {"road_camera_covered", kExt2 + 50, 1, 0},
    {"road_camera_covered_s", kExt2 + 51, 1, 100},
    {"road_camera_covered_interval_s", kExt2 + 52, 2, 36000},
    {"road_camera_covered_until_kmh", kExt2 + 54, 1, 200},
    {"road_camera_covered_from_kmh", kExt2 + 55, 1, 30},
    {"driver_belt", kExt2 + 65, 1, 0},
};

// Writes low byte first: 300 in two bytes gives 0x2C, 0x01, and -5 gives 0xFB, 0xFF. Higher bits
// are dropped, so the value has to fit; 300 in one byte would become 44. Writing past the record's
// end throws.
void Put(Bytes& record, size_t offset, size_t bytes, int64_t value) {
  for (size_t i = 0; i < bytes; ++i) record.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Turns the rig's metres into whole centimetres. None of these bytes appears in kFields, so the
// settings and the installation cannot overwrite each other, whichever is written first. The
// one-byte distances hold at most 255 cm.
void PutInstallation(Bytes& record, const Rig& rig) {
  const auto cm = [](double metres) { return std::llround(metres * 100); };
  // The service takes the vehicle's length as 1.25 times the rear axle's distance from the front.
  const double rear_axle_m = rig.length_m / 1.25;
  Put(record, kCamera + 0, 1, cm(rig.camera_height_m));
  Put(record, kCamera + 1, 1, cm(rig.front_m));
  Put(record, kCamera + 2, 1, cm(rig.left_m));
  Put(record, kCamera + 3, 1, cm(rig.left_m + rig.right_m));
  // For length_m 10, front_m 1.5 and tyre_m 0.5 the rear axle is at 8 m and this is 8 - (1.5 -
  // 0.5) = 7 m, sent as 700; hence two bytes.
  Put(record, kCamera + 4, 2, cm(rear_axle_m - (rig.front_m - rig.tyre_m)));
  Put(record, kCamera + 6, 2, cm(rear_axle_m));
  Put(record, kWarn + 52, 2, std::llround(rig.vanishing.x));
  Put(record, kWarn + 54, 2, std::llround(rig.vanishing.y));
}

void WriteModelArchive(const TerminalSetup& setup) {
  using zq::platform::DevicePath;
  const std::string staging = "/tmp/factory";
  WriteModelFiles(staging + "/qmmodel");
  for (const std::string& name : setup.missing_models) {
    zq::platform::RemovePath(std::string(staging).append("/qmmodel/").append(name).append(".bin"));
  }
  // tar is a separate program and knows nothing of the device's folder, so its paths go through
  // DevicePath first. -C makes the archive's entries start at qmmodel.
  const int status =
      zq::platform::RunProgram({"tar", "-czf", DevicePath("/appset/qmconfig/qmmodel.tgz"), "-C",
                                DevicePath(staging), "qmmodel"});
  // Removed before the status is looked at, so that a failure of tar leaves no staging folder
  // either.
  zq::platform::RemovePath(staging);
  if (status != 0) throw std::runtime_error("tar could not pack the models");
}

}  // namespace

// Ties a function's name to its camera, the camera's id in the service and the entry of Init that
// switches it on. Some names share an entry, such as left_front and fisheye_left, or overboard,
// cargo and water; if a setup lists two of these, FunctionsRequest keeps the later. driver and
// identification share only the camera, so both can be on.
const std::vector<Function>& Functions() {
  static const std::vector<Function> kFunctions = {
      {"forward", Camera::kForward, ASI_CAMERA_FORWARD, &Init::Adas, 0},
      {"driver", Camera::kDriver, ASI_CAMERA_DRIVER, &Init::Dms, 0},
      {"identification", Camera::kDriver, ASI_CAMERA_DRIVER, &Init::Fid, 0},
      {"fisheye_front", Camera::kFisheyeFront, ASI_CAMERA_FRONT, &Init::BsdFront, kFisheye},
      {"fisheye_rear", Camera::kFisheyeRear, ASI_CAMERA_REAR, &Init::BsdRear, kFisheye},
      {"left_rear", Camera::kLeftRear, ASI_CAMERA_LEFT_REAR, &Init::BsdLeftRear, 0},
      {"right_rear", Camera::kRightRear, ASI_CAMERA_RIGHT_REAR, &Init::BsdRightRear, 0},
      {"left_front", Camera::kLeftFront, ASI_CAMERA_LEFT_FRONT, &Init::BsdLeftFront, 0},
      {"fisheye_left", Camera::kFisheyeLeft, ASI_CAMERA_LEFT_FRONT, &Init::BsdLeftFront, kFisheye},
      {"right_front", Camera::kRightFront, ASI_CAMERA_RIGHT_FRONT, &Init::BsdRightFront, 0},
      {"fisheye_right", Camera::kFisheyeRight, ASI_CAMERA_RIGHT_FRONT, &Init::BsdRightFront,
       kFisheye},
      {"cabin", Camera::kCabin, ASI_CAMERA_CABIN, &Init::Wrd, 0},
      {"cabin_belt", Camera::kCabin, ASI_CAMERA_CABIN, &Init::Wrd, 1},
      {"overboard", Camera::kLoad, ASI_CAMERA_LOAD, &Init::Obd, 0},
      {"cargo", Camera::kLoad, ASI_CAMERA_LOAD, &Init::Obd, 2},
      {"water", Camera::kLoad, ASI_CAMERA_LOAD, &Init::Obd, 4},
      {"front_door", Camera::kFrontDoor, ASI_CAMERA_FRONT_DOOR, &Init::PassengerFront, 0},
      {"rear_door", Camera::kRearDoor, ASI_CAMERA_REAR_DOOR, &Init::PassengerRear, 0},
  };
  return kFunctions;
}

const Function& FunctionNamed(const std::string& name) {
  for (const Function& function : Functions()) {
    if (name == function.name) return function;
  }
  throw std::invalid_argument("no function is called " + name);
}

std::map<std::string, int> SettingLimits() {
  std::map<std::string, int> limits;
  for (const Field& field : kFields) {
    // The largest number that the field's bytes hold: 255 for one, 65535 for two. Nameless fields
    // are left out, as no scene can set them.
    if (field.name != nullptr) limits[field.name] = (1 << (8 * field.bytes)) - 1;
  }
  return limits;
}

Bytes FunctionsRequest(const TerminalSetup& setup) {
  Init init{};
  init.uVersion = 24;
  init.uValid = kValid;
  init.uSize = sizeof init;
  for (const std::string& name : setup.functions) {
    const Function& function = FunctionNamed(name);
    init.*function.entry = {1, static_cast<uint8_t>(function.camera_id), function.properties, 0};
  }
  Bytes request(sizeof init);
  // The request is the struct's own memory image, so the declaration of Init decides every offset.
  std::memcpy(request.data(), &init, sizeof init);
  return request;
}

Bytes InitialParametersRequest(const TerminalSetup& setup, const Rig& rig) {
  // With a sync sequence of 0, a service that has merged none before takes every byte.
  Bytes request(kInitialBytes);
  request[0] = kInitialVersion;
  size_t changed = 0;
  for (const Field& field : kFields) {
    const auto found = field.name ? setup.settings.find(field.name) : setup.settings.end();
    const bool is_changed = found != setup.settings.end();
    Put(request, field.offset, field.bytes, is_changed ? found->second : field.factory_value);
    changed += is_changed;
  }
  // Each known setting was counted once, as the names in kFields are unique, so a shortfall means
  // that some name matched nothing: with yawn and a misspelt yawns, changed is 1 and the size 2.
  if (changed != setup.settings.size()) throw std::invalid_argument("a setting is unknown");
  PutInstallation(request, rig);
  return request;
}

Bytes LensRequest(const Rig& rig) {
  constexpr int kPixelSizeUm = 3;
  Bytes request(16);
  request[4] = kValid;
  request[5] = 1;  // the forward camera
  // Pixels become micrometres on the sensor, and the pixel size goes out in nanometres: 1000
  // pixels are sent as 3000 and 3000, whose ratio gives the 1000 back.
  Put(request, 8, 4, std::llround(rig.focal_px * kPixelSizeUm));
  Put(request, 12, 4, kPixelSizeUm * 1000);
  return request;
}

Bytes OverlayRequest() {
  Bytes request(32);
  request[2] = 32;                         // length
  std::fill_n(request.begin() + 4, 3, 1);  // forward, driver, blind spot
  return request;
}

// Makes one request per listed function whose camera has a name below; the rest are skipped. A
// request has 16 bytes of head and 4 edges of 4 coordinates of 4 bytes, 16 + 64 = 80 in all.
std::vector<Bytes> BlindSpotRegionRequests(const TerminalSetup& setup) {
  // The host names a camera by its side and, on the left and right, by rear (1) or front (2).
  static const std::map<int, Bytes> kNames = {
      {ASI_CAMERA_REAR, {1, 0}},        {ASI_CAMERA_LEFT_REAR, {2, 1}},
      {ASI_CAMERA_LEFT_FRONT, {2, 2}},  {ASI_CAMERA_RIGHT_REAR, {3, 1}},
      {ASI_CAMERA_RIGHT_FRONT, {3, 2}}, {ASI_CAMERA_FRONT, {4, 0}},
  };
  // The vehicle's edge, then the bands' outer edges from the farthest in.
  constexpr uint32_t kEdges[][4] = {
      {36, 713, 1243, 713}, {145, 351, 1134, 351}, {109, 474, 1170, 474}, {72, 597, 1207, 597}};
  std::vector<Bytes> requests;
  for (const std::string& function : setup.functions) {
    const auto name = kNames.find(FunctionNamed(function).camera_id);
    if (name == kNames.end()) continue;
    Bytes& request = requests.emplace_back(name->second);
    // Grows the two name bytes to the whole head, zero-filled. This has to come before Put, which
    // throws past the end, and before AppendU32, which adds behind the head.
    request.resize(16);
    Put(request, 4, 4, kFrameWidth);
    Put(request, 8, 4, kFrameHeight);
    for (const auto& edge : kEdges) {
      for (const uint32_t coordinate : edge) AppendU32(request, coordinate);
    }
  }
  return requests;
}

Bytes AddDriverRequest(uint32_t driver_id, const std::string& name, const Bytes& picture) {
  Bytes request(576);
  Put(request, 0, 4, driver_id);
  // Copies at most 32 bytes of the name; a shorter one is followed by zeros, a longer one is cut.
  std::copy_n(name.begin(), std::min<size_t>(name.size(), 32), request.begin() + 4);
  Put(request, 552, 4, 1);  // one picture
  Put(request, 556, 4, static_cast<int64_t>(picture.size()));
  request.insert(request.end(), picture.begin(), picture.end());
  return request;
}

void LayOutDevice(const TerminalSetup& setup, const Rig& rig) {
  // With no device folder set, paths come back unchanged, and the removal below would empty the
  // machine's own /tmp and /var/run. So this check has to stay first.
  if (zq::platform::DevicePath("/tmp") == "/tmp") {
    throw std::logic_error("ADAS_ROOT must name the device's folder");
  }
  // A boot finds the two volatile directories empty.
  for (const char* directory : {"/tmp", "/var/run"}) zq::platform::RemovePath(directory);
  // The directories must exist before the archive is written, as tar does not create the folder of
  // its output.
  for (const char* directory : {"/appset/qmconfig/data", "/usr_data", "/tmp", "/var/run"}) {
    zq::platform::MakeDirectories(directory);
  }
  WriteModelArchive(setup);
  WriteHeadPoseFiles("/appset/qmconfig/data_68kp");
  if (setup.has_factory_settings) WriteFactorySettings("/appset/qmconfig/adas_track.bin", rig);
}

// A gap includes its start but not its end: with a gap from 2 to 3 s, the frame at 2.0 is dropped
// and the one at 3.0 is taken. So gaps that touch leave no frame between them. A camera without
// gaps never drops one.
bool TerminalSetup::InFrameGap(Camera camera, double t_s) const {
  const auto found = frame_gaps.find(camera);
  if (found == frame_gaps.end()) return false;
  return std::any_of(found->second.begin(), found->second.end(),
                     [t_s](const auto& gap) { return gap.first <= t_s && t_s < gap.second; });
}

}  // namespace sim
