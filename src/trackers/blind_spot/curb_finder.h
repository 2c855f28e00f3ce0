#pragma once

#include <array>
#include <cstdint>

#include "adas/blind_spot_types.h"
#include "src/common/labelling.h"

namespace qm::trackers {

/// The points of one connected curb, in working pixels.
struct _QM_CURB_POINT {
  static constexpr int kCapacity = 256;

  int32_t nNum;
  _QM_POINT tPoint[kCapacity];
};

/// Orders groups[lo] to groups[hi] by their point count, largest first.
void QmQuickSortBySrc(_QM_CURB_POINT* groups, int lo, int hi);

/// Turns a curb map into chains of points: for each connected curb, the middle of each of its runs
/// in each row. Used by one thread at a time; it allocates nothing per map.
class CurbFinder {
 public:
  explicit CurbFinder(const _BSDConfig& config);

  /// Writes the longest chains and returns how many. Clears the border cells of `map`, which may be
  /// null. When one curb fills its group, the rows further up are not looked at.
  int Find(uint8_t* map, __QM_NPU_CURB_POINT_INFO* out);

 private:
  void CollectRuns(uint8_t* map);
  _QM_POINT ToImage(int column, int row) const;

  const _BSDConfig config_;
  QmClassLabelpixel pLabelpixel;
  std::array<_QM_CURB_POINT, 64> groups_{};  ///< by label
};

}  // namespace qm::trackers
