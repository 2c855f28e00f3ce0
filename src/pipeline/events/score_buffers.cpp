#include "src/pipeline/events/score_buffers.h"

#include <algorithm>
#include <numeric>

namespace qm::pipeline {
namespace {

int Bounded(int length) { return std::clamp(length, 1, ScoreRing::kCapacity); }

}  // namespace

float _QmWeightAccumulator::Add(const _QmTimeWeightInfo& sample, bool accepted, float window_s) {
  if (!accepted) {
    *this = {};
    return kNoScore;
  }
  if (count_ == kMostSamples) {
    sum_ /= 2;
    count_ /= 2;
  }
  if (count_++ == 0) start_ms_ = sample.time_ms;
  sum_ += sample.weight;
  const bool lasted = static_cast<float>(sample.time_ms - start_ms_) >= window_s * 1000;
  return lasted ? static_cast<float>(sum_ / count_) : kNoScore;
}

void ScoreRing::Push(float score, int length) {
  if (next_ >= Bounded(length)) next_ = 0;
  scores_[next_++] = score;
}

float ScoreRing::Mean(int length) const {
  const float sum = std::accumulate(scores_.begin(), scores_.begin() + Bounded(length), 0.0f);
  return sum / static_cast<float>(Bounded(length));
}

float ScoreRing::MeanIfAllAtLeast(float floor, int length) const {
  const bool all = std::all_of(scores_.begin(), scores_.begin() + Bounded(length),
                               [floor](float score) { return score >= floor; });
  return all ? Mean(length) : kNoScore;
}

}  // namespace qm::pipeline
