#pragma once

#include <cstdint>
#include <iterator>

#include "src/common/detect_data.h"
#include "src/forward/core/box.h"
#include "src/forward/core/data_bus.h"

/// The detector reports a vehicle twice, as a whole body and as a rear face. Pairing turns a
/// frame's detections into one entry for each road user.
namespace qm::forward {

constexpr int kMaxPairs = 80;

/// A person, a vehicle's body with or without its tail, or a tail standing in for its vehicle.
struct _MatchTailPair {
  int32_t nGroupId = kNone;  ///< The group that took the entry.
  int32_t nType = kPedestrian;
  int32_t nTailType = kNone;  ///< The tail's class; `kNone` without one.
  Box stBody{};
  Box stTail{};
  float fScore = 0;

  [[nodiscard]] bool HasTail() const { return nTailType >= 0; }
};

struct PairList {
  _MatchTailPair entries[kMaxPairs];
  int count = 0;

  [[nodiscard]] Span<_MatchTailPair> All() { return {entries, count}; }
  [[nodiscard]] Span<const _MatchTailPair> All() const { return {entries, count}; }
};

/// The frame's detections, however large a count the record claims.
Span<const _QM_ALGINPUTOBJECT> DetectionsOf(const _QM_PARAS& input);
Span<_QM_ALGINPUTOBJECT> DetectionsOf(_QM_PARAS& input);

Box BoxOf(const _QM_ALGINPUTOBJECT& detection);

/// Pairs greedily. The least overlap that is admitted goes first: a tail that fits only just is
/// less likely to have another body to go to. Persons and bodies are listed before lone tails.
void generatePairs_hungary_2(const _QM_PARAS& input, PairList& pairs);

/// Pairs a body and a tail when each is the other's best.
void generatePairs(const _QM_PARAS& input, float image_height, PairList& pairs);

/// The share of `a` that lies in `b`; 1 when either contains the other.
float get_overlap_ratio(const Box& a, const Box& b);

}  // namespace qm::forward
