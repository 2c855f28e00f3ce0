// The decisions about what the vehicle carries. Each object is used by its channel's worker only.
#pragma once

#include <array>
#include <optional>

#include "src/pipeline/events/decision.h"
#include "src/pipeline/events/score_buffers.h"
#include "src/pipeline/events/vote_machine.h"

namespace qm::pipeline {

/// The cargo status word holds four fields. Each takes the value n when its n-th bit is set.
struct CargoField {
  int first_bit;
  int values;
};
inline constexpr CargoField kCargoLoad = {0, 2};
inline constexpr CargoField kCargoClose = {2, 2};
inline constexpr CargoField kCargoLift = {4, 2};
inline constexpr CargoField kCargoKind = {6, 4};

/// Votes on which of five states the cargo box is in.
class CargoDecision {
 public:
  /// Restarts the vote.
  void Configure();
  void QmGetCargoOutput(out_info* frame);

 private:
  QmStateMachine m_tCargoStateMachine;
};

/// Raised while the last four looks at the injection nozzle all found it dry.
class WaterDecision {
 public:
  void QmGetWaterOutput(out_info* frame);

 private:
  ScoreRing m_fWaterAbnormalWeightBuf;
};

/// Raised when the lowest load in the image has stayed inside the region above the box's side for
/// the event's time, and held until it has stayed outside for its time to clear; both in the
/// channel's time.
class OverboardDecision {
 public:
  /// Working pixels. Until it is set nothing is inside.
  using Region = std::array<_QM_FLOAT_POINT, 4>;

  void QmSetOverBoardRegion(const Region& region) { m_tOverBoardRegion = region; }
  /// Forgets all but the region.
  void Reset();
  void QmGetOverBoardOutput(const _QmEventWarnParamConfig& params, out_info* frame);

 private:
  void ShowRegion(AlarmCtlArea* areas) const;

  Region m_tOverBoardRegion{};
  // The channel's time, ms, of the first frame of the present run inside or outside; none before
  // the first frame.
  std::optional<int64_t> m_llOverBoardInSinceMs;
  std::optional<int64_t> m_llOverBoardOutSinceMs;
  bool alarm_ = false;
};

// Ring lengths in samples, and the means over them (`kNoScore` when a score is out of range).
constexpr int QmGetCargoAbnormalBuffSize() { return 10; }
constexpr int QmGetCargoNormalBuffSize() { return 2; }
constexpr int QmGetWaterAbnormalBuffSize() { return 4; }
constexpr int QmGetWaterNormalBuffSize() { return 4; }
[[nodiscard]] float QmGetAbnormalCargoWeightValueFromBuff(const ScoreRing& ring);
[[nodiscard]] float QmGetNormalCargoWeightValueFromBuff(const ScoreRing& ring);
[[nodiscard]] float QmGetAbnormalWaterWeightValueFromBuff(const ScoreRing& ring);
[[nodiscard]] float QmGetNormalWaterWeightValueFromBuff(const ScoreRing& ring);

}  // namespace qm::pipeline
