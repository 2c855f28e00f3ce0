#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace test {

/// How much of a generated sweep a test program covers.
///
/// A sweep is the product of a family's dimensions, and every case of it runs in the native build.
/// Under the sanitizers and on the emulated ARM target a case costs ten to fifty times as much, so
/// there (the build's ADAS_SWEEP, `sample` by default in those presets) each sweep takes a seeded
/// sample of its cases instead: the same cases on every run of that build, another sample when
/// ADAS_SWEEP_SEED says so. The build decides, so that ctest lists the cases that the programs
/// run; the variable ADAS_SWEEP=full or =sample overrides it for a program run by hand.
bool SweepIsSampled();

/// The seed of the sampled sweeps: ADAS_SWEEP_SEED, or 1.
uint32_t SweepSeed();

/// `cases` whole, or, when sweeps are sampled, `keep` of them chosen by the seed and `salt` (so
/// that two sweeps of one program do not pick the same places), kept in their order. `keep` of 0
/// or at least the number of cases keeps them all.
template <typename Case>
std::vector<Case> SweepSample(std::vector<Case> cases, size_t keep, uint32_t salt = 0) {
  if (!SweepIsSampled() || keep == 0 || keep >= cases.size()) return cases;
  std::vector<size_t> order(cases.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::mt19937 random(SweepSeed() * 2654435761u + salt);
  std::shuffle(order.begin(), order.end(), random);
  order.resize(keep);
  std::sort(order.begin(), order.end());
  std::vector<Case> kept;
  kept.reserve(keep);
  for (const size_t i : order) kept.push_back(std::move(cases[i]));
  return kept;
}

/// `full` natively, `sampled` when sweeps are sampled: for a sweep written as loops, the number of
/// steps (seeds, repetitions, minutes of driving) that one dimension takes.
inline size_t SweepCount(size_t full, size_t sampled) {
  return SweepIsSampled() ? std::min(full, sampled) : full;
}

}  // namespace test
