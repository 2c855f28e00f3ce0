// th_adas: the forward camera's calibration, and the radar's distance.

#include "adas/layer.h"
#include "adas_svc/algo/forward/radar.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/base/common_data.h"
#include "adas_svc/params/config_manager.h"
#include "adas_svc/params/param_store.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {

int th_adas::AdasCalibration(const _CameraCalibration* camera,
                             const _CalibrationPoint* vanishing_point) {
  constexpr uint32_t kPauseAfterFailureMs = 200;
  const std::lock_guard lock(m_CalibrationMutex);
  const FeedHold hold(*this);
  if (camera == nullptr || vanishing_point == nullptr) {
    ZQ_LOG_ERROR("ADAS: nullptr");
    return -1;
  }
  ZqSetVanishPointFunc(vanishing_point);
  const int result = ZqCameraCalibrationFunc(camera);
  if (result != 0) {
    ZQ_LOG_ERROR("ADAS: Calibrat failed");
    osal::sleep_ms(kPauseAfterFailureMs);
  } else {
    ZQ_LOG_DETAIL("ADAS: Calib ok. Vanish x=%d, y=%d", vanishing_point->x, vanishing_point->y);
  }
  return result;
}

int th_adas::EnableAutoCalib(bool enable) {
  const LockedParams store;
  const int status = store->GetAdasCalibStatus();
  if (status != ASI_CALIB_PENDING && status != ASI_CALIB_AUTOMATIC) {
    ZQ_LOG_DETAIL("ADAS:AdasCalibParams->nCalibStatus %d", status);
  } else if (m_AutoCalib != AutoCalib::kIdle) {
    ZQ_LOG_DETAIL("ADAS:Auto calib status %d", static_cast<int>(m_AutoCalib.load()));
  } else {
    ZQ_LOG_DETAIL("ADAS:%s auto calib", enable ? "Enable" : "Disable");
    if (enable) m_AutoCalib = AutoCalib::kRequested;
  }
  return 0;
}

int th_adas::AutoCalibration() {
  const LockedParams store;
  const int result = ZqAutoCameraCalibrationFunc(&store->GetQmAdasCalibParams()->camera);
  ZQ_LOG_DETAIL("ADAS:Auto calib done:%d", result);
  return result;
}

void th_adas::StepAutoCalibration() {
  constexpr int kLayerFinished = 1;
  if (m_AutoCalib == AutoCalib::kRequested) {
    m_AutoCalib = AutoCalibration() == 0 ? AutoCalib::kRunning : AutoCalib::kIdle;
  }
  if (m_AutoCalib != AutoCalib::kRunning) return;

  _CalibrationPoint point{};
  ZqGetVanishPointFunc(&point);
  const int status = ZqGetSelfCalibrationStatusFunc();
  if (status != kLayerFinished) return;
  ZQ_LOG_DETAIL("ADAS:Get self calib status ret %d,before VanishPoint(%d,%d)", status, point.x,
                point.y);
  ZqGetVanishPointFunc(&point);
  {
    const LockedParams store;
    store->SetAdasCalibStatus(ASI_CALIB_SELF_LEARNED);
    store->SetAdasCalibVanish(point.x, point.y);
  }
  zq_svc_param_mgr::BackupAdasCalibinfo();
  ZQ_LOG_DETAIL("ADAS: utoCalibration ok , after ptVanishPoint(%d,%d)", point.x, point.y);
  m_AutoCalib = AutoCalib::kIdle;
}

void th_adas::ProcessAdasAutoCalibResult(const _CalibrationPoint* point, void* /*user*/) {
  if (point == nullptr) return;
  tagAsiCVemla_WARNPARAM warn = *LockedParams()->GetAdapterAsiWarnParam();
  warn.u16AdasX = static_cast<uint16_t>(point->x);
  warn.u16AdasY = static_cast<uint16_t>(point->y);
  if (!g_pParamInit) {
    ZQ_LOG_ERROR("Param init null");
    return;
  }
  ZQ_LOG_DETAIL("Store adas calib");
  g_pParamInit->ASI_Set_AlgoWarnParam(BytesOf(warn), kSourceService, false);
}

int th_adas::ProcCanRecvData(unsigned size, const uint8_t* records) {
  constexpr uint8_t kSupportedRadar = 3;
  if (g_nRadarType != kSupportedRadar || records == nullptr) return 0;
  if (const std::optional<RadarObject> nearest = FindNearestRadarObject(records, size)) {
    SendDistance(DistanceSource::kRadar, nearest->ahead_dm / 10);
  }
  return 0;
}

}  // namespace zq::rpc
