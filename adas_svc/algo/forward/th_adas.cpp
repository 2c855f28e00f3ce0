#include "adas_svc/algo/forward/th_adas.h"

#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// What the host expects when the forward function has started.
CVemla_AdasStartInfo AdasStartInfo() {
  CVemla_AdasStartInfo info{{}, sizeof info.uData, ASI_ADAS_START_DATA};
  return info;
}

/// The settings that hold until the host sends a valid record.
CVemla_tagAlgoParamExt2 DefaultExt2() {
  constexpr CVemla_Ext2Event kTownTraffic{2, 0, 15, 50, 0};
  CVemla_tagAlgoParamExt2 ext2{};
  ext2.Pcw = ext2.Cross = ext2.UrbanFcw = kTownTraffic;
  ext2.AdCamShi = {0, 255, 3600, 240, 0};
  return ext2;
}

// The units of the fast-lane times in the second extended record.
constexpr uint32_t kOccupyTimeUnitMs = 10'000;
constexpr uint32_t kOccupyTime2UnitMs = 5'000;

/// The interval and speed window: all that the host sets for a warning judged at its onset.
void ApplyWindow(const CVemla_Ext2Event& event, zq_envet_filter& filter) {
  filter.Configure([&](AlarmLimits& limits) {
    limits.interval_ms = HostSecondsToMs(event.u16DuaTime);
    limits.min_speed_kmh = event.u8MinSpeed;
    limits.max_speed_kmh = event.u8MaxSpeed;
  });
}

/// A warning that must last: its window, hold time and switch.
void ApplyHeld(const CVemla_Ext2Event& event, zq_envet_filter& filter) {
  ApplyWindow(event, filter);
  filter.Configure([&](AlarmLimits& limits) {
    limits.hold_ms = HostSecondsToMs(event.u8DetTime);
    limits.enable = event.u8Enable;
  });
}

/// Four straight lines that fan out towards the bottom of the image.
_DARW_POINT_INFO MakeSyntheticLanes() {
  constexpr int kLanes = 4;
  constexpr int kPoints = 600;
  _DARW_POINT_INFO lines{};
  for (int lane = 0; lane < kLanes; ++lane) {
    lines.nLaneId[lane] = lane;
    lines.nPointCount[lane] = kPoints;
    for (int i = 0; i < kPoints; ++i) {
      lines.nPointX[lane][i] = 640 + (2 * lane - 3) * (kPoints - i) / 3;
      lines.nPointY[lane][i] = 719 - i;
    }
  }
  return lines;
}

}  // namespace

th_adas::th_adas(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
                 int data_channel, std::string name)
    : th_zq_algo(real_time, std::move(serial_number), data_channel, std::move(name)) {
  ConfigAdasFilters();
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldUp);
  CVemla_tagAlgoParamExt2 ext2 = *LockedParams()->GetAdapterAsiAlgoParamExt2();
  if (ext2.uValid != ASI_RECORD_VALID) ext2 = DefaultExt2();
  ApplyExt2(ext2);
  // Only here: nothing reads the crosswalk filter's switch, and later changes leave it.
  m_Crosswalk.filter.SetEnable(ext2.Cross.u8Enable);

  const AlarmLimits pcw = m_Pedestrian.filter.limits();
  const AlarmLimits cross = m_CrosswalkPerson.filter.limits();
  // The switches as the host set them; from here on both functions are off.
  ZQ_LOG_DETAIL("Adas: Pcw(%u,%u,%u),CrossWalk(%u,%u,%u,%u),%u;Enable(ContinualLDW,Occupy):%u,%u",
                pcw.interval_ms, pcw.max_speed_kmh, pcw.min_speed_kmh, cross.enable,
                cross.interval_ms, cross.max_speed_kmh, cross.min_speed_kmh, ext2.AdCamShi.u8Enable,
                m_ContinualLdw.enable, m_FastLane.enable);
  KeepLaneFunctionsOff();
  ZQ_LOG_DETAIL("ADAS:RTInfo:%p,sn:%s,DataChannel:%d. %u Enable(ContinualLDW,Occupy):%u,%u",
                real_time_address(), this->serial_number(), nDataChannel, ext2.uVersion,
                m_ContinualLdw.enable, m_FastLane.enable);
}

int th_adas::Init(osal::zq_executor* executor) {
  if (!RegisterResultCallback(executor, ProcessAdasAlgResult)) {
    ZQ_LOG_ERROR("ADAS:Set result callback error. Executor=%p,DataChannel=%d,aID=%d",
                 executor_address(), nDataChannel, QM_ALGORITHM_ID);
  } else {
    ZQ_LOG_DETAIL("ADAS:Set result callback OK. Executor=%p,DataChannel=%d,aID=%d",
                  executor_address(), nDataChannel, QM_ALGORITHM_ID);
    if (ZqSetAlgLaneLineFuncCallbackFunc(ProcessAdasAlgLaneLineResult, AsUserPointer()) != 0) {
      ZQ_LOG_ERROR("ADAS: SetADASLaneLineFuncCallback error");
    } else {
      ZQ_LOG_DETAIL("ADAS: SetADASLaneLineFuncCallback ok");
      m_RunStatus = kRunning;
      m_IsInited = true;
    }
  }
  zx_server_send_capi_common_ind(ASI_CAPI_ADAS_START_IND, ShareRecord(AdasStartInfo()));
  return 1;
}

int th_adas::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame, unsigned size) {
  ReportAlive(Activity::kAdasFrame);
  if (IsHeldByFeedSwitch(kFeedAdas, "ADAS:")) return 0;
  return FeedImage(timestamp_us, frame, size);
}

void th_adas::OnEnvent() {
  StepAutoCalibration();
  if (m_FrameCnt % 3 == 0) {
    if (gAdasParamChanged.exchange(false)) ConfigAdasFilters();
    gAdasCamChanged = false;
  }
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldUp);
  FeedSpeedJump(m_SpeedJump);
}

int th_adas::ConfigAdasFilters() {
  const LockedParams store;
  m_LdwLeft.filter.SetIntervalAndMinSpeed(store->GetLdwDuaTime(), store->GetLdwUpSpeed());
  m_LdwRight.filter.SetIntervalAndMinSpeed(store->GetLdwDuaTime(), store->GetLdwUpSpeed());
  m_Fcw.filter.SetIntervalAndMinSpeed(store->GetFcwDuaTime(), store->GetFcwUpSpeed());
  m_Headway.filter.SetIntervalAndMinSpeed(store->GetHwlDuaTime(), store->GetHwlUpSpeed());
  return 0;
}

int th_adas::OnExt2ParamChange() {
  const CVemla_tagAlgoParamExt2 ext2 = *LockedParams()->GetAdapterAsiAlgoParamExt2();
  if (ext2.uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("Adas: On Ext2 Change, invalid");
    return 0;
  }
  ApplyExt2(ext2);
  KeepLaneFunctionsOff();
  const AlarmLimits pcw = m_Pedestrian.filter.limits();
  const AlarmLimits cross = m_CrosswalkPerson.filter.limits();
  ZQ_LOG_DETAIL(
      "Adas:On Ext2 Change. Pcw(%u,%u,%u,%u),CrossWalk(%u,%u,%u,%u),%u;Enable(ContinualLDW,"
      "Occupy):%u,%u",
      pcw.enable, pcw.interval_ms, pcw.max_speed_kmh, pcw.min_speed_kmh, cross.enable,
      cross.interval_ms, cross.max_speed_kmh, cross.min_speed_kmh, ext2.AdCamShi.u8Enable,
      m_ContinualLdw.enable, m_FastLane.enable);
  return 0;
}

void th_adas::ApplyExt2(const CVemla_tagAlgoParamExt2& ext2) {
  ApplyWindow(ext2.Pcw, m_Pedestrian.filter);
  ApplyWindow(ext2.Cross, m_Crosswalk.filter);
  ApplyWindow(ext2.Cross, m_CrosswalkPerson.filter);
  m_CrosswalkPerson.filter.SetEnable(ext2.Cross.u8Enable);
  ApplyWindow(ext2.UrbanFcw, m_UrbanFcw.filter);
  ApplyHeld(ext2.AdCamShi, m_CameraShield);
  if (ext2.uVersion < ASI_EXT2_VERSION_LANES) return;
  const CVemla_Ext2Event& continual = ext2.ContinualLdw;
  m_ContinualLdw = {continual.u8Enable, continual.u8MaxSpeed, continual.u8DetTime,
                    continual.u16DuaTime, continual.u8MinSpeed};
  const CVemla_Ext2Event& occupy = ext2.Occupy;
  m_FastLane = {occupy.u8Enable,   occupy.u8DetTime * uint64_t{kOccupyTimeUnitMs},
                occupy.u8MaxSpeed, occupy.u16DuaTime * uint64_t{1000},
                occupy.u8MinSpeed, ext2.u8OccupyTime2 * uint64_t{kOccupyTime2UnitMs}};
}

void th_adas::KeepLaneFunctionsOff() {
  m_ContinualLdw.enable = 0;
  m_FastLane.enable = 0;
}

int th_adas::RunSimulate() {
  constexpr int32_t kCar = 2;
  if (m_FrameCnt % 80 != 0) return 0;
  HandleResult(nDataChannel, MakeSyntheticResult(m_FrameCnt, EVENT_FCW, kCar));
  SendLanes(MakeSyntheticLanes());
  return 0;
}

}  // namespace zq::rpc
