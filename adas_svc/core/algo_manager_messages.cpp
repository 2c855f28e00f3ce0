// What the algorithm manager does for the other members. All of it runs on the sender's thread.

#include <cstring>

#include "adas_svc/base/face_records.h"
#include "adas_svc/base/upgrade_info.h"
#include "adas_svc/core/algo_manager.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// A vanishing point this near the image's edge is an installer's mistake.
constexpr int kVanishMarginPx = 10;

// Ties a camera position to its object and log texts. The object is named by a pointer to member,
// so the table can be constant while the lookup uses whatever set objects() returns at the time of
// the call.
struct BlindSpotTexts {
  std::shared_ptr<th_bsd> AlgoObjects::*object;
  e_QM_BSD_DEVICE_INSTALL position;
  const char* region_done;
  const char* region_missing;
  const char* conf_done;
  const char* conf_missing;
};

// One row per position, in the same order as AlgoObjects::BlindSpots(). SetAllBsdRegion searches
// by position rather than by index, so the order of the rows only decides the order in which
// SetAllBsdConfig works.
constexpr BlindSpotTexts kBlindSpots[] = {
    {&AlgoObjects::m_spThBsdRight_rear, ASI_BSD_RIGHT_REAR,
     "AlgoMng: m_spThBsdRight_rear SetBsdRegion done", "AlgoMng: Right_rear null",
     "AlgoMng:Right_rear set conf done", "AlgoMng:Right_rear null"},
    {&AlgoObjects::m_spThBsdRight_front, ASI_BSD_RIGHT_FRONT,
     "AlgoMng: m_spThBsdRight_front SetBsdRegion done", "AlgoMng: Right_front null",
     "AlgoMng:Right_front set conf done", "AlgoMng: Right_front null"},
    {&AlgoObjects::m_spThBsdLeft_rear, ASI_BSD_LEFT_REAR,
     "AlgoMng: m_spThBsdLeft_rear SetBsdRegion done", "AlgoMng: Left_rear null",
     "AlgoMng:Left_rear set conf done", "AlgoMng:Left_rear null"},
    {&AlgoObjects::m_spThBsdLeft_front, ASI_BSD_LEFT_FRONT,
     "AlgoMng: m_spThBsdLeft_front SetBsdRegion done", "AlgoMng: Left_front null",
     "AlgoMng:Left_front set conf done", "AlgoMng:Left_front null"},
    {&AlgoObjects::m_spThBsd_rear, ASI_BSD_REAR, "AlgoMng: m_spThBsd_rear SetBsdRegion done",
     "AlgoMng: Rrear null", "AlgoMng:Rrear set conf done", "AlgoMng:Rrear null"},
    {&AlgoObjects::m_spThBsd_front, ASI_BSD_FRONT, "AlgoMng: m_spThBsd_front SetBsdRegion done",
     "AlgoMng: Front null", "AlgoMng:Front set conf done", "AlgoMng:Front null"},
};

// The type is handed on unchanged, and 0 is logged as disabling the mask. A function that is
// switched off has no object and is passed over without a log line.
void SetWaterMaskStatus(th_zq_algo* object, uint8_t type) {
  if (object == nullptr) return;
  object->SetWaterMask(type);
  ZQ_LOG_DETAIL(type != 0 ? "[%s]WaterMask enable type %d" : "[%s]WaterMask disable type %d",
                object->name().c_str(), type);
}

void EnableAutoCalib(th_adas* adas) {
  if (adas == nullptr) {
    ZQ_LOG_ERROR("AlgoMng: m_spThAdas is nullptr");
    return;
  }
  adas->EnableAutoCalib(true);
}

// The result becomes the answer of OnMsg. A missing object also answers 0, so the sender can tell
// that case only from the log.
int CalibrateOverboard(th_overboard* overboard) {
  if (overboard == nullptr) {
    ZQ_LOG_ERROR("AlgoMng: m_spThObd nullptr");
    return 0;
  }
  ZQ_LOG_DETAIL("AlgoMng: m_spThObd Calibrate");
  return overboard->Calibrate();
}

// uDbMode 0 starts automatic identification and any other value stops it. A null mode leaves it as
// it is.
void SetRecognitionMode(th_faceid& faceid, const fid_CVemla_tagRECOGMODE* mode) {
  if (mode == nullptr) return;
  if (mode->uDbMode != 0) {
    faceid.StopAutoIdentify();
  } else {
    faceid.StartAutoIdentify();
  }
  ZQ_LOG_DETAIL("AlgoMng: StartAutoIdentify done uDbMode:%u", mode->uDbMode);
}

// The first six camera values are printed as integers despite the f in their names, and the last
// four as floating point. Format and argument order must change together.
void LogCalibration(const _QmAdasCalibParams& stored) {
  const _CameraCalibration& camera = stored.camera;
  ZQ_LOG_DETAIL("Calib params:%d,(%d,%d,%d,%d,%d,%d,%f,%f,%f,%f),(%d,%d)", stored.nCalibStatus,
                camera.fCarLen, camera.fCarWidth, camera.fRefCenter, camera.fRefTop,
                camera.fDisLen2Tyre, camera.fCameraHeight, camera.fCameraFocus, camera.fCameraDx,
                camera.fPitch, camera.fYaw, stored.vanish.x, stored.vanish.y);
}

// The limits are inclusive: a coordinate of 10 is accepted and 9 is refused. Both axes are tested
// before returning, so one call logs both when both are bad. `forced` only appears in the log;
// what to do with a bad point is up to CalibrateAdas.
bool IsUsable(const _CalibrationPoint& point, bool forced) {
  const bool x_fits =
      point.x >= kVanishMarginPx && point.x <= ASI_REFERENCE_WIDTH - kVanishMarginPx;
  const bool y_fits =
      point.y >= kVanishMarginPx && point.y <= ASI_REFERENCE_HEIGHT - kVanishMarginPx;
  if (!x_fits) ZQ_LOG_ERROR("Bad adasX=%d,forced=%d", point.x, forced);
  if (!y_fits) ZQ_LOG_ERROR("Bad adasY=%u,forced=%d", point.y, forced);
  return x_fits && y_fits;
}

}  // namespace

int zq_svc_adasdms_frame::SendMsg(int target, int msgid, void* param) {
  ZQ_LOG_DETAIL("AlgoMng: target %d, msgid %d, param %p", target, msgid, param);
  return SendThroughMediator(target, msgid, param);
}

// The message id alone decides what `param` is cast to, so the sender must pass the matching
// record. Before the objects are created their pointers are null, hence each use below goes
// through a null check. Only the overboard calibration and the face messages can return something
// other than 0; an unknown id also gives 0.
int zq_svc_adasdms_frame::OnMsg(int msgid, void* param) {
  ZQ_LOG_DETAIL("AlgoMng: msgid %d, param %p", msgid, param);
  const AlgoObjects& all = objects();
  switch (msgid) {
    case e_ZQ_SVC_MSG_SET_DEVICE_PARAM:
      SetDeviceParam(static_cast<const CVemla_tagDeviceParam*>(param));
      break;
    case e_ZQ_SVC_MSG_SET_INIT_ALGO_PARAM:
      RefreshChoice();
      break;
    case e_ZQ_SVC_MSG_CALIB_ADAS:
      // Not forced: an unusable stored point ends the request and the layer keeps the calibration
      // it has.
      CalibrateAdas(false);
      break;
    case e_ZQ_SVC_MSG_ADAS_AUTO_CALIB:
      EnableAutoCalib(all.m_spThAdas.get());
      break;
    case e_ZQ_SVC_MSG_CALIB_DMS:
      // Measures on the sender's thread, which is held for about 2 s when no face is found.
      CalibrateDms();
      ZQ_LOG_DETAIL("AlgoMng: Calibrate Dms done");
      break;
    case e_ZQ_SVC_MSG_SET_BSD_REGION:
      SetAllBsdRegion(static_cast<const uint32_t*>(param));
      break;
    case e_ZQ_SVC_MSG_CALIB_OVERBOARD:
      return CalibrateOverboard(all.m_spThObd.get());
    case e_ZQ_SVC_MSG_SEND_FEATURE_LIST:
    case e_ZQ_SVC_MSG_FEATURE_CHANGED:
    case e_ZQ_SVC_MSG_FACE_IDENTIFY:
    case e_ZQ_SVC_MSG_SET_RECOG_MODE:
    case e_ZQ_SVC_MSG_FRONTAL_ESTIMATE:
    case e_ZQ_SVC_MSG_FRONTAL_CAPTURE:
      return OnFaceMessage(msgid, param);
    case e_ZQ_SVC_MSG_UPGRADE_INFO:
      if (const auto* upgrade = static_cast<const CVemla_tagUpgradeInfo*>(param)) {
        ZQ_LOG_DETAIL("AlgoMng: pUpgradeInfo->uURL is %s", upgrade->uURL.c_str());
      }
      break;
    case e_ZQ_SVC_MSG_INIT_ALGO:
      // Only leaves a request for RunCycle on the loop thread. The sender gets its 0 before any of
      // the initialisation has been done.
      m_InitReq = kRequested;
      break;
    case e_ZQ_SVC_MSG_SET_CTRL_PARAM:
      SetCtrlParam();
      break;
    case e_ZQ_SVC_MSG_EXT_PARAM_CHANGE:
      // The forward camera's object is not told of this change, though it is told of the second
      // extended record below.
      ForExisting([](th_zq_algo& object) { object.OnExtParamChange(); }, all.m_spThDms,
                  all.m_spThFaceid, all.m_spThWrd, all.BlindSpots(), all.m_spThObd);
      break;
    case e_ZQ_SVC_MSG_EXT2_PARAM_CHANGE:
      // The generic lambda calls OnExt2ParamChange on each object's own class, whereas the case
      // above goes through the common base th_zq_algo.
      ForExisting([](auto& object) { object.OnExt2ParamChange(); }, all.m_spThAdas, all.m_spThDms,
                  all.m_spThFaceid, all.m_spThWaterDetect);
      break;
    case e_ZQ_SVC_MSG_SET_BSD_CONF:
      SetAllBsdConfig();
      break;
    case e_ZQ_SVC_MSG_SET_PASSENGER_REGION:
      SetPassengerRegion();
      break;
    default:
      break;
  }
  return 0;
}

void zq_svc_adasdms_frame::SetDeviceParam(const CVemla_tagDeviceParam* device) {
  if (device == nullptr) {
    ZQ_LOG_ERROR("AlgoMng: pDeviceParam is nullptr");
    return;
  }
  // The serial number is guarded by the parameter lock, so whoever reads the string while it can
  // change must hold that lock too.
  const std::lock_guard lock(gAllParamLock);
  // TermNo may fill its whole array without a terminator, so the length is bounded by the array's
  // size. Assigning to the string, rather than replacing the pointer, lets everyone who shares
  // m_spDeviceSn see the new number.
  m_spDeviceSn->assign(device->TermNo, strnlen(device->TermNo, sizeof device->TermNo));
  ZQ_LOG_DETAIL("AlgoMng: SetDeviceParam done, DeviceSn %s", m_spDeviceSn->c_str());
}

int zq_svc_adasdms_frame::OnFaceMessage(int msgid, const void* param) {
  th_faceid* const faceid = objects().m_spThFaceid.get();
  if (faceid == nullptr) {
    const bool is_frontal =
        msgid == e_ZQ_SVC_MSG_FRONTAL_ESTIMATE || msgid == e_ZQ_SVC_MSG_FRONTAL_CAPTURE;
    // Without a face object the two frontal requests are passed over quietly; the other face
    // messages are logged as errors. The answer is 0 in both cases.
    if (!is_frontal) ZQ_LOG_ERROR("AlgoMng: m_spThFaceid nullptr");
    return 0;
  }
  switch (msgid) {
    case e_ZQ_SVC_MSG_SEND_FEATURE_LIST:
      faceid->UpdateAllFeatureList(static_cast<const fid_All_FEATURELIST*>(param));
      ZQ_LOG_DETAIL("AlgoMng: UpdateAllFeatureList done");
      return 0;
    case e_ZQ_SVC_MSG_FEATURE_CHANGED:
      // Only sets a flag. CycleFaceid clears it on the loop thread and asks for the list, so
      // several changes between two cycles cost one fetch.
      faceid->SetUpdateFeatureStatus(true);
      ZQ_LOG_DETAIL("AlgoMng: SetUpdateFeatureStatus done");
      return 0;
    case e_ZQ_SVC_MSG_FACE_IDENTIFY:
      faceid->StartFaceIdentify();
      ZQ_LOG_DETAIL("AlgoMng: StartFaceIdentify done");
      return 0;
    case e_ZQ_SVC_MSG_SET_RECOG_MODE:
      SetRecognitionMode(*faceid, static_cast<const fid_CVemla_tagRECOGMODE*>(param));
      return 0;
    case e_ZQ_SVC_MSG_FRONTAL_ESTIMATE:
      faceid->StartFrontalEstimate();
      ZQ_LOG_DETAIL("AlgoMng: StartFrontalEstimate done");
      return 0;
    default:
      // Stands for e_ZQ_SVC_MSG_FRONTAL_CAPTURE, the only id left of the six that OnMsg routes
      // here. Another id added there needs its own case, or it would start a capture.
      return faceid->StartFrontalCapture();
  }
}

void zq_svc_adasdms_frame::SetAllBsdRegion(const uint32_t* position) {
  if (position == nullptr) return;
  // The value comes from the message, so it is checked before use. It is unsigned, which makes the
  // upper limit enough.
  if (*position >= ASI_BSD_POSITION_COUNT) {
    ZQ_LOG_ERROR("AlgoMng: unkonw BsdId %d", *position);
    return;
  }
  const LockedParams params;
  for (const BlindSpotTexts& camera : kBlindSpots) {
    if (static_cast<uint32_t>(camera.position) != *position) continue;
    th_bsd* const object = (objects().*camera.object).get();
    if (object != nullptr) object->SetBsdRegion(params->GetBsdWarnRegion(camera.position));
    // The request names one camera, so a missing object is logged as an error. SetAllBsdConfig
    // addresses all six and treats a switched-off camera as normal.
    ZQ_LOG(object ? X_LOG_DETAIL : X_LOG_ERROR, "%s",
           object ? camera.region_done : camera.region_missing);
  }
  ZQ_LOG_DETAIL("AlgoMng: SetAllBsdRegion done nQmDev %d", *position);
}

void zq_svc_adasdms_frame::SetAllBsdConfig() {
  const LockedParams params;
  for (const BlindSpotTexts& camera : kBlindSpots) {
    th_bsd* const object = (objects().*camera.object).get();
    if (object != nullptr) object->SetBsdConf(params->GetAdapterAsiBsdConf());
    ZQ_LOG_DETAIL("%s", object ? camera.conf_done : camera.conf_missing);
  }
  ZQ_LOG_DETAIL("AlgoMng:Set all bsd conf done");
}

void zq_svc_adasdms_frame::SetPassengerRegion() {
  // The row number is also the door number given to GetAdapterAsiPassengerRegion, so the front
  // door must stay in row 0 and the rear door in row 1.
  const struct {
    th_passenger* object;
    const char* done;
    const char* missing;
  } doors[ASI_DOOR_COUNT] = {
      {objects().m_spThPassengerFront.get(),
       "AlgoMng: m_spThPassengerFront SetPassewngerRegion done",
       "AlgoMng: m_spThPassengerFront null"},
      {objects().m_spThPassengerRear.get(), "AlgoMng: m_spThPassengerRear SetPassewngerRegion done",
       "AlgoMng: m_spThPassengerRear null"},
  };
  const LockedParams params;
  for (int door = 0; door < ASI_DOOR_COUNT; ++door) {
    const auto& [object, done, missing] = doors[door];
    if (object != nullptr) object->Calibrate(params->GetAdapterAsiPassengerRegion(door));
    ZQ_LOG(object ? X_LOG_DETAIL : X_LOG_ERROR, "%s", object ? done : missing);
  }
  ZQ_LOG_DETAIL("AlgoMng: SetPassengerRegion done ");
}

void zq_svc_adasdms_frame::SetCtrlParam() {
  const LockedParams params;
  // A reference into the store, valid to use only while `params` holds the lock, so the lock has
  // to outlive the last call below.
  const CVemla_CtrlParam& control = *params->GetAdapterAsiCtrlParam();
  const AlgoObjects& all = objects();
  SetWaterMaskStatus(all.m_spThAdas.get(), control.uAdas);
  SetWaterMaskStatus(all.m_spThDms.get(), control.uDms);
  for (th_bsd* camera : all.BlindSpots()) SetWaterMaskStatus(camera, control.uBsd);
  SetWaterMaskStatus(all.m_spThWrd.get(), control.uWrd);
  SetWaterMaskStatus(all.m_spThObd.get(), control.uOb);
  ZQ_LOG_DETAIL("AlgoMng:done");
}

// Takes the stored camera data to the layer and marks them as calibrated once the layer has
// accepted them. StartAlgorithms forces it, so that the layer starts with some vanishing point; a
// request by message does not.
void zq_svc_adasdms_frame::CalibrateAdas(bool forced) {
  th_adas* const adas = objects().m_spThAdas.get();
  if (adas == nullptr) {
    ZQ_LOG_DETAIL("AlgoMng: m_spThAdas is null");
    return;
  }
  const LockedParams params;
  // A copy, so that the replacement point below reaches the layer without overwriting the one in
  // the store.
  _QmAdasCalibParams stored = *params->GetQmAdasCalibParams();
  LogCalibration(stored);
  if (!IsUsable(stored.vanish, forced)) {
    // With a stored point of (0, 0), for example, both axes fail: a message request stops here,
    // while the forced run at start goes on with the centre of the reference image.
    if (!forced) return;
    stored.vanish = {ASI_REFERENCE_WIDTH / 2, ASI_REFERENCE_HEIGHT / 2};
  }
  if (const int error = adas->AdasCalibration(&stored.camera, &stored.vanish); error != 0) {
    ZQ_LOG_ERROR("AlgoMng: Calib adas failed %d", error);
    return;
  }
  // Set only after the layer returned 0, and before the backup is made, so that the backup is
  // taken from a store that already has the new status.
  params->SetAdasCalibStatus(ASI_CALIB_DONE);
  zq_svc_param_mgr::BackupAdasCalibinfo();
  ZQ_LOG_DETAIL("AlgoMng: Calib adas done");
}

void zq_svc_adasdms_frame::CalibrateDms() {
  th_dms* const dms = objects().m_spThDms.get();
  if (dms == nullptr) {
    ZQ_LOG_DETAIL("AlgoMng:Failed ThDms is null");
    return;
  }
  // Measuring can take seconds, so the store's lock is not taken until there is a result to write.
  std::optional<Alg_Dms_CalibInfo> measured = dms->DmsCalibration();
  // Without a measurement the store keeps its earlier angles and status.
  if (!measured) return;
  // CycleDms reads this status to decide whether the first calibration is still needed, so it has
  // to be set before the record is stored.
  measured->nCalibStatus = ASI_CALIB_DONE;
  LockedParams()->SetDmsCalibInfo(&*measured);
  ZQ_LOG_DETAIL("AlgoMng: dms Done");
}

}  // namespace zq::rpc
