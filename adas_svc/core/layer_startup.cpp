#include "adas_svc/core/layer_startup.h"

#include <algorithm>

#include "adas/layer.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

using Choice = const FunctionChoice&;
using Switches = _AlgoSwitchParms&;
using Store = zq_svc_param_mgr;

constexpr QmPathSlot kNoSlot = QM_PATH_COUNT;

bool Always(Choice) { return true; }
bool Never(Choice) { return false; }

bool DetectsCars(Choice c) {
  const CVemla_tagAlgoInitParam& init = c.init;
  constexpr uint8_t kWarnOfVehicles = 0x4;
  return ((init.BsdRightFront.uPro | init.BsdFront.uPro | init.BsdLeftFront.uPro |
           init.BsdRear.uPro) &
          kWarnOfVehicles) != 0;
}

bool CountsFlow(Choice c) {
  return c.init.PassengerFront.uPro == 0 && c.init.PassengerRear.uPro == 0;
}
bool CountsFaces(Choice c) {
  return ((c.init.PassengerFront.uPro | c.init.PassengerRear.uPro) & 1) != 0;
}

void DropSurround(Choice, Switches on) { on.F360 = 0; }
void DropCabin(Choice, Switches on) { on.uWrdOn = 0; }
void DropLoad(Choice, Switches on) { on.uLoadOn = 0; }
void DropDoors(Choice, Switches on) { on.uPassengerFrontOn = on.uPassengerRearOn = 0; }

void DropPlainBlindSpots(Choice c, Switches on) {
  if (c.init.BsdRightFront.uPro == 0) on.uBsdRightFrontOn = 0;
  if (c.init.BsdLeftFront.uPro == 0) on.uBsdLeftFrontOn = 0;
  on.uBsdRightRearOn = on.uBsdLeftRearOn = 0;
}

void DropFisheyeBlindSpots(Choice c, Switches on) {
  // Only the plain values count here: a camera with further property bits stays switched on.
  const auto drop = [](uint8_t& function) { function = function == 1 ? 0 : function; };
  if (c.init.BsdRightFront.uPro == 1) drop(on.uBsdRightFrontOn);
  if (c.init.BsdLeftFront.uPro == 1) drop(on.uBsdLeftFrontOn);
  drop(on.BsdFrontOn);
  drop(on.BsdRearOn);
}

/// A file among the unpacked models.
struct ModelFile {
  const char* name;
  QmPathSlot slot;
  bool (*is_needed)(Choice) = Never;
  void (*drop)(Choice, Switches) = nullptr;  // what cannot run without it
  const char* missing_text = nullptr;
  bool (*is_passed)(Choice) = Always;  // to the layer
  QmPathSlot second_slot = kNoSlot;
};

constexpr auto kPlainCabin = [](Choice c) { return !c.IsExtendedCabin(); };
constexpr auto kExtendedCabin = [](Choice c) { return c.IsExtendedCabin(); };
constexpr auto kIgnoresCars = [](Choice c) { return !DetectsCars(c); };
constexpr auto kWater = [](Choice c) { return c.HasWaterBit(); };

constexpr ModelFile kModelFiles[] = {
    {"/dsm_face_landmarks_detect.bin", QM_PATH_FACE_LANDMARKS_MODEL},
    {"/dsm_eye_landmarks_detect.bin", QM_PATH_EYE_LANDMARKS_MODEL},
    {"/dsm_mask_detect.bin", QM_PATH_UNUSED},
    {"/dsm_smoke_detect.bin", QM_PATH_DSM_SMOKE_MODEL},
    {"/dsm_call_detect.bin", QM_PATH_DSM_CALL_MODEL},
    {"/dsm_belt_detect.bin", QM_PATH_DSM_BELT_MODEL},
    {"/adas_detect.bin", QM_PATH_ADAS_MODEL, Always, [](Choice, Switches on) { on.uAdasOn = 0; },
     "AlgoMng: adas_detect.bin not exist"},
    {"/dsm_face_detect.bin", QM_PATH_DSM_FACE_MODEL, Always,
     [](Choice, Switches on) { on.uDmsOn = 0; }, "AlgoMng: dsm_face_detect.bin not exist"},
    {"/dsm_face_verification_detect.bin", QM_PATH_FACE_VERIFICATION_MODEL, Always,
     [](Choice, Switches on) { on.uFidOn = 0; },
     "AlgoMng: dsm_face_verification_detect.bin not exist",
     [](Choice c) { return c.on.uFidOn != 0; }},
    {"/car.yuv", QM_PATH_CAR_IMAGE, Always, DropSurround, "AlgoMng: car.yuv not exist"},
    {"/calpara_intrinsic.txt", QM_PATH_CAMERA_INTRINSICS, Always, DropSurround,
     "AlgoMng: calpara_intrinsic.txt not exist"},
    {"/headblur_detect.bin", kNoSlot, Always, [](Choice, Switches on) { on.HeadBlur = 0; },
     "AlgoMng: headblur_detect.bin not exist"},
    {"/passenger_flow.bin", QM_PATH_PASSENGER_MODEL, CountsFlow, DropDoors,
     "AlgoMng: passenger_flow_detect.bin not exist",
     [](Choice c) { return c.on.uPassengerFrontOn || c.on.uPassengerRearOn; }},
    {"/face_count.bin", QM_PATH_FACE_COUNT_MODEL, CountsFaces, DropDoors,
     "AlgoMng: face_count.bin not exist"},
    {"/bsd_detect.bin", QM_PATH_BSD_MODEL, Always, DropPlainBlindSpots,
     "AlgoMng: bsd_detect.bin not exist", Always, QM_PATH_BSD_RIGHT_FRONT_MODEL},
    {"/fisheye_bsd_detect.bin", QM_PATH_FISHEYE_FRONT_MODEL, DetectsCars, DropFisheyeBlindSpots,
     "AlgoMng: fisheye_bsd_detect.bin not exist", DetectsCars, QM_PATH_FISHEYE_MODEL},
    {"/fisheye_bsd_detect_Nocar.bin", QM_PATH_FISHEYE_FRONT_MODEL, kIgnoresCars,
     DropFisheyeBlindSpots, "AlgoMng: fisheye_bsd_detect_Nocar.bin not exist", kIgnoresCars,
     QM_PATH_FISHEYE_MODEL},
    {"/belt_detect_ex.bin", QM_PATH_DSM_BELT_CHANNEL_MODEL, kExtendedCabin, DropCabin,
     "AlgoMng: belt_detect_ex.bin not exist", kExtendedCabin},
    {"/belt_detect.bin", QM_PATH_BELT_MODEL, kPlainCabin, DropCabin,
     "AlgoMng: belt_detect.bin not exist", kPlainCabin},
    {"/phone_detect.bin", QM_PATH_PHONE_MODEL, Always, DropCabin,
     "AlgoMng: phone_detect.bin not exist"},
    {"/wheel_detect.bin", QM_PATH_WHEEL_MODEL, Always, DropCabin,
     "AlgoMng: wheel_detect.bin not exist"},
    {"/overboard_detect.bin", QM_PATH_OVERBOARD_MODEL,
     [](Choice c) { return c.init.Obd.uPro == 0; }, DropLoad,
     "AlgoMng: overboard_detect.bin not exist"},
    {"/cargo_detect.bin", QM_PATH_CARGO_MODEL, [](Choice c) { return c.HasCargoBit(); }, DropLoad,
     "AlgoMng: cargo_detect.bin not exist"},
    {"/injector_detect.bin", QM_PATH_WATER_NOZZLE_MODEL, kWater, DropLoad,
     "AlgoMng: injector_detect.bin or water_detect.bin not exist"},
    {"/water_detect.bin", QM_PATH_WATER_MODEL, kWater, DropLoad,
     "AlgoMng: injector_detect.bin or water_detect.bin not exist"},
};

void SetPath(LayerPlan& plan, QmPathSlot slot, const std::string& path) {
  if (slot == kNoSlot) return;
  auto& text = plan.paths.szPathName[slot];
  text[path.copy(text, sizeof text - 1)] = 0;
}

void PlanModel(const ModelFile& model, Choice wanted, LayerPlan& plan) {
  std::string path;
  const bool exists = Store::GetConfigFullname(model.name, path, plan.stray_copies);
  if (!exists && model.is_needed(wanted)) {
    model.drop(wanted, plan.switches);
    ZQ_LOG_ERROR("%s", model.missing_text);
  }
  if (!model.is_passed(wanted)) return;
  SetPath(plan, model.slot, path);
  SetPath(plan, model.second_slot, path);
}

/// Without it the cabin is watched all the same, only without asking whether somebody sits there.
void PlanHeadModel(LayerPlan& plan) {
  std::string path;
  plan.has_head_model = Store::GetConfigFullname("/head_detect.bin", path, plan.stray_copies);
  if (plan.has_head_model) {
    SetPath(plan, QM_PATH_HEAD_MODEL, path);
  } else {
    ZQ_LOG_ERROR("AlgoMng: head_detect.bin not exist");
  }
}

void PlanCalibrationFiles(LayerPlan& plan) {
  SetPath(plan, QM_PATH_ADAS_SETTINGS, Store::GetRunConfigPath() + "/adas_track.bin");
  SetPath(plan, QM_PATH_FACE_FEATURE, Store::GetConfigPathVar() + "/dsm_face_feature");
  SetPath(plan, QM_PATH_HEAD_POSE_DIR, Store::GetConfigPath() + "/data_68kp");
  SetPath(plan, QM_PATH_SURROUND_BLOCK, Store::GetConfigPathRw() + "/imagefusion_calibration.bin");
  if (Store::GetLutTableSize() <= 0) {
    plan.switches.F360 = 0;
    ZQ_LOG_ERROR("AlgoMng:imagefusion_calibration.bin not exist");
  }
}

struct ChannelStop {
  int data_channel;
  const char* text;  // prints the channel if `names_channel`, then the algorithm id
  bool names_channel = true;
};

constexpr ChannelStop kStopOrder[] = {
    {DATA_CHANNEL_ADAS, "AlgoMng:Chan uninit adas aid=%d", false},
    {DATA_CHANNEL_DSM, "AlgoMng:Chan uninit dms aid=%d", false},
    {DATA_CHANNEL_DSM_BELT, "AlgoMng:Chan uninit hod=%d aid=%d"},
    {DATA_CHANNEL_BELT, "AlgoMng:Chan uninit hod=%d aid=%d"},
    {DATA_CHANNEL_CARGO, "AlgoMng:Chan uninit ob=%d aid=%d"},
    {DATA_CHANNEL_WATER, "AlgoMng:Chan uninit ob=%d aid=%d"},
    {DATA_CHANNEL_OVERBOARD, "AlgoMng:Chan uninit ob=%d aid=%d"},
    {DATA_CHANNEL_PASSENGER_FRONT, "AlgoMng:Chan uninit PassengerFront=%d aid=%d"},
    {DATA_CHANNEL_PASSENGER_REAR, "AlgoMng:Chan uninit PassengerRear=%d aid=%d"},
    {DATA_CHANNEL_SURROUND, "AlgoMng:Chan uninit f360 aid=%d", false},
    {DATA_CHANNEL_FISHEYE_RIGHT, "AlgoMng:Chan uninit bsdrb=%d aid=%d"},
    {DATA_CHANNEL_BSD_RIGHT_FRONT, "AlgoMng:Chan uninit bsdrb=%d aid=%d"},
    {DATA_CHANNEL_BSD_RIGHT_REAR, "AlgoMng:Chan uninit bsdrf=%d aid=%d"},
    {DATA_CHANNEL_FISHEYE_FRONT, "AlgoMng:Chan uninit bsdfrontfish=%d aid=%d"},
    {DATA_CHANNEL_FISHEYE_REAR, "AlgoMng:Chan uninit bsdrearfish=%d aid=%d"},
    {DATA_CHANNEL_FISHEYE_LEFT, "AlgoMng:Chan uninit bsdlb=%d aid=%d"},
    {DATA_CHANNEL_BSD_LEFT_FRONT, "AlgoMng:Chan uninit bsdlb=%d aid=%d"},
    {DATA_CHANNEL_BSD_LEFT_REAR, "AlgoMng:Chan uninit bsdlf=%d aid=%d"},
};

}  // namespace

LayerPlan PlanLayerStart(Choice wanted) {
  const CVemla_tagAlgoInitParam& init = wanted.init;
  ZQ_LOG_DETAIL(
      "AlgoMng:BsdRightFrontPro=%u BsdFrontPro=%u BsdLeftFrontPro=%u BsdRear=%uloadPro=%u "
      "WrdPro=%u",
      init.BsdRightFront.uPro, init.BsdFront.uPro, init.BsdLeftFront.uPro, init.BsdRear.uPro,
      init.Obd.uPro, init.Wrd.uPro);

  LayerPlan plan;
  plan.switches = wanted.on;
  plan.detects_cars = DetectsCars(wanted);
  for (const ModelFile& model : kModelFiles) PlanModel(model, wanted, plan);
  PlanHeadModel(plan);
  PlanCalibrationFiles(plan);

  const auto& paths = plan.paths.szPathName;
  ZQ_LOG_DETAIL("AlgoMng: dsm:%s,adas:%s,bsd:%s,fishbsd:%s,", paths[QM_PATH_DSM_FACE_MODEL],
                paths[QM_PATH_ADAS_MODEL], paths[QM_PATH_BSD_MODEL], paths[QM_PATH_FISHEYE_MODEL]);
  return plan;
}

void RemoveStrayCopies(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list.append(path).append(" ");
  ZQ_LOG_DETAIL("deleteFiles:%s", list.c_str());
  if (paths.empty()) return;

  ZQ_LOG_DETAIL("%s", "mount -o rw,remount /appset");
  platform::Remount("/appset", true);
  for (const std::string& path : paths) platform::RemovePath(path);
  ZQ_LOG_DETAIL("%s", "mount -o ro,remount /appset");
  platform::Remount("/appset", false);
}

void StopLayerChannels() {
  for (const ChannelStop& stop : kStopOrder) {
    ZqObjectEventDetectChannelUnInitFunc(stop.data_channel, QM_ALGORITHM_ID);
    ZQ_LOG_DETAIL(stop.text, stop.names_channel ? stop.data_channel : int{QM_ALGORITHM_ID},
                  QM_ALGORITHM_ID);
  }
}

}  // namespace zq::rpc
