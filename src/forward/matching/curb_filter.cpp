/*
 * Flags detections that stand beyond a curb and halves boxes given in camera pixels. The curb test
 * divides box edges by the cell size, so any halving has to come before it.
 */
#include "src/forward/matching/curb_filter.h"

#include <algorithm>
#include <cmath>

#include "src/common/numeric_cast.h"
#include "src/forward/core/seg_plane.h"
#include "src/forward/matching/pairing.h"

namespace qm::forward {
namespace {

int CellOf(float pixel, float cell_size) { return SaturateCast(std::trunc(pixel) / cell_size); }

}  // namespace

bool QmCrossIntoCurb(const uint8_t* curb_plane, const _QM_ALGINPUTOBJECT& detection) {
  // Summed in 64 bits, since two ints near their limit would overflow.
  const int64_t middle =
      (int64_t{CellOf(detection.fLeft, kCellWidth)} + CellOf(detection.fRight, kCellWidth)) / 2;
  const uint8_t* column = curb_plane + std::clamp<int64_t>(middle, 0, kSegPlaneWidth - 1);
  for (int row = 0; row < kSegPlaneHeight; ++row) {
    // Only the topmost curb cell decides: if it is in row 20, a bottom in row 19 gives true and
    // one in row 20 false.
    if (column[row * kSegPlaneWidth] == 1) return CellOf(detection.fBottom, kCellHeight) < row;
  }
  return false;
}

void QmFilterObjectByCurbSeg(const uint8_t* curb_plane, _QM_PARAS& input) {
  for (_QM_ALGINPUTOBJECT& detection : DetectionsOf(input)) {
    const bool exempt = detection.nClass == kCrosswalk || detection.nClass == kTrafficSign;
    detection.nSkip = curb_plane != nullptr && !exempt && QmCrossIntoCurb(curb_plane, detection);
  }
}

void QmProcessObjectBox(_QM_PARAS& input) {
  for (_QM_ALGINPUTOBJECT& detection : DetectionsOf(input)) {
    detection.fLeft *= 0.5f;
    detection.fTop *= 0.5f;
    detection.fRight *= 0.5f;
    detection.fBottom *= 0.5f;
  }
}

}  // namespace qm::forward
