// The regions of the cameras that watch one, as the stages take them. In working pixels.

#pragma once

#include <cstdint>

#include "adas/frame_records.h"

namespace qm {

inline constexpr int kMaxImgCalibPoints = 3 * kAlarmAreaCorners;

/// The corners of a channel's regions, innermost first.
struct ImgCalibPt {
  int32_t nPtNum;
  _QM_FLOAT_POINT tPoint[kMaxImgCalibPoints];
};
static_assert(sizeof(ImgCalibPt) == 148);

}  // namespace qm
