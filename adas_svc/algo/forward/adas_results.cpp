// th_adas on the forward channel's worker thread: from results to warnings and overlay data.

#include "adas_svc/algo/forward/lane_segments.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/change_flags.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/numeric_cast.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kBenchSpeedKmh = 66;
// The overlay is wiped once after this many results with nothing to draw.
constexpr uint32_t kEmptyResultsToWipe = 5;

/// The object that the logs describe; null when there is none.
const _ObjectInfo* LoggedTarget(const _ObjectTrackEventResult& result) {
  const ObjectsOf objects(result);
  if (objects.empty()) return nullptr;
  const bool is_index = result.nMainObjectId >= 0 && result.nMainObjectId < objects.size();
  return &result.objInfo[is_index ? result.nMainObjectId : 0];
}

void LogCollisionWarning(const char* label, uint32_t event, const _ObjectTrackEventResult& result,
                         uint32_t speed_kmh, bool discarded) {
  const _ObjectInfo* const target = LoggedTarget(result);
  const double distance_m = target != nullptr ? target->fDistance : -1.0;
  const double ttc_s = target != nullptr ? target->fTtc : -1.0;
  const int severity = discarded ? X_LOG_INFO : X_LOG_DETAIL;
  if (event == EVENT_HMW) {
    ZQ_LOG(severity, "ADAS: WARNING[adas]:HMW%sDist=%fm,ttc=%fs,calTTC=%fs",
           discarded ? " speed abnormal discard. " : ".", distance_m, ttc_s,
           distance_m / (speed_kmh / 3.6));
  } else {
    ZQ_LOG(severity, "ADAS: WARNING[adas]:%s%s. Dist=%fm, ttc=%fs", label,
           discarded ? " speed abnormal discard" : "", distance_m, ttc_s);
  }
}

struct Targets {
  tagFcwInfo list{};
  int main_distance_m = 0;
};

Targets CvtQmbboxToZqbbox(const _ObjectTrackEventResult& result) {
  Targets targets;
  for (const _ObjectInfo& object : ObjectsOf(result)) {
    if (!IsVehicleClass(object.nDetectType)) continue;
    AppendTarget(object, targets.list);
    if (object.nId == result.nMainObjectId) {
      targets.main_distance_m = qm::SaturateCast(object.fDistance);
    }
  }
  return targets;
}

}  // namespace

int th_adas::ProcessAdasAlgResult(int channel, _ObjectTrackEventResult* result, void* user) {
  if (result != nullptr) Self<th_adas>(user).HandleResult(channel, *result);
  return 0;
}

int th_adas::ProcessAdasAlgLaneLineResult(_DARW_POINT_INFO* lines, void* user) {
  if (lines == nullptr) {
    ZQ_LOG_ERROR("nullptr");
  } else {
    Self<th_adas>(user).SendLanes(*lines);
  }
  return 0;
}

void th_adas::HandleResult(int channel, const _ObjectTrackEventResult& result) {
  if (m_DetailLog) LogResult(channel, result);
  // The host gets the 32-bit stamp sign-extended.
  m_ResultTimestamp = static_cast<uint64_t>(static_cast<int32_t>(result.nTimeStamp));
  if (!AdmitResult()) {
    if (m_ResultCnt % 200 == 77) ZQ_LOG_ERROR("adas: FrameId:%d:not inited", result.nFrameId);
    return;
  }
  if (m_OverlayOn) SendTargets(result);
  if (result.nEventType != 0) ++m_EventCnt;

  const uint32_t speed_kmh = g_Speed66 ? kBenchSpeedKmh : SpeedOfResult(result);
  JudgeCameraShield(result.nEventType, speed_kmh);
  JudgeLaneDeparture(result, speed_kmh);
  for (Warning* warning : {&m_Fcw, &m_Headway}) {
    if (JudgeOnset(*warning, result, speed_kmh)) g_nAdasAlarmHappenTick = osal::get_tickcount64();
  }
  JudgeOnset(m_UrbanFcw, result, speed_kmh);
  // These three share one alarm, so at most one is judged. The layer applies the other switches.
  if (!JudgeOnset(m_Pedestrian, result, speed_kmh) && !JudgeOnset(m_Crosswalk, result, speed_kmh)) {
    JudgeOnset(m_CrosswalkPerson, result, speed_kmh, m_CrosswalkPerson.filter.IsEnabled());
  }
  LogStatistics(result);
}

// A warning that its switch or a doubtful speed withholds is due again on the next result, so it
// comes as soon as both allow while the lens stays covered.
void th_adas::JudgeCameraShield(uint32_t events, uint32_t speed_kmh) {
  if (!m_CameraShield.GetHeldWarnEnvent(events & EVENT_CAMERA_SHIELD, speed_kmh)) return;
  if (!m_CameraShield.IsEnabled()) {
    m_CameraShield.Withdraw();
    return;
  }
  if (m_SpeedJump.IsJumping()) {
    if (m_CameraShield.Withdraw()) {
      ZQ_LOG_INFO("ADAS: ***************WARNING[adas]:CAMERA SHIELD speed abnormal discard !!!!!");
    }
    return;
  }
  ZQ_LOG_DETAIL("ADAS: ***************WARNING[adas]:CAMERA SHIELD !!!***************");
  zq_play_audio(WarnAudio::kRoadCameraCovered, 0, 0);
}

void th_adas::JudgeLaneDeparture(const _ObjectTrackEventResult& result, uint32_t speed_kmh) {
  const bool left = result.nEventType & EVENT_LDW_LEFT;
  const bool right = result.nEventType & EVENT_LDW_RIGHT;
  if (!left && !right) return;
  if (left && right) {
    ++m_LdwRight.seen;
    ZQ_LOG_DETAIL("Joke LDW Right");
  }
  Warning& warning = left ? m_LdwLeft : m_LdwRight;
  ++warning.seen;
  g_nAdasAlarmHappenTick = osal::get_tickcount64();
  if (warning.filter.GetWarnEnventLdwExt(warning.filter.event(), speed_kmh) !=
      zq_envet_filter::kWarn) {
    ++warning.suppressed;
  } else if (m_SpeedJump.IsJumping()) {
    if (warning.filter.Withdraw()) {
      ZQ_LOG_INFO("ADAS: WARNING[adas]:%s speed abnormal discard", warning.label);
    }
  } else {
    ZQ_LOG_DETAIL("ADAS: WARNING[adas]:%s ldwType=%d,%sLineType=%d", warning.label,
                  warning.attribute, left ? "left" : "right",
                  left ? result.leftLineType : result.rightLineType);
    zq_play_audio(warning.alarm, warning.attribute, 0);
  }
}

// Only the first result of a run of the event is judged: if its filter refuses that one, the run
// stays silent. A warning that its switch or a doubtful speed withholds leaves the run open, so
// that it comes as soon as both allow. Returns whether this result was such a first one.
bool th_adas::JudgeOnset(Warning& warning, const _ObjectTrackEventResult& result,
                         uint32_t speed_kmh, bool enabled) {
  const uint32_t event = result.nEventType & warning.filter.event();
  const bool is_onset = warning.filter.CheckWarnEvent(event);
  if (event == 0) return false;
  ++warning.seen;
  if (!is_onset ||
      warning.filter.GetWarnEnventExt(event, speed_kmh, nDataChannel) != zq_envet_filter::kWarn) {
    ++warning.suppressed;
    return is_onset;
  }
  if (!enabled) {
    warning.filter.Withdraw();
    ++warning.suppressed;
    return true;
  }
  if (m_SpeedJump.IsJumping()) {
    if (warning.filter.Withdraw())
      LogCollisionWarning(warning.label, event, result, speed_kmh, true);
    return true;
  }
  LogCollisionWarning(warning.label, event, result, speed_kmh, false);
  zq_play_audio(warning.alarm, warning.attribute, 0);
  return true;
}

void th_adas::SendTargets(const _ObjectTrackEventResult& result) {
  constexpr uint64_t kHostReadyMs = 500;
  const Targets targets = CvtQmbboxToZqbbox(result);
  m_EmptyResultStreak = ObjectsOf(result).empty() ? m_EmptyResultStreak + 1 : 0;
  const bool draw = m_EmptyResultStreak == 0 && osal::get_tickcount64() > kHostReadyMs;
  const bool wipe = m_EmptyResultStreak == kEmptyResultsToWipe;
  if (draw) {
    zx_server_ind_fcw_info(targets.list, m_ResultTimestamp);
    SendDistance(DistanceSource::kCamera, targets.main_distance_m);
  } else if (wipe) {
    SendDistance(DistanceSource::kCamera, 0);
    zx_server_ind_fcw_info({}, m_ResultTimestamp);
  }
  if (m_TargetListCnt++ % 400 == 0) {
    ZQ_LOG_DETAIL("vehicle_count=%d %s fcw", targets.list.count,
                  draw || wipe ? "send" : "not send");
  }
}

// Every second record is sent while there is a lane, that is, at least two lines.
void th_adas::SendLanes(const _DARW_POINT_INFO& lines) {
  if (!m_OverlayOn) return;
  const LdwInfo lanes = CvtQmLineToZqLine(lines);
  m_LanesJustSent = lanes.last_lane > 0 && !m_LanesJustSent;
  m_LaneRecordsUnsent = m_LanesJustSent ? 0 : m_LaneRecordsUnsent + 1;
  const bool send = m_LanesJustSent || m_LaneRecordsUnsent == kEmptyResultsToWipe;
  if (send) zx_server_ind_ldw_info(lanes, m_ResultTimestamp);
  if (m_LaneRecordCnt++ % 400 == 0) {
    ZQ_LOG_DETAIL("lane_num=%d %s ldw", lanes.last_lane, send ? "send" : "not send");
  }
}

void th_adas::LogResult(int channel, const _ObjectTrackEventResult& result) {
  ZQ_LOG_DETAIL(
      "ADAS:dataChannel=%d,frameId=%d,objectNumber=%d,nMainObjectId:%d,eventType=0x%x,pPrivData=%p",
      channel, result.nFrameId, result.nObjectNumber, result.nMainObjectId, result.nEventType,
      AsUserPointer());
  if (const _ObjectInfo* const target = LoggedTarget(result)) {
    ZQ_LOG_DETAIL("ADAS:obj=%d(%d)[%d,%d,%d,%d]. Dist=%fm,ttc=%fs", target->nId,
                  target->nDetectType, target->nLeft, target->nTop, target->nRight, target->nBottom,
                  target->fDistance, target->fTtc);
  }
}

void th_adas::LogStatistics(const _ObjectTrackEventResult& result) const {
  if (m_ResultCnt % 1800 == 1) {
    ZQ_LOG_DETAIL("ADAS:left(%u,%u);right(%u,%u);hmw(%u,%u);fcw(%u,%u);ufcw(%u,%u)", m_LdwLeft.seen,
                  m_LdwLeft.suppressed, m_LdwRight.seen, m_LdwRight.suppressed, m_Headway.seen,
                  m_Headway.suppressed, m_Fcw.seen, m_Fcw.suppressed, m_UrbanFcw.seen,
                  m_UrbanFcw.suppressed);
  } else if (m_ResultCnt % 1800 == 899) {
    ZQ_LOG_DETAIL("ADAS:FrameId%d:nventType=%d;pcw(%u,%u);cross(%u,%u,%u);fvsa(%u);eventCnt=%u",
                  result.nFrameId, result.nEventType, m_Pedestrian.seen, m_Pedestrian.suppressed,
                  m_Crosswalk.seen, m_CrosswalkPerson.seen,
                  m_Crosswalk.suppressed + m_CrosswalkPerson.suppressed, 0u, m_EventCnt);
  }
}

}  // namespace zq::rpc
