#include "adas_svc/algo/driver/dms_filters.h"

#include <algorithm>
#include <utility>

#include "adas/layer.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// What tells one counted yawn, or one counted blink, from the next.
constexpr uint32_t kCountedYawnGapMs = 2000;
constexpr uint32_t kCountedBlinkGapMs = 1000;
constexpr uint32_t kCountedBlinkMs = 800;

void SetHost(zq_envet_filter& filter, uint8_t enable, uint32_t pre_alarm_interval_s) {
  filter.Configure([=](AlarmLimits& limits) {
    limits.enable = enable;
    limits.pre_alarm_interval_ms = HostSecondsToMs(pre_alarm_interval_s);
  });
}

}  // namespace

void DmsFilters::CreateFilters(uint32_t standard, bool separate_swing_pairs) {
  for (zq_envet_filter* filter : {&swing_left, &swing_right, &head_up, &head_down}) {
    filter->Configure(
        [=](AlarmLimits& limits) { limits.separate_swing_pairs = separate_swing_pairs; });
  }
  const std::pair<zq_envet_filter*, uint32_t> pre_alarm_holds_ms[] = {
      {&swing_left, 3000},   {&camera_cover, 5000}, {&eyes_masked, 5000},
      {&no_alignment, 2000}, {&phone_call, 5000},   {&smoking, 3000},
  };
  for (const auto& hold : pre_alarm_holds_ms) {
    hold.first->Configure([&](AlarmLimits& limits) { limits.pre_alarm_hold_ms = hold.second; });
  }
  eye_run.Configure([](AlarmLimits& limits) { limits.hold_ms = kCountedBlinkMs; });

  // These two are off unless the host's extended records say otherwise.
  eyes_masked.SetIntervalAndMinSpeed(5000, 30);
  eyes_masked.SetEnable(0);
  no_alignment.Configure([](AlarmLimits& limits) {
    limits.interval_ms = 5000;
    limits.max_speed_kmh = 240;
    limits.enable = 0;
  });

  const LockedParams store;
  // Until the host first changes the record, the eyes-masked interval is half of what it says.
  if (store->GetAdapterAsiAlgoParamExt()->uVersion >= ASI_EXT_VERSION_EVENTS) ApplyEyesMasked(2);
  const CVemla_tagAlgoParamExt2& ext2 = *store->GetAdapterAsiAlgoParamExt2();
  if (ext2.uValid == ASI_RECORD_VALID) ApplyExt2(ext2);
  ConfigFilters(standard);

  const AlarmLimits masked = eyes_masked.limits();
  const AlarmLimits aligned = no_alignment.limits();
  ZQ_LOG_DETAIL("Dms:Deba(%u,%u,%u),NoAlign(%u,%u,%u,%u)", masked.enable, masked.interval_ms,
                masked.min_speed_kmh, aligned.enable, aligned.interval_ms, aligned.max_speed_kmh,
                aligned.min_speed_kmh);
  ZQ_LOG_DETAIL("Dms:standardType=%d", static_cast<int>(standard));
}

void DmsFilters::ConfigFilters(uint32_t standard) {
  const LockedParams store;
  for (zq_envet_filter* filter : {&swing_left, &swing_right, &head_up, &head_down}) {
    filter->SetIntervalAndMinSpeed(store->GetDdwDuaTime(), store->GetDdwUpSpeed());
  }
  belt.SetIntervalAndMinSpeed(store->GetDsmBeltDuaTime(), store->GetDsmBeltUpSpeed());
  camera_cover.SetIntervalAndMinSpeed(store->GetDcwDuaTime(), store->GetDcwUpSpeed());
  eye_closing.SetIntervalAndMinSpeed(store->GetDfwDuaTime(), store->GetDfwUpSpeed());
  long_closure.SetIntervalAndMinSpeed(store->GetDfwDuaTime(), store->GetDfwUpSpeed());
  eye_run.SetIntervalAndMinSpeed(kCountedBlinkGapMs, store->GetDfwUpSpeed());
  driver_absent.SetIntervalAndMinSpeed(store->GetDaaDuaTime(), store->GetDaaUpSpeed());
  phone_call.SetIntervalAndMinSpeed(store->GetDcaDuaTime(), store->GetDcaUpSpeed());
  smoking.SetIntervalAndMinSpeed(store->GetDsaDuaTime(), store->GetDsaUpSpeed());
  yawn.SetIntervalAndMinSpeed(CountsYawns(standard) ? kCountedYawnGapMs : store->GetDyaDuaTime(),
                              store->GetDyaUpSpeed());

  // A pre-alarm repeats after the event's detection time, which mostly counts half seconds; one
  // shorter than a second repeats after a second, not with every frame.
  const tagAsiCVemla_WARNPARAM& warn = *store->GetAdapterAsiWarnParam();
  SetHost(swing_left, warn.u8DdwEnable, warn.u8DdwDetTime / 2u);
  SetHost(phone_call, warn.u8DcaEnable, warn.u8DcaDetTime / 2u);
  SetHost(smoking, warn.u8DsaEnable, warn.u8DsaDetTime / 2u);
  SetHost(camera_cover, warn.u8DcwEnable, warn.u8DcwDetTime);
  eye_closing.SetEnable(warn.u8DfwEnable);
  yawn.Configure([&](AlarmLimits& limits) {
    limits.enable = warn.u8DyaEnable;
    limits.hold_ms = warn.u8DyaDetTime * 500u;
  });
  ZQ_LOG_DETAIL("Daa warn speed:%u", store->GetDaaUpSpeed());
  ZQ_LOG_DETAIL("Dms: nDyaDetectTime: %u", warn.u8DyaDetTime / 2u);
}

void DmsFilters::OnExtParamChange(uint32_t standard) {
  const LockedParams store;
  const CVemla_tagAlgoParamExt& ext = *store->GetAdapterAsiAlgoParamExt();
  if (ext.uVersion < ASI_EXT_VERSION_EVENTS) return;
  ApplyEyesMasked(1);
  if (standard == kStandardPreAlarms) {
    m_Thresholds[SWINGING_LEFT_TYPE] = ext.uDDWAngThldLeft;
    m_Thresholds[SWINGING_RIGHT_TYPE] = ext.uDDWAngThldRight;
    m_Thresholds[HEAD_UP_TYPE] = ext.uDDWAngThldUp;
    m_Thresholds[HEAD_DOWN_TYPE] = ext.uDDWAngThldDown;
    ZQ_LOG_DETAIL("Dms: Left_%f RIght_%f Up_%f Down_%f", Threshold(SWINGING_LEFT_TYPE),
                  Threshold(SWINGING_RIGHT_TYPE), Threshold(HEAD_UP_TYPE),
                  Threshold(HEAD_DOWN_TYPE));
  }
  ZQ_LOG_DETAIL("Dms: On ExtParam Change u8DebaEnable:%u DebaDuaTime:%u u8DebaUpSpeed:%u",
                ext.u8DebaEnable, eyes_masked.limits().interval_ms, ext.u8DebaUpSpeed);
}

void DmsFilters::OnExt2ParamChange() {
  const CVemla_tagAlgoParamExt2 ext2 = *LockedParams()->GetAdapterAsiAlgoParamExt2();
  if (ext2.uValid != ASI_RECORD_VALID) {
    ZQ_LOG_ERROR("Dms:On Ext2 Change, invalid");
    return;
  }
  ApplyExt2(ext2);
  const AlarmLimits limits = no_alignment.limits();
  ZQ_LOG_DETAIL("Dms:On Ext2 Change NoAlign(%u,%u,%u,%u)", limits.enable, limits.interval_ms,
                limits.max_speed_kmh, limits.min_speed_kmh);
}

void DmsFilters::ApplyEyesMasked(uint32_t interval_divisor) {
  const LockedParams store;
  const CVemla_tagAlgoParamExt& ext = *store->GetAdapterAsiAlgoParamExt();
  const uint32_t interval_ms = zq_svc_param_mgr::GetTotalDuaTime(
      store->GetAdapterAsiAlgoWarnDuaHeightByte()->u8Deba, std::max<uint32_t>(ext.DebaDuaTime, 1));
  eyes_masked.SetIntervalAndMinSpeed(interval_ms / interval_divisor, ext.u8DebaUpSpeed);
  SetHost(eyes_masked, ext.u8DebaEnable, ext.u8DebaDetTime);
}

void DmsFilters::ApplyExt2(const CVemla_tagAlgoParamExt2& ext2) {
  if (ext2.uVersion >= ASI_EXT2_VERSION_BELT_MODE) m_BeltMode = ext2.u8BeltMode;
  no_alignment.Configure([&event = ext2.Noalign](AlarmLimits& limits) {
    limits.interval_ms = HostSecondsToMs(event.u16DuaTime);
    limits.min_speed_kmh = event.u8MinSpeed;
    limits.max_speed_kmh = event.u8MaxSpeed;
  });
  SetHost(no_alignment, ext2.Noalign.u8Enable, ext2.Noalign.u8DetTime);
}

void DmsFilters::ReadLayerThresholds() {
  _EventWarnParamConfig config{};
  if (ZqGetEventWarnParamConfigFunc(&config) != 0) return;
  for (size_t event = 0; event < m_Thresholds.size(); ++event) {
    m_Thresholds[event] = config.fAbnormalWarnScoreThreshold[event];
  }
}

bool DmsFilters::IsBeltAlarmOn() const {
  const uint8_t mode = m_BeltMode;
  return mode == 1 || mode == 2;
}

}  // namespace zq::rpc
