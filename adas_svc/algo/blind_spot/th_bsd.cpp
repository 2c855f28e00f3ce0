/*
 * Sets up one blind-spot camera, decides which of its frames are fed, and passes its region and
 * settings to the layer. Init fixes the position and registers the result callback. OnEnvent then
 * hands over the stored region once enough delivery time has passed, and only after that does
 * OnYuvFrame feed images, within the speed limits. The host's settings are copied into atomics and
 * the filter, which the frame and result paths use. The region is shared with the result path
 * under m_Mutex and changes only when the layer has accepted it.
 */
#include "adas_svc/algo/blind_spot/th_bsd.h"

#include <utility>

#include "adas/layer.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/algo/result_record.h"
#include "adas_svc/algo/shared_flags.h"
#include "adas_svc/base/zq_tool.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

struct PositionInfo {
  const char* text;
  uint8_t alarm_type;
  WarnAudio alarm;
  // Points to the position's entry in the init record, from which GetBsdFuncProType reads the
  // property bits. It is null for the unknown position and must not be followed there.
  CVemla_AlgoFunc CVemla_tagAlgoInitParam::*function;
};

// Indexed by the position value itself, so the rows must keep the order of the position constants;
// a moved row would give a camera another one's text, number, alarm and property bits.
constexpr PositionInfo kPositions[ASI_BSD_POSITION_COUNT] = {
    {"right front", 6, WarnAudio::kBlindSpotRight, &CVemla_tagAlgoInitParam::BsdRightFront},
    {"left front", 5, WarnAudio::kBlindSpotLeft, &CVemla_tagAlgoInitParam::BsdLeftFront},
    {"right rear", 3, WarnAudio::kBlindSpotRight, &CVemla_tagAlgoInitParam::BsdRightRear},
    {"left rear", 2, WarnAudio::kBlindSpotLeft, &CVemla_tagAlgoInitParam::BsdLeftRear},
    {"front", 4, WarnAudio::kBlindSpotFront, &CVemla_tagAlgoInitParam::BsdFront},
    {"rear", 1, WarnAudio::kBlindSpotRear, &CVemla_tagAlgoInitParam::BsdRear},
};
constexpr PositionInfo kUnknownPosition{"unll", 3, WarnAudio::kBlindSpotRight, nullptr};

const PositionInfo& InfoOf(int position) {
  return IsBsdPosition(position) ? kPositions[position] : kUnknownPosition;
}

// A position's property bits. Without any class bit, only people are watched.
constexpr uint8_t kProFisheye = 0x01;
constexpr uint8_t kProPeople = 0x02;
constexpr uint8_t kProVehicles = 0x04;
// Covers 0x08 as well, which has no constant of its own. Profile 0x01 therefore falls back to
// people, but 0x08 counts as a class bit and leaves both people and vehicles unwatched.
constexpr uint8_t kProAnyClass = 0x0E;

constexpr uint8_t kFuncPropQuietAtRest = 1;

std::string Describe(const _CalibrationPoint (&area)[6]) {
  std::string text;
  for (const _CalibrationPoint& point : area) {
    text += ZqTool::Str_Format("%s%d,%d", text.empty() ? "" : " ", point.x, point.y);
  }
  return text;
}

std::string Describe(const _BsdWarnRegion& region) {
  return "1st(" + Describe(region.tFirstRegionPoint) + "),2nd(" +
         Describe(region.tSecondRegionPoint) + "),3rd(" + Describe(region.tThirdRegionPoint) + ")";
}

const char* Verdict(bool is_valid) { return is_valid ? "Good." : "Bad."; }

}  // namespace

th_bsd::th_bsd(const SharedRealTimeInfo* real_time, std::shared_ptr<std::string> serial_number,
               int data_channel, std::string name)
    : th_zq_algo(real_time, std::move(serial_number), data_channel, std::move(name)) {
  m_OverlayOn = true;
  ZQ_LOG_INFO("BSD(%s):pp_RTInfo:%p, pp_sn:%s", this->name().c_str(), real_time_address(),
              this->serial_number());
  // The base class has taken over `name` by now, hence this->name(). Without the settings the log
  // shows 2 for Enable, which marks them as missing.
  const bool has_settings = ReadExtParams();
  ZQ_LOG_DETAIL("BSD(%s):init Param Enable=%u m_nUpSpeed=%u m_nDownSpeed=%u Duatime=%u",
                this->name().c_str(), has_settings ? m_WarningsEnable.load() : 2u,
                m_nUpSpeed.load(), m_nDownSpeed.load(), m_Filter.limits().interval_ms);
}

int th_bsd::Init(osal::zq_executor* executor, int position) {
  const CVemla_tagAlgoInitParam init = *LockedParams()->GetAdapterAsiAlgoInitParam();
  const uint8_t profile = GetBsdFuncProType(position);
  // These plain members are read by the result path without a lock, so they are filled before the
  // callback is registered.
  m_Position = position;
  // FuncProp is read only from a record version that has it, and compared as a whole: a value of 3
  // would not switch this on.
  m_QuietAtRest =
      init.uVersion >= kAlgoInitVersionFuncProp && init.FuncProp == kFuncPropQuietAtRest;
  m_IsFisheyeLens = profile & kProFisheye;
  m_WatchesPeople = (profile & kProAnyClass) == 0 || profile & kProPeople;
  m_WatchesVehicles = profile & kProVehicles;

  // The data channel selects the callback, not the lens bit in the profile; m_IsFisheyeLens
  // affects only the region's check and shape.
  if (IsFisheyeChannel()) {
    m_sExecutor = executor;
    ZqSetFishUndistortOutFuncCallbackFunc(nDataChannel, 0, 0, 0, ProcessFishUndistortOutResult,
                                          AsUserPointer());
    ZQ_LOG_DETAIL("Set undistort callback%d,fisheye,not undistort", nDataChannel);
  } else if (RegisterResultCallback(executor, ProcessBsdAlgResult)) {
    ZQ_LOG_DETAIL("BSD(%d,%d):Set result callback ok. Executor=%p,aID=%d", nDataChannel, position,
                  executor_address(), QM_ALGORITHM_ID);
  } else {
    ZQ_LOG_INFO("BSD(%d,%d):Set result callback error. Executor=%p,aID=%d", nDataChannel, position,
                executor_address(), QM_ALGORITHM_ID);
    // m_IsInited stays false, so OnEnvent never hands over the region and no frame is fed.
    return 0;
  }
  m_IsInited = true;
  ZQ_LOG_DETAIL("After ind bsd");
  ZQ_LOG_DETAIL("BSD inited:%d ProType:0x%x==>0x%x", nDataChannel, profile,
                (m_WatchesPeople ? 1u : 0u) | (m_WatchesVehicles ? 2u : 0u) | 4u);
  return 1;
}

int th_bsd::OnYuvFrame(const uint64_t& timestamp_us, const _HD_VIDEO_FRAME* frame, unsigned size) {
  ReportAlive(Activity::kBsdFrame);
  // Noted before any gate. Feeding waits for the region and the region waits for this time, so
  // counting only fed frames would block both for good.
  m_Delivery.Note(timestamp_us);
  if (IsHeldByFeedSwitch(kFeedBsd, "Bsd:")) return 0;
  const uint8_t speed_kmh = SpeedKmh();
  if (m_isRegioned && m_nDownSpeed <= speed_kmh && speed_kmh <= m_nUpSpeed) {
    return FeedImage(timestamp_us, frame, size);
  }
  if (SkipFrame()) {
    ZQ_LOG_DETAIL("Bsd:Speed=%u not in [%u,%u],%d m_isRegioned:%u", speed_kmh, m_nDownSpeed.load(),
                  m_nUpSpeed.load(), nDataChannel, m_isRegioned.load());
  }
  return 0;
}

void th_bsd::OnEnvent() {
  const uint32_t frames = m_FrameCnt;
  if (frames % 2000 == 5) {
    ZQ_LOG_DETAIL("BSD(%s):frames=%u,inited=%d,3rd(%s)", GetBsdTypeStr(), frames, IsInited(),
                  Describe(region().points().tThirdRegionPoint).c_str());
  }
  if (!m_isRegioned && m_Delivery.delivered_ms() >= kDeliveryBeforeRegionMs && m_IsInited) {
    const LockedParams store;  // Held throughout, so that a newer region cannot be overtaken.
    // SetBsdRegion takes LockedParams again further down, in ChooseRegion, so that lock has to
    // allow nesting on one thread.
    SetBsdRegion(store->GetBsdWarnRegion(m_Position));
    m_isRegioned = true;
  }
  // Repeated in each cycle, so the enable switch takes effect without OnExtParamChange; the speed
  // limits and the warning interval change only through ReadExtParams.
  RefreshSwitches();
  StepSendCountdown();
  FeedSpeedJump(m_SpeedJump);
}

void th_bsd::StepSendCountdown() {
  constexpr int kRepeats = 3;
  // From 2 the count goes 1, 0, -1, -2, -3: the last three steps send, and at -3 it rests until a
  // send sets it back to 2. The overlay is tested last, so the count runs down even while it is
  // off.
  if (m_SendCountdown > -kRepeats && --m_SendCountdown < 0 && m_OverlayOn) SendAllClear();
}

int th_bsd::OnExtParamChange() {
  if (ReadExtParams()) {
    ZQ_LOG_DETAIL("BSD(%s): on ExtParam Change nEnable=%u m_nUpSpeed=%u m_nDownSpeed=%u Duatime=%u",
                  name().c_str(), m_WarningsEnable.load(), m_nUpSpeed.load(), m_nDownSpeed.load(),
                  m_Filter.limits().interval_ms);
  }
  if (m_DetailLog) g_f360BsdFrameLog = 1;
  return 0;
}

bool th_bsd::ReadExtParams() {
  const LockedParams store;
  // Comes before the version check, so the enable switch is taken from an older record too, while
  // the limits and the interval keep their present values.
  RefreshSwitches();
  const CVemla_tagAlgoParamExt& ext = *store->GetAdapterAsiAlgoParamExt();
  if (ext.uVersion < ASI_EXT_VERSION_EVENTS) return false;
  m_nUpSpeed = ext.u8BsdMaxSpeed;
  m_nDownSpeed = ext.u8BsdMinSpeed;
  m_Filter.SetIntervalAndMinSpeed(HostSecondsToMs(ext.u16BsdDuaTime), 0);
  return true;
}

void th_bsd::RefreshSwitches() {
  const LockedParams store;
  m_WarningsEnable = store->GetAdapterAsiAlgoParamExt()->u8BsdEnable;
  RefreshDetailLog(&CVemla_tagAlgoParamExt::uDDWAngThldLeft);
}

int th_bsd::SetBsdRegion(const _BsdWarnRegion* region) {
  const FeedHold hold(*this);
  if (region == nullptr) {
    ZQ_LOG_ERROR("BSD(%s):nullptr", name().c_str());
    return -1;
  }
  ZQ_LOG_DETAIL("BSD(%s):%s", name().c_str(), Describe(*region).c_str());
  const BsdRegion chosen = ChooseRegion(*region);

  const int limit_result = ZqSetBsdFreeSpaceLimitFunc(1);
  ZQ_LOG_DETAIL("BSD(%s): set free space limit ret %d", name().c_str(), limit_result);
  int done = 0;
  const int result = ZqSetBsdWarnRegionFunc(&chosen.points(), nDataChannel, &done);
  ZQ_LOG_DETAIL("BSD(%s)_%dAfter ret %d:%s", name().c_str(), done, result,
                Describe(chosen.points()).c_str());
  // On refusal m_Region is left alone, so IsInRegion goes on judging by the region the layer last
  // accepted.
  if (result != 0) {
    ZQ_LOG_ERROR("BSD(%s): region refused (%d), the one in force stays", name().c_str(), result);
    return result;
  }
  const std::lock_guard lock(m_Mutex);
  m_Region = chosen;
  return result;
}

// The host's form of the region is made only for its version and the validity checks; the result
// carries either the wanted points or the defaults.
BsdRegion th_bsd::ChooseRegion(const _BsdWarnRegion& wanted) const {
  tagAsiCVemla_BSDDEMARCATE demarcation{};
  LockedParams()->CvtQmRegionToAsiBsdParam(&wanted, &demarcation, m_Position);
  const bool is_pentagon = demarcation.Version >= ASI_BSD_POLYLINE_VERSION;
  const BsdRegion::Shape shape = is_pentagon ? BsdRegion::Shape::kAnywhere : ShapeOfPosition();
  const bool is_front_side = m_Position == ASI_BSD_RIGHT_FRONT || m_Position == ASI_BSD_LEFT_FRONT;
  const bool is_fisheye = m_Position == ASI_BSD_FRONT || m_Position == ASI_BSD_REAR ||
                          (is_front_side && m_IsFisheyeLens);

  // Here the verdict is only logged and the wanted region is kept even when bad. Right front and
  // left rear take the first check, left front and right rear the second.
  if (!is_pentagon && !is_fisheye) {
    const bool is_valid = shape == BsdRegion::Shape::kSideStrip
                              ? ZqTool::IsValidRightForntBsdParam(&demarcation)
                              : ZqTool::IsValidRightBackBsdParam(&demarcation);
    ZQ_LOG_DETAIL("BSD(%s):%s. Not fish", name().c_str(), Verdict(is_valid));
    return {wanted, shape};
  }
  const bool is_valid = is_pentagon ? ZqTool::IsValidPentagonBsdParam(&demarcation)
                                    : ZqTool::IsValidFishEyeBsdParam(&demarcation);
  ZQ_LOG_DETAIL("BSD(%s):%s. %s", name().c_str(), Verdict(is_valid),
                is_valid ? "Unchanged calib" : "Force default calib");
  return {is_valid ? wanted : GetDefaultFishParam(m_Position), shape};
}

BsdRegion::Shape th_bsd::ShapeOfPosition() const {
  switch (m_Position) {
    case ASI_BSD_FRONT:
    case ASI_BSD_REAR:
      return BsdRegion::Shape::kTrapezoid;
    case ASI_BSD_RIGHT_FRONT:
      return m_IsFisheyeLens ? BsdRegion::Shape::kTrapezoid : BsdRegion::Shape::kSideStrip;
    case ASI_BSD_LEFT_REAR:
      return BsdRegion::Shape::kSideStrip;
    // Left front and right rear end here, where IsTargetMatch applies nothing but the image
    // margins.
    default:
      return BsdRegion::Shape::kAnywhere;
  }
}

BsdRegion th_bsd::region() const {
  const std::lock_guard lock(m_Mutex);
  return m_Region;
}

// No copy is kept here, so a refusal leaves nothing to undo.
int th_bsd::SetBsdConf(const tagAsiCVemla_BSDCONF* conf) {
  const FeedHold hold(*this);
  if (conf == nullptr) {
    ZQ_LOG_ERROR("BSD(%s):nullptr", name().c_str());
    return -1;
  }
  ZQ_LOG_DETAIL("BSD(%s):BsdConf(%u,%f,%u)", name().c_str(), conf->USustainTime, conf->FThreash,
                conf->USuppress);
  int done = 0;
  const int result = ZqSetBsdConfFunc(conf, nDataChannel, &done);
  if (result != 0) ZQ_LOG_ERROR("Err=%d", result);
  return result;
}

const char* th_bsd::GetBsdTypeStr() const { return InfoOf(m_Position).text; }

uint8_t th_bsd::GetAlarmType() const {
  if (!IsBsdPosition(m_Position)) ZQ_LOG_ERROR("BSD(%s):Unkown cam type", name().c_str());
  return InfoOf(m_Position).alarm_type;
}

WarnAudio th_bsd::GetAlarmTypeNew() const { return InfoOf(m_Position).alarm; }

uint8_t th_bsd::GetBsdFuncProType(int position) {
  // Keeps the index inside the table and off the null member pointer. The 0 reads in Init as no
  // fisheye lens and people only.
  if (!IsBsdPosition(position)) return 0;
  return (LockedParams()->GetAdapterAsiAlgoInitParam()->*kPositions[position].function).uPro;
}

bool th_bsd::IsFisheyeChannel() const {
  return nDataChannel == DATA_CHANNEL_FISHEYE_FRONT || nDataChannel == DATA_CHANNEL_FISHEYE_RIGHT ||
         nDataChannel == DATA_CHANNEL_FISHEYE_LEFT || nDataChannel == DATA_CHANNEL_FISHEYE_REAR;
}

int th_bsd::RunSimulate() {
  constexpr int32_t kPerson = 1;
  // Frames 0, 60, 120 and so on yield a warning that passes the same gates, class test and region
  // test as a real one.
  if (m_FrameCnt % 60 == 0) {
    HandleResult(nDataChannel, MakeSyntheticResult(m_FrameCnt, EVENT_BSD_WARN, kPerson));
  }
  return 0;
}

}  // namespace zq::rpc
