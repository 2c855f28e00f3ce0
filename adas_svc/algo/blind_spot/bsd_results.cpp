// th_bsd on its channel's worker thread: from results to the warning and the host's record.

#include <utility>

#include "adas_svc/algo/blind_spot/th_bsd.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr char kSource[] = "Kt";
constexpr int kSourceId = 1;

// When the host gets the record.
constexpr uint8_t kOverlayOnWarnings = 1;
constexpr uint8_t kOverlayOnEveryResult = 2;

// A warning, or a target, is over after this many results without it.
constexpr uint32_t kResultsToClear = 5;

constexpr int32_t kPersonClass = 1;
constexpr int32_t kRiderClass = 7;

const char* Warned(const _ObjectTrackEventResult& result) {
  return result.nEventType & EVENT_BSD_WARN ? "warned" : "not warned";
}

}  // namespace

// Registered directly for plain channels, and also called by the fisheye callback, so both kinds
// of result take the same path from here. `user` must be the th_bsd given at registration.
int th_bsd::ProcessBsdAlgResult(int channel, _ObjectTrackEventResult* result, void* user) {
  th_bsd& self = Self<th_bsd>(user);
  if (result == nullptr) {
    ZQ_LOG_ERROR("BSD(%s):Null result", self.name().c_str());
  } else {
    self.HandleResult(channel, *result);
  }
  return 0;
}

int th_bsd::ProcessFishUndistortOutResult(int channel, _ObjectTrackEventResult* result,
                                          _HD_VIDEO_FRAME* /*frame*/, void* user) {
  if (user == nullptr) {
    ZQ_LOG_ERROR("Null this:%d", channel);
    return 0;
  }
  th_bsd& self = Self<th_bsd>(user);
  if (self.m_DetailLog && result != nullptr) {
    ZQ_LOG_DETAIL("BSD(%s)%d:nDataChannel=s", self.name().c_str(), result->nFrameId);
  }
  ProcessBsdAlgResult(channel, result, user);
  if (!std::exchange(self.m_FirstOutputSeen, true)) ZQ_LOG_DETAIL("%d", channel);
  return 0;
}

// The gates come in order: admission, the host's enable switch, then the record, the reports and
// the sound. Overlay and sound are decided separately: a warning reaches JudgeIntrusion whatever
// the overlay mode, and its record can go out although the sound is withheld.
void th_bsd::HandleResult(int channel, const _ObjectTrackEventResult& result) {
  if (m_DetailLog) LogResult(channel, result);
  if (!AdmitResult(kSourceId)) {
    if (m_ResultCnt % 200 == 77) {
      ZQ_LOG_ERROR("BSD(%s)%d %s:not inited", name().c_str(), nDataChannel, kSource);
    }
    return;
  }
  if (m_WarningsEnable == 0) {
    if (m_ResultCnt % 900 == 3) ZQ_LOG_INFO("BSD(%s) %s:Enable=%u", name().c_str(), kSource, 0u);
    return;
  }

  // The conversion must precede the reports, because they send the m_Record it stores. Its false
  // gives 0 here, which silences both report modes for this result but not JudgeIntrusion.
  const uint8_t overlay = m_OverlayOn && CvtQmbboxToZqbbox(result) ? m_OverlayType.load() : 0;
  if (overlay == kOverlayOnEveryResult) ReportEveryResult();
  if (result.nEventType != 0) {
    ++m_EventCnt;
    // An event without the warning bit leaves m_QuietCnt as it is, neither advanced nor reset.
    if ((result.nEventType & EVENT_BSD_WARN) == 0) return;
    JudgeIntrusion(result);
    if (overlay == kOverlayOnWarnings) ReportWarning();
    return;
  }
  if (overlay == kOverlayOnWarnings) ReportQuiet();
  if (m_ResultCnt % 900 == 13) {
    ZQ_LOG_DETAIL("BSD(%s)%d %s:blindCnt=%u,blindNotOkCnt=%u,eventCnt=%u", name().c_str(),
                  nDataChannel, kSource, m_BlindCnt, m_NotWarnedCnt, m_EventCnt);
  }
}

// Class 7 needs no property bit. With profile 0x04, for instance, a person is ignored while
// vehicles and class 7 count.
bool th_bsd::IsWatchedClass(const _ObjectInfo& object) const {
  if (object.nDetectType == kPersonClass) return m_WatchesPeople;
  if (IsVehicleClass(object.nDetectType)) return m_WatchesVehicles;
  return object.nDetectType == kRiderClass;
}

bool th_bsd::IsInRegion(const _ObjectInfo& object) const {
  // SetBsdRegion replaces m_Region under this mutex. It is not recursive, so callers must not hold
  // it; CvtQmbboxToZqbbox locks only after its region test.
  const std::lock_guard lock(m_Mutex);
  return m_Region.IsTargetMatch(object.nTargetX, object.nTargetY, object.nBottom);
}

bool th_bsd::CvtQmbboxToZqbbox(const _ObjectTrackEventResult& result) {
  const ObjectsOf objects(result);
  const _ObjectInfo* const main = objects.FindFirst([&](const _ObjectInfo& object) {
    return object.nId == result.nMainObjectId && IsWatchedClass(object);
  });
  // Having no watched main target counts as reportable, so that empty results still reach the
  // reports and can clear the display.
  const bool is_reportable = main == nullptr || IsInRegion(*main);

  tagAsiCVemla_BSDRESULT record{};
  record.alarm_type = GetAlarmType();
  record.fixed[0] = 2;
  record.fixed[1] = 17;
  record.is_fisheye = IsFisheyeChannel();
  m_ShownTargetIsWatched = false;
  if (objects.empty()) {
    // A main target outside the region leaves this streak unchanged: 3 empty results, 1 outside
    // and 2 more empty make 5.
    ++m_EmptyResultStreak;
    if (m_ResultCnt % 200 == 37) {
      ZQ_LOG_DETAIL("BSD(%s)%d:num=0 %s", name().c_str(), nDataChannel, Warned(result));
    }
  } else if (is_reportable) {
    // Without a watched main target the first object is shown, even if its own class is not
    // watched; ReportWarning then refuses to send it, while ReportEveryResult does send it.
    const _ObjectInfo& shown = main != nullptr ? *main : *objects.begin();
    record.level = 1;
    record.box_kind = 5;
    record.left = static_cast<uint16_t>(shown.nLeft);
    record.top = static_cast<uint16_t>(shown.nTop);
    record.right = static_cast<uint16_t>(shown.nRight);
    record.bottom = static_cast<uint16_t>(shown.nBottom);
    m_ShownTargetIsWatched = IsWatchedClass(shown);
    m_EmptyResultStreak = 0;
    if (m_ResultCnt % 200 == 0 || (result.nEventType & EVENT_BSD_WARN && m_ResultCnt % 15 == 7)) {
      ZQ_LOG_DETAIL("BSD(%s)%d:Obj(%u,%u %u,%u) %s", name().c_str(), nDataChannel, record.left,
                    record.top, record.right, record.bottom, Warned(result));
    }
  }
  const std::lock_guard lock(m_Mutex);
  m_Record = record;
  return is_reportable;
}

void th_bsd::JudgeIntrusion(const _ObjectTrackEventResult& result) {
  ++m_BlindCnt;
  const uint32_t speed_kmh = SpeedOfResult(result);
  // Asked before the branches because the call also renews m_StandstillTickMs. Asked only in its
  // own branch, it would miss the results that the filter stops, and the standstill episode would
  // lapse.
  const bool inhibited = IsNeedStaticInhibition(speed_kmh, osal::get_tickcount32());
  const _ObjectInfo* const target = ObjectsOf(result).FindFirst([&](const _ObjectInfo& object) {
    return object.nId == result.nMainObjectId && IsWatchedClass(object) && IsInRegion(object);
  });
  // A warning withheld uses up nothing: it comes once the speed is trusted, or the vehicle moves,
  // if the target is still there.
  if (target == nullptr ||
      m_Filter.GetWarnEnvent(EVENT_BSD_WARN, speed_kmh, nDataChannel) != zq_envet_filter::kWarn) {
    ++m_NotWarnedCnt;
  } else if (m_SpeedJump.IsJumping()) {
    if (m_Filter.Withdraw()) {
      ZQ_LOG_INFO("BSD(%s)%d %s: **********WARNING[bsd]:BLIND speed abnormal discard !!!!!",
                  name().c_str(), nDataChannel, kSource);
    }
  } else if (inhibited) {
    if (m_Filter.Withdraw()) {
      ZQ_LOG_INFO("BSD(%s)%d %s: **********WARNING[bsd]:BLIND need Static Inhibition",
                  name().c_str(), nDataChannel, kSource);
    }
  } else {
    // Only the low four bits are passed on, so a level of 0x12 arrives as 2.
    zq_play_audio(GetAlarmTypeNew(), static_cast<uint8_t>(result.nDangerLevel & 0xF), 0);
    ZQ_LOG_DETAIL("BSD(%s)%d %s: *****WARNING[bsd]:BLIND DeteType:%d", name().c_str(), nDataChannel,
                  kSource, target->nDetectType);
    ZQ_LOG(kLogTrace, "BSD(%s) Number:%u l-t-r-b[%u:%u %u:%u] target[%u:%u]", name().c_str(),
           result.nObjectNumber, target->nLeft, target->nTop, target->nRight, target->nBottom,
           target->nTargetX, target->nTargetY);
  }
}

// Somebody who keeps standing beside the stopped vehicle is warned of once only.
bool th_bsd::IsNeedStaticInhibition(uint32_t speed_kmh, uint32_t now_ms) {
  constexpr uint32_t kSameEpisodeMs = 1000;
  const std::optional<uint32_t> previous_ms = std::exchange(m_StandstillTickMs, std::nullopt);
  if (speed_kmh != 0 || !m_QuietAtRest) return false;
  if (previous_ms && now_ms - *previous_ms > kSameEpisodeMs) return false;
  m_StandstillTickMs = now_ms;
  return previous_ms.has_value();
}

void th_bsd::ReportEveryResult() {
  // A shown object is sent each time. In a run of empty results only the fifth is sent, carrying
  // level 0; the first four and those after it are not.
  const bool send = m_EmptyResultStreak == 0 || m_EmptyResultStreak == kResultsToClear;
  if (send) {
    SendBsdinfo();
    m_SendCountdown = kSendCountdownStart;
  }
  if (m_LogCnt++ % 400 == 0) {
    ZQ_LOG_DETAIL("BSD(%s)%d %s:pcwlevel=%d %s bsd type 2", name().c_str(), nDataChannel, kSource,
                  record().level, send ? "send" : "not send");
  }
}

void th_bsd::ReportWarning() {
  if (!m_ShownTargetIsWatched) return;
  SendBsdinfo();
  m_SendCountdown = kSendCountdownStart;
  m_QuietCnt = 0;
  if (m_LogCnt++ % 400 == 0) {
    ZQ_LOG_DETAIL("BSD(%s)%d %s:pcwlevel=%d send bsd type 1", name().c_str(), nDataChannel, kSource,
                  record().level);
  }
}

void th_bsd::ReportQuiet() {
  // The increment comes first, so it happens whatever is shown. Equality with 5 allows one
  // all-clear until ReportWarning resets the count. If the fifth quiet result shows no watched
  // target, nothing is sent here and clearing is left to StepSendCountdown.
  const bool send = ++m_QuietCnt == kResultsToClear && m_ShownTargetIsWatched;
  if (send) SendAllClear();
  if (m_LogCnt++ % 400 == 0) {
    ZQ_LOG_DETAIL("BSD(%s) %s:pcwlevel=%d %s bsd type 1", name().c_str(), kSource, record().level,
                  send ? "send" : "not send");
  }
}

void th_bsd::SendBsdinfo() {
  zx_server_send_capi_common_ind(ASI_CAPI_BSD_RESULT_IND, ShareRecord(record()));
}

void th_bsd::SendAllClear() {
  // Works on a copy: the box and alarm type stay as last reported, and m_Record keeps its level.
  // Both the result path and OnEnvent come here, hence the locked read in record().
  tagAsiCVemla_BSDRESULT cleared = record();
  cleared.level = 0;
  zx_server_send_capi_common_ind(ASI_CAPI_BSD_RESULT_IND, ShareRecord(cleared));
}

tagAsiCVemla_BSDRESULT th_bsd::record() const {
  const std::lock_guard lock(m_Mutex);
  return m_Record;
}

void th_bsd::LogResult(int channel, const _ObjectTrackEventResult& result) const {
  ZQ_LOG_DETAIL(
      "BSD(%s)%d %s:nDataChannel=%d,nObjectNumber=%d,nMainObjectId=%d,nEventType=%x,"
      "nDangerLevel=%d",
      name().c_str(), result.nFrameId, kSource, channel, result.nObjectNumber, result.nMainObjectId,
      result.nEventType, result.nDangerLevel);
  const ObjectsOf objects(result);
  for (const _ObjectInfo& object : objects) {
    ZQ_LOG_DETAIL(
        "objInfo[%d].nDetectType=%d, nObjectId=%d, [Left,Top,Right,Bottom]=[%d,%d,%d,%d] "
        "target[%u,%u]",
        objects.IndexOf(&object), object.nDetectType, object.nId, object.nLeft, object.nTop,
        object.nRight, object.nBottom, object.nTargetX, object.nTargetY);
  }
}

}  // namespace zq::rpc
