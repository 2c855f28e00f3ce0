// Turns the host's warning settings into the algorithm layer's event-warning record. That record is
// packed, so its members are only ever assigned to, never pointed at.

#include <algorithm>

#include "adas/layer.h"
#include "adas_svc/params/param_store.h"
#include "adas_svc/params/record_rules.h"
#include "platform/log.h"
#include "platform/numeric_cast.h"

namespace zq::rpc {
namespace {

using Store = zq_svc_param_mgr;

constexpr int kTenthMs = 100;
constexpr int kHalfSecondMs = 500;
constexpr int kSecondMs = 1000;

constexpr QmEventIndex kHeadDirections[] = {SWINGING_LEFT_TYPE, SWINGING_RIGHT_TYPE, HEAD_UP_TYPE,
                                            HEAD_DOWN_TYPE};

// The setters below take a plain int that indexes the record's per-event arrays, so this check is
// what keeps an index outside them from being written.
bool IsEvent(int event) { return event >= 0 && event < EVENT_TYPE_COUNT; }

/// At least one frame; 0 when there is no such count. The texts name the value in the log.
int32_t FrameCount(int value, int unit_ms, int cap_ms, uint8_t fps, int event, const char* if_zero,
                   const char* if_capped) {
  if (fps == 0) ZQ_LOG_ERROR("fps=0");
  // The callers take 0 as an order to leave the entry alone, so without a frame rate the count
  // already in the record stays in force.
  if (fps == 0 || !IsEvent(event)) return 0;
  if (value == 0) ZQ_LOG_ERROR("%s%d 0", if_zero, event);
  // The 64-bit type is for the product with the frame rate below: the longest host time, 65535 s,
  // is 65,535,000 ms and still fits 32 bits, but times 255 fps it does not.
  const int64_t duration_ms = int64_t{std::max(value, 1)} * unit_ms;
  if (duration_ms > cap_ms) ZQ_LOG_ERROR("%s", if_capped);
  // Half a second is added before the division, which rounds to the nearest frame. Three units of
  // 500 ms at 15 fps give (1500 * 15 + 500) / 1000 = 23 frames.
  const int64_t frames = (std::min<int64_t>(duration_ms, cap_ms) * fps + kSecondMs / 2) / kSecondMs;
  // A short time at a low rate can round to nothing, as 100 ms at 4 fps does: (400 + 500) / 1000 =
  // 0. It is raised to 1, since 0 would mean that there is no count.
  return static_cast<int32_t>(std::max<int64_t>(frames, 1));
}

/// Sets one event's entries, a line of the host's settings at a time.
class EventEntry {
 public:
  // The entry keeps the caller's pointer and owns nothing. Its methods write to the record at once
  // and return the entry itself, so a chain on a temporary must end within its statement.
  EventEntry(QmEventIndex event, uint8_t fps, _EventWarnParamConfig* cfg)
      : m_Event(event), m_Fps(fps), m_Cfg(cfg) {}

  const EventEntry& Switch(uint8_t on) const {
    Store::IfSetStartEnvent(on, m_Event, m_Cfg);
    return *this;
  }
  // The cap equals the longest time that a byte can state in this unit, 255 * 500 = 127,500 ms for
  // half seconds, so no value is cut here.
  const EventEntry& Evidence(uint8_t time, int unit_ms) const {
    Store::IfSetFrameCount(time, unit_ms, UINT8_MAX * unit_ms, m_Fps, m_Event, m_Cfg);
    return *this;
  }
  // Writes the same entry as Evidence, for times that need 16 bits. Of the two, the later call
  // wins.
  const EventEntry& LongEvidence(uint16_t seconds) const {
    Store::IfSetFrameCountTimeU16(seconds, kSecondMs, kLongestMs, m_Fps, m_Event, m_Cfg);
    return *this;
  }
  const EventEntry& Interval(uint16_t seconds) const {
    Store::IfSetIntervalFrameCount(seconds, kSecondMs, kLongestMs, m_Fps, m_Event, m_Cfg);
    return *this;
  }

 private:
  static constexpr int kLongestMs = UINT16_MAX * kSecondMs;

  QmEventIndex m_Event;
  uint8_t m_Fps;
  _EventWarnParamConfig* m_Cfg;
};

/// A warning time of 0 would never warn, so it counts as one unit.
int32_t WarningTimeMs(uint8_t time, int unit_ms) { return std::max<int>(time, 1) * unit_ms; }

// Codes up to 20 stand for themselves and larger accepted ones count downwards from zero, so 21
// would become -1. The result is therefore signed although the host's byte is not.
int32_t LaneDistance(uint8_t code) {
  constexpr int kLargestPositive = 20;
  if (code > kMaxLaneDistanceCode) return kFallbackLaneDistanceCode;
  if (code <= kLargestPositive) return code;
  const int distance = kLargestPositive - code;
  ZQ_LOG_INFO("=== ldwdistance set: %d===", distance);
  return distance;
}

void CvtForwardEvents(const tagAsiCVemla_WARNPARAM& warn, _EventWarnParamConfig* cfg) {
  Store::IfSetStartEnvent(warn.u8FcwEnable, FCW_TYPE, cfg);
  // A zero is only logged here; WarningTimeMs then turns it into one unit, 100 ms. A setting of 27
  // gives 2700 ms.
  if (warn.u8FcwWarnThre == 0) ZQ_LOG_ERROR("fcwWarnThre==0");
  cfg->nFcwHighTime = WarningTimeMs(warn.u8FcwWarnThre, kTenthMs);
  cfg->fFcwVel = warn.u8FcwUpSpeed;

  Store::IfSetStartEnvent(warn.u8HwlEnable, HMW_TYPE, cfg);
  if (warn.u8HmwNoticeThre == 0) ZQ_LOG_ERROR("hmwNoticeThre==0");
  cfg->nHmwTime = WarningTimeMs(warn.u8HmwNoticeThre, kTenthMs);
  cfg->fHmwVel = warn.u8HwlUpSpeed;

  // The host has a single switch for both sides, while the layer keeps one event for each.
  Store::IfSetStartEnvent(warn.u8LdwEnable, LDW_LEFT_TYPE, cfg);
  Store::IfSetStartEnvent(warn.u8LdwEnable, LDW_RIGHT_TYPE, cfg);
  cfg->fLdwVel = warn.u8LdwUpSpeed;
  // Despite the field's name, its value is used as a distance code and not as a time.
  cfg->nLdwDistance = LaneDistance(warn.u8LdwMinCorssTime);
}

/// Angles beyond a quarter turn are held at it: a head turned further is out of the camera's view,
/// so a larger threshold would never be reached.
void SetHeadAngle(uint8_t code, QmEventIndex direction, _EventWarnParamConfig* cfg) {
  constexpr int kFirstLoggingCode = 91;
  constexpr int kHysteresisDeg = 5;
  constexpr int kQuarterTurnDeg = 90;
  // Codes from 91 upwards carry the same angles shifted by 91, so 30 and 121 both mean 30 degrees.
  // The lower bound equals the hysteresis, which keeps the normal threshold from falling below
  // zero: code 0 gives 5 and 0, code 255 gives 90 and 85.
  const int degrees = std::clamp(code >= kFirstLoggingCode ? code - kFirstLoggingCode : code,
                                 kHysteresisDeg, kQuarterTurnDeg);
  cfg->fAbnormalWarnScoreThreshold[direction] = static_cast<float>(degrees);
  cfg->fNormalWarnScoreThreshold[direction] = static_cast<float>(degrees - kHysteresisDeg);
}

float ToScore(uint8_t percent) { return static_cast<float>(percent * 0.01); }

uint8_t ToPercent(float score) { return qm::SaturateCast<uint8_t>(score * 100); }

}  // namespace

// Any nonzero value switches the event on and is stored as 1, so callers may pass a mode or
// several flags joined by OR.
void zq_svc_param_mgr::IfSetStartEnvent(uint8_t value, int event, _EventWarnParamConfig* cfg) {
  if (IsEvent(event)) cfg->bStartWarn[event] = value != 0 ? 1 : 0;
}

// The entry is replaced only by a real count. With a frame rate of 0 or an unknown event it keeps
// what it had, such as the layer's default.
void zq_svc_param_mgr::IfSetFrameCount(uint8_t value, int unit_ms, int cap_ms, uint8_t fps,
                                       int event, _EventWarnParamConfig* cfg) {
  const int32_t frames =
      FrameCount(value, unit_ms, cap_ms, fps, event, "detTime", "detTime overfit");
  if (frames > 0) cfg->nAbnormalWarnFrameCount[event] = frames;
}

void zq_svc_param_mgr::IfSetFrameCountTimeU16(uint16_t value, int unit_ms, int cap_ms, uint8_t fps,
                                              int event, _EventWarnParamConfig* cfg) {
  const int32_t frames =
      FrameCount(value, unit_ms, cap_ms, fps, event, "detTime", "detTimeU16 overfit");
  if (frames > 0) cfg->nAbnormalWarnFrameCount[event] = frames;
}

// Converts like the two setters above, but fills the interval between warnings rather than the
// evidence a warning needs.
void zq_svc_param_mgr::IfSetIntervalFrameCount(uint16_t value, int unit_ms, int cap_ms, uint8_t fps,
                                               int event, _EventWarnParamConfig* cfg) {
  const int32_t frames =
      FrameCount(value, unit_ms, cap_ms, fps, event, "dueTime", "IntervalTime overfit");
  if (frames > 0) cfg->nWarnIntervalFrameCount[event] = frames;
}

// The lowest speed is taken because a higher gate would also hold back the event that is meant to
// start earliest. Speeds of 30 and 10 give 10. The switches are not looked at, so the speed of an
// event that is off counts too.
int zq_svc_param_mgr::MinDsmVel(const tagAsiCVemla_WARNPARAM* warn) {
  return std::min({warn->u8DfwUpSpeed, warn->u8DyaUpSpeed, warn->u8DdwUpSpeed, warn->u8DcaUpSpeed,
                   warn->u8DsaUpSpeed, warn->u8DcwUpSpeed, warn->u8DaaUpSpeed});
}

int zq_svc_param_mgr::MinDsmExt2Vel(const CVemla_tagAlgoParamExt2* ext2) {
  return ext2->Noalign.u8MinSpeed;
}

// The layer has one speed gate for the driver camera; the alarm filters apply each event's own.
void zq_svc_param_mgr::UpdateDsmVel(_EventWarnParamConfig* cfg) const {
  // Each converter stores its own record's minimum before it calls this, and the other two minima
  // are those of the last conversions. Converting one record alone thus keeps the limits of the
  // others: 30, 20 and 50 give 20.
  cfg->fDsmVel = static_cast<float>(std::min({mMinDsmVel, mMinDsmExtVel, mMinDsmExt2Vel}));
}

void zq_svc_param_mgr::CvtDriverEvents(const tagAsiCVemla_WARNPARAM& w,
                                       _EventWarnParamConfig* cfg) const {
  const auto event = [cfg](QmEventIndex index) { return EventEntry(index, mFrameRate, cfg); };
  // Until the host's init record is marked valid, its function id and flags are ignored and the
  // plain rules below apply.
  const bool configured = mAlgoInit.uValid == ASI_RECORD_VALID;

  event(EYE_CLOSING_TYPE)
      .Switch(w.u8DfwEnable)
      .Evidence(w.u8DfwDetTime, kHalfSecondMs)
      .Interval(w.u16DfwDuaTime);
  event(CALL_TYPE)
      .Switch(w.u8DcaEnable)
      .Evidence(w.u8DcaDetTime, kHalfSecondMs)
      .Interval(w.u16DcaDuaTime);
  event(SMOKE_TYPE)
      .Switch(w.u8DsaEnable)
      .Evidence(w.u8DsaDetTime, kHalfSecondMs)
      .Interval(w.u16DsaDuaTime);
  event(CAMERA_SHIELD_TYPE)
      .Switch(w.u8DcwEnable)
      .Evidence(w.u8DcwDetTime, kSecondMs)
      .Interval(w.u16DcwDuaTime);
  // The host sends this time in seconds as two bytes. A high byte of 1 and a low byte of 44 make
  // 256 + 44 = 300 s.
  const auto absent_s = static_cast<uint16_t>(w.u8DaaDetTimeHigh << 8 | w.u8DaaDetTime);
  event(ABSENT_DRIVER_TYPE).Switch(w.u8DaaEnable).LongEvidence(absent_s).Interval(w.u16DaaDuaTime);

  // Regional standards 1 and 2 count yawns in the service, so the layer must report every one.
  event(YAWN_TYPE).Switch(w.u8DyaEnable).Evidence(w.u8DyaDetTime, kHalfSecondMs);
  if (configured && (mAlgoInit.FuncId == 1 || mAlgoInit.FuncId == 2)) {
    // One frame is written directly because Interval counts in whole seconds: its smallest value
    // would be a full second's worth of frames.
    cfg->nWarnIntervalFrameCount[YAWN_TYPE] = 1;
  } else {
    event(YAWN_TYPE).Interval(w.u16DyaDuaTime);
  }

  // Unless the directions warn separately, the service's filters keep their common interval.
  constexpr uint16_t kReportEveryS = 3;
  const bool separate = configured && (mAlgoInit.Dms.uPro & 1) != 0;
  // The four directions share one switch, one evidence time and one interval; only their angles
  // differ, and SetHeadAngle sets those. At 15 fps the common 3 s make an interval of 45 frames.
  for (const QmEventIndex direction : kHeadDirections) {
    event(direction)
        .Switch(w.u8DdwEnable)
        .Evidence(w.u8DdwDetTime, kHalfSecondMs)
        .Interval(separate ? w.u16DdwDuaTime : kReportEveryS);
  }
}

int zq_svc_param_mgr::CvtAsiWarnToEventWarn(const tagAsiCVemla_WARNPARAM* warn,
                                            _EventWarnParamConfig* cfg) {
  if (warn == nullptr || cfg == nullptr) {
    ZQ_LOG_ERROR("nullptr ");
    return 0;
  }
  // The minimum must be stored before the gate is worked out, or the gate would still follow the
  // previous settings. A null argument has returned by now, with neither the record nor the stored
  // minimum changed.
  mMinDsmVel = MinDsmVel(warn);
  UpdateDsmVel(cfg);
  CvtDriverEvents(*warn, cfg);
  CvtForwardEvents(*warn, cfg);
  return 1;
}

int zq_svc_param_mgr::CvtAsiParamExtToEventWarn(const CVemla_tagAlgoParamExt* ext,
                                                const CVemla_tagAlgoParamExt2* ext2,
                                                _EventWarnParamConfig* cfg) {
  if (ext == nullptr || ext2 == nullptr || cfg == nullptr) {
    ZQ_LOG_ERROR("SvcMgr: nullptr ");
    return 0;
  }
  SetHeadAngle(ext->uDDWAngThldLeft, SWINGING_LEFT_TYPE, cfg);
  SetHeadAngle(ext->uDDWAngThldRight, SWINGING_RIGHT_TYPE, cfg);
  SetHeadAngle(ext->uDDWAngThldUp, HEAD_UP_TYPE, cfg);
  SetHeadAngle(ext->uDDWAngThldDown, HEAD_DOWN_TYPE, cfg);
  // The angles are taken from a record of any version. An older one ends here, so the entries
  // below and the stored minimum speed keep their earlier values, and the call still counts as a
  // success.
  if (ext->uVersion < ASI_EXT_VERSION_EVENTS) return 1;

  mMinDsmExtVel = ext->u8DebaUpSpeed;
  UpdateDsmVel(cfg);
  const auto event = [cfg](QmEventIndex index) { return EventEntry(index, mFrameRate, cfg); };
  // An older second record counts as mode 0. The mode is then joined to the belt switch by OR, so
  // either setting alone turns the event on.
  const uint8_t belt_mode = ext2->uVersion >= ASI_EXT2_VERSION_BELT_MODE ? ext2->u8BeltMode : 0;
  event(OVERBOARD_TYPE).Switch(ext->u8ObEnable);
  event(SEAT_BELT_TYPE)
      .Switch(ext->u8BeltEnable | belt_mode)
      .Evidence(ext->u8BeltDetTime, kSecondMs);
  event(PHONE_TYPE).Switch(ext->u8PhoneEnable).Evidence(ext->u8PhoneDetTime, kSecondMs);
  event(HANDS_OFF_WHEEL_TYPE).Switch(ext->u8HandEnable).Evidence(ext->u8HandDetTime, kSecondMs);
  event(BSD_TYPE).Switch(ext->u8BsdEnable);
  event(EYES_MASKED_TYPE)
      .Switch(ext->u8DebaEnable)
      .Evidence(ext->u8DebaDetTime, kSecondMs)
      .Interval(ext->DebaDuaTime);
  return 1;
}

int zq_svc_param_mgr::CvtAsiParamExt2ToEventWarn(const CVemla_tagAlgoParamExt2* ext2,
                                                 _EventWarnParamConfig* cfg) {
  if (ext2 == nullptr || cfg == nullptr) {
    ZQ_LOG_ERROR("SvcMgr: nullptr ");
    return 0;
  }
  mMinDsmExt2Vel = MinDsmExt2Vel(ext2);
  UpdateDsmVel(cfg);
  ZQ_LOG_DETAIL("SvcMgr:VerSion=%u,Valid=0x%x,zd7(%u,%u,%u),fDsmVel=%f", ext2->uVersion,
                ext2->uValid, ext2->u8DmsLevel[0], ext2->u8DmsLevel[1], ext2->u8DmsLevel[2],
                cfg->fDsmVel);

  const auto event = [cfg](QmEventIndex index) { return EventEntry(index, mFrameRate, cfg); };
  event(PCW_TYPE).Switch(ext2->Pcw.u8Enable);
  // The units differ: this time is in whole seconds and the one for nUFcwTime in tenths, so a
  // setting of 5 means 5000 ms here and 500 ms there.
  cfg->nPcwTime = WarningTimeMs(ext2->Pcw.u8DetTime, kSecondMs);
  event(CROSSWALK_TYPE).Switch(ext2->Cross.u8Enable);
  cfg->nUFcwTime = WarningTimeMs(ext2->UrbanFcw.u8DetTime, kTenthMs);
  const CVemla_Ext2Event& noalign = ext2->Noalign;
  event(NO_ALIGNMENT_TYPE)
      .Switch(noalign.u8Enable)
      .Evidence(noalign.u8DetTime, kSecondMs)
      .Interval(noalign.u16DuaTime);

  // The host has no setting for this event.
  constexpr uint8_t kIdentityEvidenceS = 100;
  constexpr uint16_t kIdentityIntervalS = 3600;
  // The event is therefore on at each conversion, with fixed times that still follow the frame
  // rate: at 15 fps they are 1500 and 54,000 frames.
  event(ABNORMAL_IDENTITY_TYPE)
      .Switch(1)
      .Evidence(kIdentityEvidenceS, kSecondMs)
      .Interval(kIdentityIntervalS);
  return 1;
}

// Does nothing until the layer's defaults have been read, since a record without them would
// overwrite the layer's values for entries that no host setting fills. It takes no lock itself.
void zq_svc_param_mgr::PushEventWarnCfg() {
  if (mDefaultLoaded) ZqSetEventWarnParamConfigFunc(&mEventWarnCfg);
}

// Reads the layer's record once, as the base on which the host's settings are laid. Reading it
// again would replace the settings already converted into it.
void zq_svc_param_mgr::GetAlgoDefaultParam() {
  if (mDefaultLoaded) return;
  ZqGetEventWarnParamConfigFunc(&mEventWarnCfg);
  mDefaultLoaded = true;
}

// Rebuilds the whole record under the lock: the layer's defaults first, then the host's three
// records, then the score thresholds, and one push at the end, so that the layer is not handed a
// half-converted record.
void zq_svc_param_mgr::InitDefault() {
  constexpr uint8_t kCallThresholdPercent = 55;
  const std::lock_guard lock(gAllParamLock);
  GetAlgoDefaultParam();
  _EventWarnParamConfig& cfg = mEventWarnCfg;
  ScoreThresholds& percent = mAbnormalThresh;
  ZQ_LOG_DETAIL("OrigAbnormal:Yawn_%f,Call_%f, dfw_%f", cfg.fAbnormalWarnScoreThreshold[YAWN_TYPE],
                cfg.fAbnormalWarnScoreThreshold[CALL_TYPE],
                cfg.fAbnormalWarnScoreThreshold[EYE_CLOSING_TYPE]);
  // Zero stands for a threshold not set yet, which is then taken from the layer's record; a
  // nonzero one is kept.
  if (percent.AbnormalDya == 0) {
    percent.AbnormalDya = ToPercent(cfg.fAbnormalWarnScoreThreshold[YAWN_TYPE]);
  }
  // This replaces any earlier percentage on each run, so the call event's score threshold set
  // below is 0.55.
  percent.AbnormalDca = kCallThresholdPercent;

  CvtAsiWarnToEventWarn(&mWarn, &cfg);
  CvtAsiParamExtToEventWarn(&mExt, &mExt2, &cfg);
  CvtAsiParamExt2ToEventWarn(&mExt2, &cfg);
  cfg.fAbnormalWarnScoreThreshold[EYE_CLOSING_TYPE] = ToScore(percent.AbnormalDfw);
  cfg.fAbnormalWarnScoreThreshold[EYES_MASKED_TYPE] = ToScore(percent.AbnormalDeba);
  cfg.fAbnormalWarnScoreThreshold[CALL_TYPE] = ToScore(percent.AbnormalDca);
  ZQ_LOG_DETAIL(
      "AbnormalDeba:%u,AbnormalDfw:%u,AbnormalBelt:%u,AbnormalDya:%u,AbnormalDca:%u dfw_%f",
      percent.AbnormalDeba, percent.AbnormalDfw, percent.AbnormalBelt, percent.AbnormalDya,
      percent.AbnormalDca, cfg.fAbnormalWarnScoreThreshold[EYE_CLOSING_TYPE]);
  PushEventWarnCfg();

  // The record is read back so that the log shows what the layer holds after the push rather than
  // what was sent.
  _EventWarnParamConfig in_force{};
  ZqGetEventWarnParamConfigFunc(&in_force);
  ZQ_LOG_DETAIL("ConfiguredAbnormal:dya_%f,dca_%f", in_force.fAbnormalWarnScoreThreshold[YAWN_TYPE],
                in_force.fAbnormalWarnScoreThreshold[CALL_TYPE]);
  ZQ_LOG_DETAIL("SvcMgr: InitDefault Done");
}

}  // namespace zq::rpc
