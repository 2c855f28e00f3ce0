#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "adas/layer_types.h"
#include "adas_svc/algo/alarm_filter.h"
#include "adas_svc/base/host_records.h"

namespace zq::rpc {

/// The regional alarm standards, which the host chooses with its function id.
enum AlarmStandard : uint32_t {
  kStandardCountedYawns = 1,
  kStandardPreAlarms = 2,  ///< Also counts yawns and blinks.
  kStandardClosureLength = 3,
};

/// Under these standards a yawn alarms only as one of several.
constexpr bool CountsYawns(uint32_t standard) {
  return standard == kStandardCountedYawns || standard == kStandardPreAlarms;
}

/// Driver monitoring's alarm filters, one per event, and where in the host's parameters each
/// takes its limits from. The operations take the parameter lock; the members are safe to use
/// from the worker meanwhile. A change of limits keeps every filter's history.
class DmsFilters {
 public:
  /// The first set-up. `separate_swing_pairs`: see `AlarmLimits`.
  void CreateFilters(uint32_t standard, bool separate_swing_pairs);

  // Each re-reads one of the host's records: warning, extended, second extended.
  void ConfigFilters(uint32_t standard);
  void OnExtParamChange(uint32_t standard);
  void OnExt2ParamChange();

  /// Fetches the layer's evidence thresholds, at which the pre-alarms take an event as present.
  void ReadLayerThresholds();
  [[nodiscard]] float Threshold(QmEventIndex event) const { return m_Thresholds[event]; }

  [[nodiscard]] bool IsBeltAlarmOn() const;

  zq_envet_filter swing_left{EVENT_SWINGING_LEFT};
  zq_envet_filter swing_right{EVENT_SWINGING_RIGHT};
  zq_envet_filter head_up{EVENT_HEAD_UP};
  zq_envet_filter head_down{EVENT_HEAD_DOWN};
  zq_envet_filter belt{EVENT_SEAT_BELT};
  zq_envet_filter camera_cover{EVENT_CAMERA_SHIELD};
  zq_envet_filter eyes_masked{EVENT_EYES_MASKED};
  zq_envet_filter eye_closing{EVENT_EYE_CLOSING};
  zq_envet_filter driver_absent{EVENT_ABSENT_DRIVER};
  zq_envet_filter no_alignment{EVENT_NO_ALIGNMENT};
  zq_envet_filter phone_call{EVENT_CALL};
  zq_envet_filter smoking{EVENT_SMOKE};
  zq_envet_filter yawn{EVENT_YAWN};
  zq_envet_filter eye_run{EVENT_EYE_CLOSING};       ///< Single closures, for the regional rules.
  zq_envet_filter long_closure{EVENT_EYE_CLOSING};  ///< Alarms for a closure's length.

 private:
  void ApplyEyesMasked(uint32_t interval_divisor);
  void ApplyExt2(const CVemla_tagAlgoParamExt2& ext2);

  std::atomic<uint8_t> m_BeltMode{2};
  std::array<std::atomic<float>, EVENT_TYPE_COUNT> m_Thresholds{};
};

}  // namespace zq::rpc
