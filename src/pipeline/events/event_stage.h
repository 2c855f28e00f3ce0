#pragma once

#include "src/pipeline/events/belt_decisions.h"
#include "src/pipeline/events/blind_spot_decision.h"
#include "src/pipeline/events/driver_decision.h"
#include "src/pipeline/events/load_decisions.h"

namespace qm::pipeline {

/// A channel's last stage: decides which events a tracked frame raises, by the channel's type. It
/// has no lock of its own; the channel keeps the host's calls and the worker apart.
class QmEventWarnProcess {
 public:
  void QmEventWarnProcessInit(_DATA_CHANNEL_TYPE_ type);
  void QmEventWarnProcessUnInit();

  /// Restarts the votes with the current parameters.
  void QmEventWarnProcessReInit();

  /// Writes the decision into the frame's `tWarnEvent`, and its event word (for the cargo box: its
  /// status word) into the header. A frame that is not valid, or a type without events, leaves
  /// both alone.
  void QmGetEventWarnResult(_DataFrameInfo* header);

  [[nodiscard]] BlindSpotDecision& blind_spot() { return blind_spot_; }
  [[nodiscard]] OverboardDecision& overboard() { return overboard_; }

 private:
  _DATA_CHANNEL_TYPE_ m_nChannelType = DATA_CHANNEL_TYPE_ADAS;
  BlindSpotDecision blind_spot_;
  DriverDecision driver_;
  CabinDecision cabin_;
  DriverBeltDecision driver_belt_;
  CargoDecision cargo_;
  WaterDecision water_;
  OverboardDecision overboard_;
};

/// Turns "crosswalk ahead" into "person on the crosswalk" when one stands on it and the vehicle,
/// by the frame's CAN snapshot, is moving.
void QmCrossWalkPerson(out_info* frame);

}  // namespace qm::pipeline
