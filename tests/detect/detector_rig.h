/*
 * Gives the detector tests a common footing: a way to paint a frame, a detector paired with its
 * data area, and a tolerant comparison of object edges. A test sets its model paths, calls Init
 * for a channel type, and then calls Process for each frame and reads the results through the
 * accessors.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/pool_frame.h"
#include "src/common/engine_slots.h"
#include "src/detect/object_detect_process.h"

namespace qm::detect {

using HostFrame = zq::platform::PoolFrame;

/// Sets each luma pixel to `grey(x, y)`.
template <typename Grey>
void Paint(HostFrame& frame, Grey grey) {
  // Treats the luma plane as width x height consecutive bytes, so rows must have no padding.
  const int width = static_cast<int>(frame->width);
  for (int i = 0; i < width * static_cast<int>(frame->height); ++i) {
    frame.luma()[i] = static_cast<uint8_t>(grey(i % width, i / width));
  }
}

/// A detector with its detect-data area, driven as a channel's worker drives it.
struct DetectorRig {
  // The network and graphics layers are started here, ahead of any Init.
  DetectorRig() {
    EXPECT_EQ(QmCnnInit(), 0);
    hd_gfx_init();
  }

  int Init(_DATA_CHANNEL_TYPE_ type) { return detector.QmObjectDetectProcessInit(type, 0); }

  int Process(const _HD_VIDEO_FRAME* frame, float speed_kmh = 0) {
    // Resets only the output part of the area; the rest carries over from frame to frame. The
    // speed is set afterwards so that the reset cannot clear it.
    static_cast<out_info&>(*data) = {};
    data->fSpeed = speed_kmh;
    return detector.QmProcessObjectDetectData(frame, data.get());
  }

  int objects() const { return data->tOutInfo.nObjectNum; }
  const _QM_ALGINPUTOBJECT& object(int i) const { return data->tOutInfo.mDetectArrObj[i]; }
  // Reads a slot by position, whatever the object count says; some channels leave scores in slots
  // beyond it.
  float score(int slot) const { return object(slot).fWeight; }

  QmObjectDetectProcess detector;
  std::unique_ptr<DetectData> data = std::make_unique<DetectData>();
};

struct Edges {
  double left, top, right, bottom;
};

inline testing::AssertionResult HasEdges(const _QM_ALGINPUTOBJECT& object, const Edges& expected,
                                         double tolerance = 0.05) {
  // The worst of the four edges decides, and an error equal to the tolerance passes.
  const double error = std::max(
      {std::abs(object.fLeft - expected.left), std::abs(object.fTop - expected.top),
       std::abs(object.fRight - expected.right), std::abs(object.fBottom - expected.bottom)});
  return testing::AssertionResult(error <= tolerance)
         << "edges " << object.fLeft << ", " << object.fTop << ", " << object.fRight << ", "
         << object.fBottom << "; expected " << expected.left << ", " << expected.top << ", "
         << expected.right << ", " << expected.bottom;
}

}  // namespace qm::detect
