/*
 * Feeds cabin camera frames to the vision layer and turns the events it returns into warnings
 * about belt, hands and phone. Each event has a filter with its own switch, interval and minimum
 * speed, which ReadExtParams fills at construction and after a change by the host. Results come
 * through ProcessWrdAlgResult to HandleResult, which serves the pre-alarm first, if the standard
 * has one, and then asks the three filters in turn. A warning that a filter has granted can still
 * be taken back, for a speed jump or for a phone left of the wheel, before Raise notes and plays
 * it.
 */
#include "adas_svc/algo/driver/th_wrongdoing.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/driver/dms_filters.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kDefaultIntervalMs = 10'000;
constexpr uint8_t kDefaultMinSpeedKmh = 30;
constexpr uint32_t kPreAlarmHoldMs = 5000;

// The cabin channel's object classes, and the phone's entry among its scores.
constexpr int32_t kWheelClass = 0;
constexpr int32_t kHandPhoneClass = 3;
constexpr int kPhoneScore = 2;
constexpr float kPhoneSeenAbove = 0.5f;

void Apply(zq_envet_filter& filter, uint8_t enable, uint8_t interval_high, uint16_t interval_s,
           uint8_t min_speed_kmh) {
  // The limits go in before the switch, so a filter that is being turned on already has its new
  // interval and speed. A low part of 0 is raised to 1 before it is joined with the high part.
  filter.SetIntervalAndMinSpeed(
      zq_svc_param_mgr::GetTotalDuaTime(interval_high, std::max<uint32_t>(interval_s, 1)),
      min_speed_kmh);
  filter.SetEnable(enable);
}

/// A phone to the left of the wheel is on its holder or in somebody else's hand. The phone and
/// the wheel that show one, or nothing.
std::optional<std::pair<const _ObjectInfo*, const _ObjectInfo*>> PhoneLeftOfWheel(
    const _ObjectTrackEventResult& result) {
  // The last wheel and the last phone in the list are the ones compared, by their left edges. With
  // the wheel at 300, a phone at 120 gives the pair and one at 300 gives nothing. The pair points
  // at objects of the result and must not outlive it.
  const _ObjectInfo* wheel = nullptr;
  const _ObjectInfo* phone = nullptr;
  for (const _ObjectInfo& object : ObjectsOf(result)) {
    if (object.nDetectType == kWheelClass) wheel = &object;
    if (object.nDetectType == kHandPhoneClass) phone = &object;
  }
  if (wheel == nullptr || phone == nullptr || phone->nLeft >= wheel->nLeft) return std::nullopt;
  return std::pair{phone, wheel};
}

}  // namespace

th_wrongdoing::th_wrongdoing(const SharedRealTimeInfo* real_time,
                             std::shared_ptr<std::string> serial_number, int data_channel,
                             std::string name)
    : SpanKeepingAlgo(real_time, std::move(serial_number), data_channel, std::move(name)),
      m_FeedSpeedKmh(kDefaultMinSpeedKmh) {
  ZQ_LOG_INFO("WD: pp_RTInfo:%p , pp_sn: %s , m_DataChannel: %d", real_time_address(),
              this->serial_number(), nDataChannel);
  // Set before ReadExtParams, which changes nothing when the host's record is too old: these 10 s
  // and 30 km/h then remain in force.
  for (zq_envet_filter* filter : {&m_Belt, &m_Hand, &m_Phone}) {
    filter->SetIntervalAndMinSpeed(kDefaultIntervalMs, kDefaultMinSpeedKmh);
  }
  m_Phone.Configure([](AlarmLimits& limits) { limits.pre_alarm_hold_ms = kPreAlarmHoldMs; });
  ReadExtParams();
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldLeft);

  const CVemla_tagAlgoInitParam init = *LockedParams()->GetAdapterAsiAlgoInitParam();
  // A record older than this version counts as having no property bits, so its FuncProp is not
  // read.
  KeepSpans(init.uVersion >= kAlgoInitVersionFuncProp ? init.FuncProp : 0, "WD",
            {{&CVemla_tagAlgoAlarmStartTime::uBelt, "beltSpanTime", "beltartTime", {&m_Belt}},
             {&CVemla_tagAlgoAlarmStartTime::uPhone, "PhoneSpanTime", "PhonetartTime", {&m_Phone}},
             {&CVemla_tagAlgoAlarmStartTime::uHand, "HandSpanTime", "HandtartTime", {&m_Hand}}});

  const AlarmLimits belt = m_Belt.limits();
  const AlarmLimits hand = m_Hand.limits();
  const AlarmLimits phone = m_Phone.limits();
  ZQ_LOG_DETAIL(
      "WD: init BeltDuaTime=%u BeltUpSpeed=%u HandDuaTime=%u HandUpSpeed=%u PhoneDuaTime=%u "
      "PhoneUpSpeed=%u",
      belt.interval_ms, belt.min_speed_kmh, hand.interval_ms, hand.min_speed_kmh, phone.interval_ms,
      phone.min_speed_kmh);
}

bool th_wrongdoing::ReadExtParams() {
  // A named object rather than a temporary, because ext and high refer into the store until the
  // end of the method.
  const LockedParams store;
  const CVemla_tagAlgoParamExt& ext = *store->GetAdapterAsiAlgoParamExt();
  const tagAsiCVemla_DuaHeightByte& high = *store->GetAdapterAsiAlgoWarnDuaHeightByte();
  // Has to come before the first Apply, so that the settings are taken over together or not at
  // all.
  if (ext.uVersion < ASI_EXT_VERSION_EVENTS) return false;
  Apply(m_Belt, ext.u8BeltEnable, high.u8Belt, ext.u16BeltDuaTime, ext.u8BeltUpSpeed);
  Apply(m_Hand, ext.u8HandEnable, high.u8Hand, ext.u16HandDuaTime, ext.u8HandUpSpeed);
  Apply(m_Phone, ext.u8PhoneEnable, high.u8Phone, ext.u16PhoneDuaTime, ext.u8PhoneUpSpeed);
  // The detection time spaces the pre-alarms; one of 0 would sound with every frame.
  m_Phone.Configure([&](AlarmLimits& limits) {
    limits.pre_alarm_interval_ms = HostSecondsToMs(ext.u8PhoneDetTime);
  });
  m_PhonePreAlarmOn = ext.u8PhoneEnable != 0;
  // The lowest of the three speeds decides whether frames are fed. With 30, 20 and 40 it is 20: at
  // 25 km/h the layer still gets frames for the hands, and the other two filters apply their own
  // limits. The speed of an event that is switched off counts as well.
  m_FeedSpeedKmh = std::min({ext.u8BeltUpSpeed, ext.u8HandUpSpeed, ext.u8PhoneUpSpeed});
  return true;
}

int th_wrongdoing::OnExtParamChange() {
  if (!ReadExtParams()) return 0;
  // Read back from the filters, so the log shows what took effect, such as an interval of 0 that
  // Apply raised.
  const AlarmLimits belt = m_Belt.limits();
  const AlarmLimits hand = m_Hand.limits();
  const AlarmLimits phone = m_Phone.limits();
  ZQ_LOG_DETAIL(
      "WD: on ExtParanChange Belt(Enable=%u DuaTime=%u UpSpeed=%u) Hand(Enable=%u DuaTime=%u "
      "UpSpeed=%u) Phone(Enable=%u DuaTime=%u UpSpeed=%u)",
      belt.enable, belt.interval_ms, belt.min_speed_kmh, hand.enable, hand.interval_ms,
      hand.min_speed_kmh, phone.enable, phone.interval_ms, phone.min_speed_kmh);
  return 0;
}

int th_wrongdoing::Init(osal::zq_executor* executor) {
  m_IsInited = RegisterResultCallback(executor, ProcessWrdAlgResult);
  ZQ_LOG_INFO("WD:Set alg result callback %s. Executor=%p,DataChannel=%d,aID=%d",
              m_IsInited ? "ProcessWrdAlgResult ok" : "error", executor_address(), nDataChannel,
              QM_ALGORITHM_ID);
  return 1;
}

int th_wrongdoing::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame,
                              unsigned size) {
  // Reported before the gates, so a frame that is then held back, for instance at low speed, still
  // shows that the camera delivers.
  ReportAlive(Activity::kMisconductFrame);
  if (IsHeldByFeedSwitch(kFeedMisconduct, "WD: ")) return 0;
  if (IsWaitingForSpans()) {
    if (SkipFrame()) ZQ_LOG_DETAIL("WD: InitAlarmSpanTime=0");
    return 0;
  }
  if (const uint8_t speed_kmh = SpeedKmh(); speed_kmh < m_FeedSpeedKmh) {
    if (SkipFrame(59)) ZQ_LOG_DETAIL("WD: Speed=%u < %u", speed_kmh, m_FeedSpeedKmh.load());
    return 0;
  }
  return FeedImage(timestamp_us, frame, size);
}

void th_wrongdoing::OnEnvent() {
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldLeft);
  FeedSpeedJump(m_SpeedJump);
  RunSpanSteps();
}

int th_wrongdoing::ProcessWrdAlgResult(int channel, _ObjectTrackEventResult* result, void* user) {
  if (result != nullptr) Self<th_wrongdoing>(user).HandleResult(channel, *result);
  return 0;
}

void th_wrongdoing::HandleResult(int channel, const _ObjectTrackEventResult& result) {
  // Logged before AdmitResult, so that results it turns away appear in the detail log too.
  if (m_DetailLog) LogResult(channel, result);
  if (!AdmitResult()) return;
  if (standardType == kStandardPreAlarms) CheckPreAlarm_XB(result);

  const uint8_t belt_switch = m_Belt.limits().enable;
  // The belt's switch has more than two values, and only 1 and 2 let this warning through. It is
  // read once so that both comparisons see the same value.
  if ((belt_switch == 1 || belt_switch == 2) && IsDue(m_Belt, result, "BELT")) {
    ZQ_LOG_DETAIL("WD: *****WARNING[wrongdoing]:ABNORMAL_BELT Channel=%d", channel);
    Raise(WarnAudio::kCabinSeatBelt, &CVemla_tagAlgoAlarmStartTime::uBelt);
  }
  if (m_Hand.IsEnabled() && IsDue(m_Hand, result, "HAND")) {
    ZQ_LOG_DETAIL("WD: *****WARNING[wrongdoing]:ABNORMAL_HAND");
    Raise(WarnAudio::kHandsOffWheel, &CVemla_tagAlgoAlarmStartTime::uHand);
  }
  // IsWithheldLeftOfWheel must stay last: it withdraws the warning that IsDue has just been
  // granted, so it may run only after a grant.
  if (m_Phone.IsEnabled() && IsDue(m_Phone, result, "PHONE") && !IsWithheldLeftOfWheel(result)) {
    ZQ_LOG_DETAIL("WD: *****WARNING[wrongdoing]:ABNORMAL_PHONE");
    Raise(WarnAudio::kCabinPhone, &CVemla_tagAlgoAlarmStartTime::uPhone);
  }
}

// The warning that a phone left of the wheel withholds uses up nothing, and comes as soon as the
// phone is seen in the driver's hand.
bool th_wrongdoing::IsWithheldLeftOfWheel(const _ObjectTrackEventResult& result) {
  const auto left = PhoneLeftOfWheel(result);
  if (!left) return false;
  // The warning is withheld whether or not Withdraw succeeds; its answer only decides about the
  // log line.
  if (m_Phone.Withdraw()) {
    ZQ_LOG_DETAIL(
        "WD: *****WARNING[wrongdoing]:LEFT PHONE , NO ALERT.phone left = %d . wheel left = %d",
        left->first->nLeft, left->second->nLeft);
  }
  return true;
}

bool th_wrongdoing::IsDue(zq_envet_filter& filter, const _ObjectTrackEventResult& result,
                          const char* label) {
  if ((result.nEventType & filter.event()) == 0 ||
      filter.GetWarnEnvent(filter.event(), SpeedOfResult(result), 0) != zq_envet_filter::kWarn) {
    return false;
  }
  // Checked after the filter, because only a granted warning can be withdrawn. Without the
  // withdrawal, a warning dropped for a speed jump would still use up the filter's interval.
  if (!m_SpeedJump.IsJumping()) return true;
  if (filter.Withdraw()) {
    ZQ_LOG_INFO("WD: *****WARNING[wrongdoing]:ABNORMAL_%s but speed abnormal discard !!!!!", label);
  }
  return false;
}

void th_wrongdoing::Raise(WarnAudio alarm, StartTime start_time) {
  NoteAlarm(start_time);
  zq_play_audio(alarm, 0, 0);
}

// Goes by the phone's score, not by nEventType, so it can sound before the layer reports the
// event. A score of exactly 0.5 does not count as seen.
void th_wrongdoing::CheckPreAlarm_XB(const _ObjectTrackEventResult& result) {
  // Switched off, the pre-alarm follows no episode, and so spends none of its interval.
  const bool present = m_PhonePreAlarmOn && result.fBeltScore[kPhoneScore] > kPhoneSeenAbove;
  // The filter is asked with event 0 too, so that it learns when the phone is gone. Returning
  // early here would hide the end of an episode from it.
  const uint32_t event = present ? m_Phone.event() : 0;
  if (m_Phone.GetPreWarnEnvent(event, SpeedOfResult(result))) {
    ZQ_LOG_DETAIL("WD: *****WARNING[wrongdoing]:pre Alarm ABNORMAL_PHONE");
    zq_play_audio(WarnAudio::kCabinPhone, 0, kPreAlarmFlag);
  }
}

void th_wrongdoing::LogResult(int channel, const _ObjectTrackEventResult& result) const {
  ZQ_LOG_DETAIL("WD(%d)%d:nDataChannel=%d,nObjectNumber=%d,nEventType=%x,nDangerLevel=%d",
                nDataChannel, result.nFrameId, channel, result.nObjectNumber, result.nEventType,
                result.nDangerLevel);
  const ObjectsOf objects(result);
  for (const _ObjectInfo& object : objects) {
    ZQ_LOG_DETAIL(
        "objInfo[%d].nDetectType=%d, nMainObjectId=%d, [Left,Top,Right,Bottom]=[%d,%d,%d,%d]",
        objects.IndexOf(&object), object.nDetectType, result.nMainObjectId, object.nLeft,
        object.nTop, object.nRight, object.nBottom);
  }
}

int th_wrongdoing::RunSimulate() {
  constexpr uint32_t kEvents[] = {EVENT_PHONE, EVENT_HANDS_OFF_WHEEL, EVENT_SEAT_BELT};
  const uint32_t frames = m_FrameCnt;
  // Frame 31 simulates the phone, 91 the hands, 151 the belt and 211 the phone again. The results
  // take the same path as real ones from HandleResult on.
  if (frames % 60 == 31) {
    const uint32_t turn = frames / 60;
    HandleResult(nDataChannel,
                 MakeSyntheticResult(turn, kEvents[turn % std::size(kEvents)], kHandPhoneClass));
  }
  return 0;
}

}  // namespace zq::rpc
