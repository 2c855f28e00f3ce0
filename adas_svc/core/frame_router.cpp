#include "adas_svc/core/frame_router.h"

#include <algorithm>
#include <iterator>

#include "adas/service.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/feed_switch.h"
#include "adas_svc/core/every_nth.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

using Choice = const FunctionChoice&;
using O = AlgoObjects;

constexpr uint32_t kLogEvery = 200;
constexpr uint32_t kPanoramaLogEvery = 100;

// The host sends these two without wanting anything done with them.
constexpr int kIgnoredCameras[] = {22, 27};

template <auto kMember>
th_zq_algo* Object(Choice, const AlgoObjects& objects) {
  return (objects.*kMember).get();
}

th_zq_algo* LoadObject(Choice choice, const AlgoObjects& objects) {
  if (choice.HasCargoBit()) return objects.m_spThCarGo.get();
  if (choice.HasWaterBit()) return objects.m_spThWaterDetect.get();
  return objects.m_spThObd.get();
}

/// When a route is open at all.
enum Gate { kAlways, kFrontDriver, kRearDriver, kNoPanorama, kDoorsKnown };

/// The texts may print the camera id.
struct Route {
  int camera_id;
  Gate gate;
  uint8_t _AlgoSwitchParms::*function;
  th_zq_algo* (*object)(Choice, const AlgoObjects&);
  const char* off_text;
  const char* null_text;
  const char* gate_text = nullptr;
  int null_severity = X_LOG_ERROR;
};

constexpr Route LeftRear(int camera_id) {
  return {camera_id,
          kAlways,
          &_AlgoSwitchParms::uBsdLeftRearOn,
          Object<&O::m_spThBsdLeft_rear>,
          "AlgoMng: BsdLeftRear switched off, vp_CamId=%d",
          "AlgoMng: m_spThBsdLeft_rear is null"};
}

constexpr Route RightRear(int camera_id) {
  return {camera_id,
          kAlways,
          &_AlgoSwitchParms::uBsdRightRearOn,
          Object<&O::m_spThBsdRight_rear>,
          "AlgoMng: BsdRightRear switched off, vp_CamId=%d",
          "AlgoMng: VID_BsdRightRear m_spThBsdRight_rear is null"};
}

constexpr Route kRoutes[] = {
    {ASI_CAMERA_FORWARD, kAlways, &_AlgoSwitchParms::uAdasOn, Object<&O::m_spThAdas>,
     "AlgoMng: Adas switched off, vp_CamId=%d", "AlgoMng: VID_ADAS m_spThAdas is null"},
    {ASI_CAMERA_DRIVER, kFrontDriver, &_AlgoSwitchParms::uDmsOn, Object<&O::m_spThDms>,
     "AlgoMng: Dms switched off, vp_CamId=%d", "AlgoMng: VID_DMS m_spThDms is null"},
    {ASI_CAMERA_DRIVER, kFrontDriver, &_AlgoSwitchParms::uFidOn, Object<&O::m_spThFaceid>,
     "AlgoMng: faceid switched off, vp_CamId=%d", "AlgoMng: VID_FACEID m_spThFaceid is null",
     nullptr, X_LOG_INFO},
    {ASI_CAMERA_DRIVER_REAR, kRearDriver, &_AlgoSwitchParms::DmsR, Object<&O::m_spThDms>,
     "AlgoMng: DmsRear switched off, vp_CamId=%d", "AlgoMng: VID_DMS_REAR m_spThDms is null"},
    {ASI_CAMERA_DRIVER_REAR, kRearDriver, &_AlgoSwitchParms::uFidOn, Object<&O::m_spThFaceid>,
     nullptr, "AlgoMng: VID_FACEID_REAR m_spThFaceid is null", nullptr, X_LOG_INFO},
    LeftRear(ASI_CAMERA_LEFT),
    LeftRear(ASI_CAMERA_LEFT_REAR),
    RightRear(ASI_CAMERA_RIGHT),
    RightRear(ASI_CAMERA_RIGHT_REAR),
    {ASI_CAMERA_FRONT, kNoPanorama, &_AlgoSwitchParms::BsdFrontOn, Object<&O::m_spThBsd_front>,
     "AlgoMng: BsdFront switched off, vp_CamId=%d", "AlgoMng: VID_BsdFront m_spThBsd_front is null",
     "AlgoMng:BsdFront received, vp_CamId=%d, but PANORAMA"},
    {ASI_CAMERA_REAR, kNoPanorama, &_AlgoSwitchParms::BsdRearOn, Object<&O::m_spThBsd_rear>,
     "AlgoMng: Bsdrear switched off, vp_CamId=%d", "AlgoMng: m_spThBsd_rear is null",
     "AlgoMng:Bsdrear received, vp_CamId=%d, but PANORAMA"},
    {ASI_CAMERA_LEFT_FRONT, kNoPanorama, &_AlgoSwitchParms::uBsdLeftFrontOn,
     Object<&O::m_spThBsdLeft_front>, "AlgoMng: BsdLeftFront switched off, vp_CamId=%d",
     "AlgoMng: m_spThBsdLeft_front is null",
     "AlgoMng:BsdLeftFront received, vp_CamId=%d, but PANORAMA"},
    {ASI_CAMERA_RIGHT_FRONT, kNoPanorama, &_AlgoSwitchParms::uBsdRightFrontOn,
     Object<&O::m_spThBsdRight_front>, "AlgoMng: BsdRightFront switched off, vp_CamId=%d",
     "AlgoMng: VID_BsdRightFront m_spThBsdRight_front is null",
     "AlgoMng:BsdRightFront received, vp_CamId=%d, but PANORAMA"},
    {ASI_CAMERA_CABIN, kAlways, &_AlgoSwitchParms::uWrdOn, Object<&O::m_spThWrd>,
     "AlgoMng: Wrd switched off, vp_CamId=%d", "AlgoMng: VID_WRD m_spThWrd is null"},
    {ASI_CAMERA_LOAD, kAlways, &_AlgoSwitchParms::uLoadOn, LoadObject,
     "AlgoMng: OBD switched off, vp_CamId=%d", "AlgoMng: VID_OBD m_spThObd is null"},
    {ASI_CAMERA_FRONT_DOOR, kDoorsKnown, &_AlgoSwitchParms::uPassengerFrontOn,
     Object<&O::m_spThPassengerFront>, "AlgoMng:PassengerFront switched off,vp_CamId=%d",
     "AlgoMng:m_spThPassengerFront is null", "AlgoMng:Not support, vp_CamId=%d"},
    {ASI_CAMERA_REAR_DOOR, kDoorsKnown, &_AlgoSwitchParms::uPassengerRearOn,
     Object<&O::m_spThPassengerRear>, "AlgoMng:PassengerRear switched off,vp_CamId=%d",
     "AlgoMng:m_spThPassengerRear is null", "AlgoMng:Not support, vp_CamId=%d"},
};

/// A surround camera feeds the fisheye blind-spot object of its side.
struct SurroundRoute {
  int camera_id;
  uint8_t _AlgoSwitchParms::*function;
  std::shared_ptr<th_bsd> AlgoObjects::*object;
  int fisheye_channel;
  bool needs_surround_view;
  const char* null_text;
  const char* not_inited_text;
  const char* not_fisheye_text = "";
};

constexpr SurroundRoute kSurroundRoutes[] = {
    {ASI_CAMERA_SURROUND_FRONT, &_AlgoSwitchParms::BsdFrontOn, &O::m_spThBsd_front,
     DATA_CHANNEL_FISHEYE_FRONT, false, "AlgoMng:VID_PANORAMAP1 ThBsd_front is null",
     "AlgoMng:VID_PANORAMAP1 ThBsd_front not inited"},
    {ASI_CAMERA_SURROUND_RIGHT, &_AlgoSwitchParms::uBsdRightFrontOn, &O::m_spThBsdRight_front,
     DATA_CHANNEL_FISHEYE_RIGHT, true, "AlgoMng:VID_PANORAMAP2 ThBsdRight_front is null",
     "AlgoMng:VID_PANORAMAP2 ThBsdRight_front not inited",
     "AlgoMng:VID_PANORAMAP2 ThBsdRight_front is not fish"},
    {ASI_CAMERA_SURROUND_REAR, &_AlgoSwitchParms::BsdRearOn, &O::m_spThBsd_rear,
     DATA_CHANNEL_FISHEYE_REAR, false, "AlgoMng:VID_PANORAMAP3 ThBsd_rear is null",
     "AlgoMng:VID_PANORAMAP3 ThBsd_rear not inited"},
    {ASI_CAMERA_SURROUND_LEFT, &_AlgoSwitchParms::uBsdLeftFrontOn, &O::m_spThBsdLeft_front,
     DATA_CHANNEL_FISHEYE_LEFT, false, "AlgoMng:VID_PANORAMAP4 ThBsdLeft_front is null",
     "AlgoMng:VID_PANORAMAP4 ThBsdLeft_front not inited",
     "AlgoMng:VID_PANORAMAP4 ThBsdLeft_front is not fish"},
};

/// How often one route has refused a frame, by reason.
struct Refusals {
  EveryNth gate, off, missing;
};

struct {
  Refusals routes[std::size(kRoutes)];
  Refusals surround_routes[std::size(kSurroundRoutes)];
  EveryNth wrong_camera;
} g_refusals;

/// The two driver cameras take turns only while driver monitoring runs with both. Whenever it
/// does not, the front one is the driver camera for every function, whichever turn monitoring
/// left behind when it stopped: also while its feed window holds it back, since monitoring
/// changes turns only with the frames it takes.
bool DriverCamerasTakeTurns(Choice choice, const AlgoObjects& objects) {
  return choice.on.uDmsOn != 0 && choice.on.DmsR != 0 && objects.m_spThDms != nullptr &&
         zq_Algo_Feed_Switch::GetInstance()->IsFed(kFeedDms);
}

bool IsOpen(const Route& route, Choice choice, const AlgoObjects& objects, Refusals& refusals) {
  switch (route.gate) {
    case kFrontDriver:
      return !DriverCamerasTakeTurns(choice, objects) || DMS_CHANNEL_FRONT != 0;
    case kRearDriver:
      return DriverCamerasTakeTurns(choice, objects) && DMS_CHANNEL_FRONT == 0;
    case kNoPanorama:
      if (!choice.IsPanorama()) return true;
      if (refusals.gate.Due(kPanoramaLogEvery) || g_f360BsdFrameLog) {
        ZQ_LOG_ERROR(route.gate_text, route.camera_id);
      }
      return false;
    case kDoorsKnown:
      if (choice.KnowsDoors()) return true;
      if (refusals.gate.Due(kLogEvery)) ZQ_LOG_INFO(route.gate_text, route.camera_id);
      return false;
    default:
      return true;
  }
}

void LogMissingObject(const Route& route, Choice choice, Refusals& refusals) {
  const bool is_load = route.camera_id == ASI_CAMERA_LOAD;
  if (is_load && choice.HasCargoBit()) {
    ZQ_LOG_ERROR("zq_svc: m_spThCarGo is null uPro=%u", choice.init.Obd.uPro);
  } else if (is_load && choice.HasWaterBit()) {
    ZQ_LOG_ERROR("zq_svc: m_spThWaterDetect is null");
  } else if (refusals.missing.Due(kLogEvery)) {
    ZQ_LOG(route.null_severity, "%s", route.null_text);
  }
}

th_zq_algo* Follow(const Route& route, Choice choice, const AlgoObjects& objects,
                   Refusals& refusals) {
  if (!IsOpen(route, choice, objects, refusals)) return nullptr;
  if (choice.on.*route.function == 0) {
    if (route.off_text && refusals.off.Due(kLogEvery)) ZQ_LOG_INFO(route.off_text, route.camera_id);
    return nullptr;
  }
  th_zq_algo* const object = route.object(choice, objects);
  if (object == nullptr) LogMissingObject(route, choice, refusals);
  return object != nullptr && object->IsInited() ? object : nullptr;
}

th_zq_algo* Follow(const SurroundRoute& route, Choice choice, const AlgoObjects& objects,
                   Refusals& refusals) {
  if (!choice.KnowsSurroundView()) {
    if (refusals.gate.Due(kLogEvery))
      ZQ_LOG_INFO("AlgoMng: Not support, vp_CamId=%d", route.camera_id);
    return nullptr;
  }
  if (choice.on.F360 == 0) {
    if (refusals.off.Due(kLogEvery)) {
      ZQ_LOG_INFO("AlgoMng: Fusion360 switched off, vp_CamId=%d", route.camera_id);
    }
    if (route.needs_surround_view) return nullptr;
  }
  if (choice.on.*route.function == 0) return nullptr;

  th_bsd* const object = (objects.*route.object).get();
  if (object != nullptr && !object->IsInited()) {
    if (g_f360BsdFrameLog) ZQ_LOG_ERROR("%s", route.not_inited_text);
    return nullptr;
  }
  if (object == nullptr || object->GetDataChannel() != route.fisheye_channel) {
    if (refusals.missing.Due(kLogEvery) || g_f360BsdFrameLog) {
      ZQ_LOG_ERROR("%s", object == nullptr ? route.null_text : route.not_fisheye_text);
    }
    return nullptr;
  }
  object->SetSurroundCameraId(route.camera_id);
  return object;
}

}  // namespace

Recipients RouteFrame(int camera_id, Choice choice, const AlgoObjects& objects) {
  Recipients recipients{};
  size_t found = 0;
  bool is_known =
      std::count(std::begin(kIgnoredCameras), std::end(kIgnoredCameras), camera_id) != 0;
  const auto follow_all = [&](const auto& routes, Refusals* refusals) {
    for (size_t i = 0; i < std::size(routes); ++i) {
      if (routes[i].camera_id != camera_id) continue;
      is_known = true;
      if (th_zq_algo* object = Follow(routes[i], choice, objects, refusals[i])) {
        recipients.at(found++) = object;
      }
    }
  };
  follow_all(kRoutes, g_refusals.routes);
  follow_all(kSurroundRoutes, g_refusals.surround_routes);
  if (!is_known && g_refusals.wrong_camera.Due(kLogEvery)) {
    ZQ_LOG_ERROR("AlgoMng: Wrong camid, vp_CamId=%d", camera_id);
  }
  return recipients;
}

}  // namespace zq::rpc
