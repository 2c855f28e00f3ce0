#pragma once

#include "adas/layer_types.h"
#include "adas_svc/algo/driver/driver_alarm.h"

namespace zq::rpc {

enum class HeldObjectVerdict {
  kPlausible = 0,
  kLeftPassenger = 1,
  kRightPassenger = 2,
  kRearPassenger = 3,
  kSmallPhone = 4,
  kNotSeen = 5,  ///< The result lacks the face or the object.
};

/// Whether the phone or the cigarette in a result is the driver's, by where it is beside the
/// driver's face. Logs the reason when it is not, if `log_refusal`.
HeldObjectVerdict CheckPhnoeAlarmValid(const _ObjectTrackEventResult& result,
                                       DriverObjectClass held_class, bool log_refusal = true);

}  // namespace zq::rpc
