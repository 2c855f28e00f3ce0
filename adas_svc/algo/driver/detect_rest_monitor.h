#pragma once

#include <bitset>
#include <cstdint>
#include <map>

namespace zq::rpc {

/// Smooths per-result flags of driver monitoring: a rule adds one flag per result under its id
/// and, about once a second, asks whether the window as a whole counts as set.
/// Used on the driver channel's worker thread only.
class MonitorAlgoDetectRest {
 public:
  static MonitorAlgoDetectRest& getInstance();

  /// A window holds 60 samples; later ones are dropped.
  void AddSample(uint32_t id, bool flag);

  /// True when enough of the samples are set, or three in a row. Empties the window.
  [[nodiscard]] bool TakeVerdict(uint32_t id);

  /// The share of set samples that is enough, for every id.
  void SetRatioThreshold(float ratio) { m_RatioThreshold = ratio; }

 private:
  struct Window {
    std::bitset<60> samples;
    size_t length = 0;

    [[nodiscard]] bool HasRunOfThree() const;
  };

  std::map<uint32_t, Window> m_Windows;
  float m_RatioThreshold = 0.3f;
};

}  // namespace zq::rpc
