/*
 * Makes two decisions from the speed in km/h: the next journey status, and a new blind-spot frame
 * rate that is returned only when it changes. The status side stores nothing, so the caller passes
 * the last result back in. The rate side keeps its mode in the object, which must therefore live
 * from one cycle to the next.
 */
#include "adas_svc/core/speed_rules.h"

#include <initializer_list>

namespace zq::rpc {
namespace {

constexpr int kSlowDownHysteresisKmh = 5;

constexpr int kFastAboveKmh = 30;
constexpr uint8_t kSlowRate = 6;
constexpr uint8_t kFastRate = 12;

// The neural engine cannot serve more than two cameras at the full rate.
constexpr int kMostCamerasAtFastRate = 2;
constexpr uint8_t kSharedFastRate = 10;

int BlindSpotCameras(const _AlgoSwitchParms& on) {
  int count = 0;
  for (const uint8_t camera : {on.uBsdRightFrontOn, on.uBsdLeftFrontOn, on.uBsdRightRearOn,
                               on.uBsdLeftRearOn, on.BsdFrontOn, on.BsdRearOn}) {
    count += camera != 0;
  }
  return count;
}

}  // namespace

SpeedStatus NextSpeedStatus(SpeedStatus status, int speed_kmh, int threshold_kmh) {
  if (speed_kmh == 0) return status == kSpeedUnknown ? kSpeedUnknown : kSpeedStanding;
  const bool under_way = speed_kmh >= threshold_kmh;
  switch (status) {
    case kSpeedUnknown:
    case kSpeedPullingAway:
      return under_way ? kSpeedUnderWay : kSpeedPullingAway;
    case kSpeedStanding:
      return under_way ? kSpeedUnderWayAgain : kSpeedPullingAway;
    case kSpeedSlowedDown:
      return under_way ? kSpeedUnderWayAgain : status;
    default:
      // With a threshold of 20, 15 km/h still counts as under way and 14 as slowed down.
      return speed_kmh < threshold_kmh - kSlowDownHysteresisKmh ? kSpeedSlowedDown : status;
  }
}

std::optional<uint8_t> BlindSpotFrameRate::DynamicFrameChange(const _AlgoSwitchParms& on,
                                                              int speed_kmh, int upper_kmh) {
  const int cameras = BlindSpotCameras(on);
  if (on.F360 != 0 || cameras == 0) return {};
  if (SetBSDHighSpeed && speed_kmh < kFastAboveKmh) {
    SetBSDHighSpeed = false;
    return kSlowRate;
  }
  // At exactly 30 km/h neither branch applies and the mode stays. Above `upper_kmh` the rate is
  // not raised, but a raised one is kept.
  if (!SetBSDHighSpeed && kFastAboveKmh < speed_kmh && speed_kmh <= upper_kmh) {
    SetBSDHighSpeed = true;
    return cameras > kMostCamerasAtFastRate ? kSharedFastRate : kFastRate;
  }
  return {};
}

}  // namespace zq::rpc
