// Seat belt, hands and phone as the cabin camera sees them, and the belt as the driver camera
// does. Each object is used by its channel's worker only.
#pragma once

#include <array>

#include "src/pipeline/events/decision.h"
#include "src/pipeline/events/score_buffers.h"
#include "src/pipeline/events/vote_machine.h"

namespace qm::pipeline {

class CabinDecision {
 public:
  /// Restarts every vote with the windows of `params`.
  void Configure(const _QmEventWarnParamConfig& params);
  void QmGetBeltOutput(out_info* frame);

 private:
  static constexpr int kChecks = 3;

  /// True once the seat has been taken for two frames in a row, as seen from check `check`.
  bool QmGetBeltEventTypeCount(int check, float worn_score, float not_worn_score);

  std::array<QmStateMachine, kChecks> m_tBeltStateMachine;
  std::array<int, kChecks> m_nBeltEventTypeCount{};
};

/// Raised after ten unbroken seconds without a belt, and held until the belt is mostly seen again.
class DriverBeltDecision {
 public:
  void QmGetDmsBeltOutput(const _QmEventWarnParamConfig& params, out_info* frame);

 private:
  _QmWeightAccumulator m_tBeltAbnormalWeight;
  ScoreRing m_fBeltNormalWeightBuf;
  int m_nBeltEventState = kNormal;
};

/// Seconds for which a check must fail: 0 hands, 1 phone, 2 belt; 10 s for any other.
[[nodiscard]] float QmGetBeltAbnormalBuffSize(const _QmEventWarnParamConfig& params, int check);

// `slot` is a cabin detection slot: 0 and 1 the wheel, 2 the phone, 3 and 4 the belt.
[[nodiscard]] int QmGetBeltNormalBuffSize(const _QmEventWarnParamConfig& params, int slot);
[[nodiscard]] float QmGetNormalBeltWeightValueFromBuff(const _QmEventWarnParamConfig& params,
                                                       int slot, const ScoreRing& ring);
float QmGetAbnormalBeltWeightValueFromBuff(const _QmEventWarnParamConfig& params, int slot,
                                           const _QmTimeWeightInfo& sample,
                                           _QmWeightAccumulator* run);

}  // namespace qm::pipeline
