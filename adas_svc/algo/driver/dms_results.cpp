// th_dms on the driver channel's worker thread: from results to alarms and landmarks.

#include <memory>
#include <vector>

#include "adas_svc/algo/driver/held_object.h"
#include "adas_svc/algo/driver/th_dms.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/base/zq_tool.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {

struct th_dms::EventRule {
  zq_envet_filter DmsFilters::*filter;
  WarnAudio alarm;
  uint8_t sub_kind;
  StartTime start_time;      ///< Null when the alarm's interval does not outlast a restart.
  const char* warning_text;  ///< Both may print the alarm's flag with one %d.
  const char* discard_text;
};

// In the order of `Event`.
const th_dms::EventRule th_dms::kEventRules[] = {
    {&DmsFilters::camera_cover, WarnAudio::kDriverCameraCovered, 0,
     &CVemla_tagAlgoAlarmStartTime::uDcw,
     "Dms: ***************WARNING[dms]:CAMERA SHIELD !!!***************",
     "Dms: *****WARNING[dms]::CAMERA SHIELD but speed abnormal discard!!!!!"},
    {&DmsFilters::driver_absent, WarnAudio::kDriverAbsent, 0, &CVemla_tagAlgoAlarmStartTime::uDaa,
     "Dms: ***************WARNING[dms]:ABSENT DRIVER !!!***************",
     "Dms: *****WARNING[dms]::ABSENT DRIVER but speed abnormal discard!!!!!"},
    {&DmsFilters::no_alignment, WarnAudio::kNoAlignment, 0, nullptr,
     "Dms: ***************WARNING[dms]:NO ALIGNMENT !!!***************",
     "Dms: *****WARNING[dms]::NO ALIGNMENT but speed abnormal discard!!!!!"},
    {&DmsFilters::eyes_masked, WarnAudio::kEyesMasked, 0, &CVemla_tagAlgoAlarmStartTime::uDeba,
     "Dms: ***************WARNING[dms]:EYES MASKED !!!***************",
     "Dms: *****WARNING[dms]::EYES MASKED but speed abnormal discard!!!!!"},
    {&DmsFilters::eye_closing, WarnAudio::kFatigue, 0, &CVemla_tagAlgoAlarmStartTime::uDfw,
     "Dms: ***WARNING[dms]:EYE CLOSING",
     "Dms: ***WARNING[dms]:EYE CLOSING but speed abnormal discard"},
    {&DmsFilters::yawn, WarnAudio::kFatigue, kFatigueYawn, &CVemla_tagAlgoAlarmStartTime::uDya,
     "Dms: ****************WARNING[dms]:YAWN(%d)!!!!***************",
     "Dms: *****WARNING[dms]::YAWN(%d) but speed abnormal discard!!!!!"},
    {&DmsFilters::phone_call, WarnAudio::kPhoneCall, 0, &CVemla_tagAlgoAlarmStartTime::uDca,
     "Dms: ****************WARNING[dms]:CALL!!!***************",
     "Dms: *****WARNING[dms]:CALL but speed abnormal discard!!!!!"},
    {&DmsFilters::swing_left, WarnAudio::kDistraction, 0x02, &CVemla_tagAlgoAlarmStartTime::uDdw,
     "Dms: ****************WARNING[dms]:SWINGING LEFT(%d)!!!!***************",
     "Dms: *****WARNING[dms]::SWINGING LEFT but speed abnormal discard!!!!!"},
    {&DmsFilters::swing_right, WarnAudio::kDistraction, 0x04, &CVemla_tagAlgoAlarmStartTime::uDdw,
     "Dms: ****************WARNING[dms]:SWINGING RIGHT(%d)!!!!***************",
     "Dms: *****WARNING[dms]::SWINGING RIGHT but speed abnormal discard!!!!!"},
    {&DmsFilters::head_up, WarnAudio::kDistraction, 0x08, &CVemla_tagAlgoAlarmStartTime::uDdw,
     "Dms: ****************WARNING[dms]:SWINGING UP!!!!***************",
     "Dms: *****WARNING[dms]::SWINGING UP but speed abnormal discard!!!!!"},
    {&DmsFilters::head_down, WarnAudio::kDistraction, 0x10, &CVemla_tagAlgoAlarmStartTime::uDdw,
     "Dms: ****************WARNING[dms]:SWINGING DOWN!!!***************",
     "Dms: *****WARNING[dms]::SWINGING DOWN but speed abnormal discard!!!!!"},
    {&DmsFilters::smoking, WarnAudio::kSmoking, 0, &CVemla_tagAlgoAlarmStartTime::uDsa,
     "Dms: ****************WARNING[dms]:SMOKE!!!***************",
     "Dms: *****WARNING[dms]::SMOKE but speed abnormal discard!!!!!"},
    {&DmsFilters::belt, WarnAudio::kSeatBelt, 0, nullptr,
     "Dms: ****************WARNING[dms]:ABNORMAL_BELT!!!***************",
     "Dms: *****WARNING[dms]::ABNORMAL_BELT but speed abnormal discard!!!!!"},
};

int th_dms::ProcessDsmAlgResult(int channel, _ObjectTrackEventResult* result, void* user) {
  if (result == nullptr) {
    ZQ_LOG_ERROR("null result");
  } else {
    Self<th_dms>(user).HandleResult(channel, *result);
  }
  return 0;
}

void th_dms::HandleResult(int channel, const _ObjectTrackEventResult& result) {
  const ObjectsOf objects(result);
  if (!objects.empty()) RestartCameraTimer();
  if (m_DetailLog) LogResult(channel, result);
  if (!AdmitResult()) {
    if (m_ResultCnt % 200 == 77) ZQ_LOG_ERROR("dms(%d)%d:not inited", channel, result.nFrameId);
    return;
  }
  if (ShowLandMarks || m_OverlayOn) CvtQmbboxToZqbbox(result);

  const uint32_t speed_kmh = SpeedOfResult(result);
  const bool yawned = RunFatigueRules(result, speed_kmh);
  OnCheckDriverStatus(objects.FirstOfClass(kFaceClass) == nullptr);
  // A yawn too is judged only together with some event of the layer.
  if (result.nEventType == 0) {
    LogCounters(result.nFrameId);
    return;
  }
  ++m_EventCnt;
  RunEventCascade(result, yawned, speed_kmh);
}

bool th_dms::RunFatigueRules(const _ObjectTrackEventResult& result, uint32_t speed_kmh) {
  const uint32_t standard = standardType;
  const bool watches_eyes = m_Filters.eye_closing.IsEnabled();
  if (standard == kStandardClosureLength && watches_eyes) {
    m_RegionalRules.CheckEyeBlinked_HB(result.fEyeRatio, speed_kmh);
  }
  if (m_BlinkRuleOn && watches_eyes) {
    m_RegionalRules.CheckEyeBlinked_BJ(result.fEyeRatio, speed_kmh);
  } else if (standard == kStandardPreAlarms) {
    m_RegionalRules.CheckEyeBlinked_YB(result.fEyeRatio, speed_kmh);
    CheckPreAlarm_XB(result, speed_kmh, m_Filters);
  }

  const AlarmLimits yawn_limits = m_Filters.yawn.limits();
  if (yawn_limits.enable == 0) return false;
  const bool yawned = DetectYawn(result, yawn_limits);
  if (!CountsYawns(standard)) return yawned;
  const bool raised = m_RegionalRules.CheckYawn_YB(yawned, speed_kmh, standard);
  if (yawned) ++m_Counters[kYawn].seen;
  if (yawned && !raised) ++m_Counters[kYawn].not_passed;
  return false;
}

bool th_dms::DetectYawn(const _ObjectTrackEventResult& result, const AlarmLimits& limits) {
  if (m_YawnDetector.IsDeflectBig(result.fHeadDeflection) ||
      !m_YawnDetector.CheckYawnHappen(result.fMouthRatio, limits.hold_ms / 1000)) {
    return false;
  }
  m_nYawnTick = osal::get_tickcount32();
  return IsFatigueValid(m_nYawnTick, m_nEyeCloseTick);
}

// Of the events in one result only the gravest is judged, whatever its filter then decides.
void th_dms::RunEventCascade(const _ObjectTrackEventResult& result, bool yawned,
                             uint32_t speed_kmh) {
  bool outranked = false;
  for (int index = 0; index < kEventCount; ++index) {
    const auto event = static_cast<Event>(index);
    if (!IsReported(event, result.nEventType, yawned)) continue;
    EventCounters& counters = m_Counters[event];
    ++counters.seen;
    if (event == kEyeClosing) m_nEyeCloseTick = osal::get_tickcount32();
    if (outranked || (event == kEyeClosing && !IsFatigueValid(m_nYawnTick, m_nEyeCloseTick))) {
      ++counters.suppressed;
      continue;
    }
    outranked = true;
    if (event == kEyesMasked && !m_Filters.eyes_masked.IsEnabled()) {
      ++counters.suppressed;
    } else {
      Judge(event, result, speed_kmh);
    }
  }
}

bool th_dms::IsReported(Event event, uint32_t events, bool yawned) const {
  if (event == kYawn) return yawned;
  if ((events & (m_Filters.*kEventRules[event].filter).event()) == 0) return false;
  if (event == kEyeClosing) return standardType != kStandardClosureLength;
  return event != kBelt || m_Filters.IsBeltAlarmOn();
}

// A warning withheld after its filter found it due (a doubtful speed, a phone or cigarette that is
// not the driver's) uses up nothing, and so comes on a later result while its cause lasts.
void th_dms::Judge(Event event, const _ObjectTrackEventResult& result, uint32_t speed_kmh) {
  zq_envet_filter& filter = m_Filters.*kEventRules[event].filter;
  uint64_t warn_time_ms = 0;
  if (!PassesFilter(event, speed_kmh, warn_time_ms)) {
    ++m_Counters[event].not_passed;
    return;
  }
  const EventRule& rule = kEventRules[event];
  const uint8_t flag = event == kYawn && standardType == kStandardClosureLength ? kPreAlarmFlag : 0;
  if (m_SpeedJump.IsJumping()) {
    if (filter.Withdraw()) ZQ_LOG_INFO(rule.discard_text, flag);
    return;
  }
  if (event == kPhoneCall || event == kSmoking) {
    const DriverObjectClass held = event == kPhoneCall ? kPhoneClass : kCigaretteClass;
    if (CheckPhnoeAlarmValid(result, held, false) != HeldObjectVerdict::kPlausible) {
      if (filter.Withdraw()) CheckPhnoeAlarmValid(result, held);
      return;
    }
  }
  if (rule.alarm == WarnAudio::kDistraction) ShareDistraction(event, warn_time_ms);
  ZQ_LOG_DETAIL(rule.warning_text, flag);
  RaiseDriverAlarm(rule.alarm, rule.sub_kind, flag);
  NoteAlarm(rule.start_time);
}

bool th_dms::PassesFilter(Event event, uint32_t speed_kmh, uint64_t& warn_time_ms) {
  zq_envet_filter& filter = m_Filters.*kEventRules[event].filter;
  if (event == kNoAlignment) {
    return filter.GetWarnEnventExt(filter.event(), speed_kmh, nDataChannel) ==
           zq_envet_filter::kWarn;
  }
  if (kEventRules[event].alarm != WarnAudio::kDistraction) {
    return filter.GetWarnEnvent(filter.event(), speed_kmh, nDataChannel) == zq_envet_filter::kWarn;
  }
  return filter.GetWarnEnventDDW(filter.event(), speed_kmh, &warn_time_ms) ==
         zq_envet_filter::kWarn;
}

void th_dms::ShareDistraction(Event direction, uint64_t warn_time_ms) {
  const auto is_sideways = [](Event event) { return event == kSwingLeft || event == kSwingRight; };
  for (const Event other : {kSwingLeft, kSwingRight, kHeadUp, kHeadDown}) {
    if (!m_SeparateSwingPairs || is_sideways(other) == is_sideways(direction)) {
      (m_Filters.*kEventRules[other].filter).ShareWarning(warn_time_ms);
    }
  }
}

void th_dms::CvtQmbboxToZqbbox(const _ObjectTrackEventResult& result) {
  constexpr uint32_t kEmptyResultsToWipe = 5;
  const bool has_face = result.nFaceLandMarkNum > 0 && result.nObjectNumber > 0;
  m_EmptyResultStreak = has_face ? 0 : m_EmptyResultStreak + 1;
  const uint32_t point_count = has_face ? QM_FACE_LANDMARKS : 0;
  const bool send = has_face || m_EmptyResultStreak == kEmptyResultsToWipe;
  if (send) {
    auto points = std::make_shared<std::vector<int32_t>>(2 * QM_FACE_LANDMARKS);
    for (size_t i = 0; i < point_count; ++i) {
      (*points)[2 * i] = result.stFaceLandMarks[i].x;
      (*points)[2 * i + 1] = result.stFaceLandMarks[i].y;
    }
    zx_server_ind_face_feature(std::move(points), point_count);
  }
  if (m_LandmarkCallCnt++ % 400 == 0) {
    ZQ_LOG_DETAIL("dms key point %d %s feature", point_count, send ? "send" : "not send");
  }
}

void th_dms::LogResult(int channel, const _ObjectTrackEventResult& result) {
  ZQ_LOG_DETAIL(
      "dms:dataChannel=%d,frameId=%d,objectNumber=%d,eventType=0x%x,pPrivData=%p,EyeRatio=%f",
      channel, result.nFrameId, result.nObjectNumber, result.nEventType, AsUserPointer(),
      result.fEyeRatio);
  const ObjectsOf objects(result);
  for (const _ObjectInfo& object : objects) {
    ZQ_LOG_DETAIL("Dms: i = %d [%d, %d, %d, %d],(%d_%d)", objects.IndexOf(&object), object.nLeft,
                  object.nTop, object.nRight, object.nBottom, object.nId, object.nDetectType);
  }
}

void th_dms::LogCounters(uint32_t frame_id) const {
  const auto text = [this](Event event) {
    const EventCounters& count = m_Counters[event];
    return ZqTool::Str_Format("%u,%u,%u", count.seen, count.not_passed, count.suppressed);
  };
  switch (m_ResultCnt % 2700) {
    case 1:
      ZQ_LOG_DETAIL("Dms:yawn(%u,%u);shield(%u,%u);absentdriver(%s);noalignment(%s);eyesmaked(%s)",
                    m_Counters[kYawn].seen, m_Counters[kYawn].not_passed,
                    m_Counters[kCameraCover].seen, m_Counters[kCameraCover].not_passed,
                    text(kDriverAbsent).c_str(), text(kNoAlignment).c_str(),
                    text(kEyesMasked).c_str());
      break;
    case 899:
      ZQ_LOG_DETAIL("Dms:eyeclosing(%s);yawn(%s);call(%s);left(%s);right(%s)",
                    text(kEyeClosing).c_str(), text(kYawn).c_str(), text(kPhoneCall).c_str(),
                    text(kSwingLeft).c_str(), text(kSwingRight).c_str());
      break;
    case 1801:
      ZQ_LOG_DETAIL("Dms(%d)%d:up(%s);down(%s);smoke(%s);eventCnt=%u", nDataChannel, frame_id,
                    text(kHeadUp).c_str(), text(kHeadDown).c_str(), text(kSmoking).c_str(),
                    m_EventCnt);
      break;
    default:
      break;
  }
}

}  // namespace zq::rpc
