#include "adas_svc/channel/algo_switches.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <random>

#include "platform/log.h"

namespace zq::rpc {
namespace {

// Each version adds the functions it is named for.
constexpr uint16_t kVersionFusion360 = 17;
constexpr uint16_t kVersionRearAndDoors = 21;
constexpr uint16_t kVersionWaterTank = 22;
constexpr uint16_t kVersionBlinkType = 23;
constexpr uint16_t kVersionPetrolTheft = 24;

constexpr int kDmsPropertyBit = 2;

}  // namespace

size_t AlgoInitLength(uint16_t version) {
  if (version < kVersionFusion360) return offsetof(CVemla_tagAlgoInitParam, Fusion360);
  if (version < kVersionRearAndDoors) return offsetof(CVemla_tagAlgoInitParam, FuncProp);
  if (version < kVersionWaterTank) return offsetof(CVemla_tagAlgoInitParam, WaterTank);
  if (version < kVersionBlinkType) return offsetof(CVemla_tagAlgoInitParam, BlinkType);
  if (version < kVersionPetrolTheft) return offsetof(CVemla_tagAlgoInitParam, PetrolTheft);
  return sizeof(CVemla_tagAlgoInitParam);
}

_AlgoSwitchParms ToAlgoSwitches(const CVemla_tagAlgoInitParam& init) {
  _AlgoSwitchParms switches{};
  switches.uVersion = static_cast<uint8_t>(init.uVersion);
  switches.uAdasOn = init.Adas.uOn;
  switches.uDmsOn = init.Dms.uOn;
  switches.uDmsPro = (init.Dms.uPro >> kDmsPropertyBit) & 1;
  switches.uFidOn = init.Fid.uOn;
  switches.uWrdOn = init.Wrd.uOn;
  switches.uLoadOn = init.Obd.uOn;
  switches.uBsdRightFrontOn = init.BsdRightFront.uOn;
  switches.uBsdLeftFrontOn = init.BsdLeftFront.uOn;
  switches.uBsdRightRearOn = init.BsdRightRear.uOn;
  switches.uBsdLeftRearOn = init.BsdLeftRear.uOn;
  switches.BsdFrontOn = init.BsdFront.uOn;
  switches.BsdRearOn = init.BsdRear.uOn;
  if (init.uVersion >= kVersionFusion360) switches.F360 = init.Fusion360.uOn;
  if (init.uVersion >= kVersionRearAndDoors) {
    switches.DmsR = init.DmsRear.uOn;
    switches.uPassengerFrontOn = init.PassengerFront.uOn;
    switches.uPassengerRearOn = init.PassengerRear.uOn;
    switches.HeadBlur = init.HeadBlur.uOn;
  }
  if (init.uVersion >= kVersionWaterTank) switches.WT = init.WaterTank.uOn;
  if (init.uVersion >= kVersionPetrolTheft) switches.uPetrolTheft = init.PetrolTheft.uOn;
  return switches;
}

void LogAlgoInit(const CVemla_tagAlgoInitParam& init) {
  ZQ_LOG_DETAIL(" version:0x%x, valid:0x%x size:%u", init.uVersion, init.uValid, init.uSize);
  ZQ_LOG_DETAIL(
      "DeviceType:%u AlgoSupplier:%u FuncId:%u ProductModel:%u DmsCalibMode:%u AdasCalibMode:%u "
      "FuncProp:%u",
      init.DeviceType, init.AlgoSupplier, init.FuncId, init.ProductModel, init.DmsCalibMode,
      init.AdasCalibMode, init.FuncProp);
  ZQ_LOG_DETAIL(
      "AlgoInit:Adas:%u-0x%x;Dms:%u-0x%x;Wrd:%u-0x%x;Obd:%u-0x%x;BsdRF:%u-0x%x;LF:%u-0x%x;"
      "RR:%u-0x%x;LR:%u-0x%x;F:%u-0x%x;R:%u-0x%x",
      init.Adas.uOn, init.Adas.uPro, init.Dms.uOn, init.Dms.uPro, init.Wrd.uOn, init.Wrd.uPro,
      init.Obd.uOn, init.Obd.uPro, init.BsdRightFront.uOn, init.BsdRightFront.uPro,
      init.BsdLeftFront.uOn, init.BsdLeftFront.uPro, init.BsdRightRear.uOn, init.BsdRightRear.uPro,
      init.BsdLeftRear.uOn, init.BsdLeftRear.uPro, init.BsdFront.uOn, init.BsdFront.uPro,
      init.BsdRear.uOn, init.BsdRear.uPro);
  ZQ_LOG_DETAIL(
      "AlgoInit:FID_F360_DmsRear_PassengerF_PassengerR_HeadBlur"
      "(%u,0x%x;%u,0x%x;%u,0x%x;%u,0x%x;%u,0x%x;%u,0x%x)",
      init.Fid.uOn, init.Fid.uPro, init.Fusion360.uOn, init.Fusion360.uPro, init.DmsRear.uOn,
      init.DmsRear.uPro, init.PassengerFront.uOn, init.PassengerFront.uPro, init.PassengerRear.uOn,
      init.PassengerRear.uPro, init.HeadBlur.uOn, init.HeadBlur.uPro);
  const uint16_t version = init.uVersion;
  if (version >= kVersionFusion360) ZQ_LOG_DETAIL("sFusion360:%d", init.Fusion360.uOn);
  if (version >= kVersionWaterTank) ZQ_LOG_DETAIL("AlgoInit: WT: %u", init.WaterTank.uOn);
  if (version >= kVersionBlinkType) ZQ_LOG_DETAIL("AlgoInit: BlinkType: %u", init.BlinkType);
  if (version >= kVersionPetrolTheft) ZQ_LOG_DETAIL("AlgoInit: PT: %u", init.PetrolTheft.uOn);
}

void SetSingleBsd(CVemla_tagAlgoInitParam& init) {
  const std::array<uint8_t*, 6> on = {&init.BsdRightFront.uOn, &init.BsdLeftFront.uOn,
                                      &init.BsdRightRear.uOn,  &init.BsdLeftRear.uOn,
                                      &init.BsdFront.uOn,      &init.BsdRear.uOn};
  const auto count = std::count_if(on.begin(), on.end(), [](uint8_t* flag) { return *flag == 1; });
  if (count <= 1) return;
  ZQ_LOG_ERROR(
      "Algoinit: BSD count exceeds 1 : BSD_RF:%u ,BSD_LF:%u ,BSD_RR:%u ,BSD_LR:%u ,BSD_F:%u "
      ",BSD_R:%u",
      *on[0], *on[1], *on[2], *on[3], *on[4], *on[5]);

  // A generator of its own: `rand()` belongs to the host.
  std::minstd_rand random(static_cast<uint32_t>(std::time(nullptr)));
  const auto kept = static_cast<int>(random() % static_cast<uint32_t>(count));
  int place = 0;
  for (uint8_t* flag : on) {
    if (*flag == 1 && place++ != kept) *flag = 0;
  }
  ZQ_LOG_DETAIL(
      "Algoinit:Set Single BSD : BSD_RF:%u ,BSD_LF:%u ,BSD_RR:%u ,BSD_LR:%u ,BSD_F:%u ,BSD_R:%u",
      *on[0], *on[1], *on[2], *on[3], *on[4], *on[5]);
}

}  // namespace zq::rpc
