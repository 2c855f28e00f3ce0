#pragma once

#include <array>
#include <optional>

#include "src/detect/driver/driver_slots.h"
#include "src/pipeline/events/decision.h"
#include "src/pipeline/events/score_buffers.h"
#include "src/pipeline/events/vote_machine.h"

namespace qm::pipeline {

using detect::DriverSlot;

/// Learns in the first 20 s how far this driver normally opens the eyes, so that narrow eyes are
/// not taken for closed ones.
class EyeSelfLearning {
 public:
  /// Takes a sample while learning and returns -1; afterwards returns the learned mean.
  float QmGetEyeCloseMeanWeight(const _QmTimeWeightInfo& sample);

  /// Takes a sample too. Always false while learning.
  bool IsClosed(const _QmTimeWeightInfo& sample, float closed_at_most);

 private:
  std::optional<int64_t> start_ms_;
  float sum_ = 0;
  float minimum_ = 10;
  int32_t count_ = 0;
  bool learned_ = false;
};

/// Votes on each observation of the driver and raises the events that have lasted.
/// Driver worker only.
class DriverDecision {
 public:
  /// Restarts every vote with the windows of `params`. What was learned of the eyes stays.
  void Configure(const _QmEventWarnParamConfig& params);

  void QmGetDmsOutput(const _QmEventWarnParamConfig& params, out_info* frame);

  /// An alternative to voting: the mean of a run of abnormal scores that has filled its window.
  float QmGetAbnormalDmsWeightValueFromBuff(const _QmEventWarnParamConfig& params, DriverSlot slot,
                                            const _QmTimeWeightInfo& sample);

 private:
  bool IsAbnormal(DriverSlot slot, const _QmTimeWeightInfo& sample, float threshold, bool face);
  [[nodiscard]] bool IsCredible(DriverSlot slot, const out_info& frame, bool face) const;

  std::array<QmStateMachine, detect::kDriverSlots> m_tDmsStateMachine;
  std::array<int, detect::kDriverSlots> m_nDmsEventState{};
  std::array<_QmWeightAccumulator, detect::kDriverSlots> m_tDmsAbnormalWeight;
  EyeSelfLearning m_tEyeSelfLearn;
};

/// Seconds for which a slot must be abnormal.
[[nodiscard]] float QmGetAbnormalBuffSize(const _QmEventWarnParamConfig& params, DriverSlot slot);
/// Samples over which a slot's return to normal is judged, and their mean.
[[nodiscard]] int QmGetNormalBuffSize(const _QmEventWarnParamConfig& params, DriverSlot slot);
[[nodiscard]] float QmGetNormalDmsWeightValueFromBuff(const _QmEventWarnParamConfig& params,
                                                      DriverSlot slot, const ScoreRing& ring);

}  // namespace qm::pipeline
