// Two ways to smooth a score: over time and over the last few samples.
#pragma once

#include <array>
#include <cstdint>

namespace qm::pipeline {

/// Stands for "no value yet"; it is below every threshold.
inline constexpr float kNoScore = -10000;

struct _QmTimeWeightInfo {
  int64_t time_ms;
  float weight;
  bool valid = true;
};

/// The mean of an unbroken run of accepted samples. Over a run of more than `kMostSamples` it is
/// a mean in which the older samples weigh less.
class _QmWeightAccumulator {
 public:
  static constexpr int32_t kMostSamples = 1 << 20;

  /// A sample that is not accepted ends the run. `kNoScore` until the run has lasted `window_s`.
  float Add(const _QmTimeWeightInfo& sample, bool accepted, float window_s);

 private:
  int64_t start_ms_ = 0;
  double sum_ = 0;
  int32_t count_ = 0;
};

/// The last `length` scores; those not yet written count as 0. A length is brought into the range
/// from 1 to `kCapacity`.
class ScoreRing {
 public:
  static constexpr int kCapacity = 1000;

  void Push(float score, int length);
  [[nodiscard]] float Mean(int length) const;
  /// `kNoScore` when any of them is below `floor`.
  [[nodiscard]] float MeanIfAllAtLeast(float floor, int length) const;

 private:
  std::array<float, kCapacity> scores_{};
  int next_ = 0;
};

}  // namespace qm::pipeline
