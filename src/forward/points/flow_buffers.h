#pragma once

#include <cstdint>

#include "src/common/detect_data.h"
#include "src/forward/core/data_bus.h"

/// The images and point lists through which an optical-flow engine would feed the track pool. No
/// engine is attached, and the frame procedure calls none of this. Forward worker thread only.
namespace qm::forward {

/// Acquire and release the images. Running out of memory throws.
void QmInitKltTracker();
void QmUnInitKltTracker();
inline void QmInitalTracker() { QmInitKltTracker(); }
inline void QmUnInitalTracker() { QmUnInitKltTracker(); }

/// Stores the frame's grey image, if it has one; the current image becomes the previous one.
void QmUpDateImage(const _QM_PARAS& input);

/// Working-size images; null while the images are released.
const uint8_t* QmGetKLTCurImagePtr();
const uint8_t* QmGetKLTPreImagePtr();
uint8_t* QmGetMaskImagePtr();

/// The number of images stored.
int QmGetKltImageFrameNumber();

/// Clears the corner mask and lists, in `pMaskRects`, where new corners are wanted: on the main
/// target, unless it has all the tracks it can hold.
void QmGetMaskImage(const __AD_DATA_BUS& bus);

/// Would narrow the corner mask to the main target's outline; without an engine it is ignored.
inline void QmSetMainObjSegData(const uint8_t* /*outline*/) {}

/// The engine's own pyramids, which are only remembered here.
void adSetOpticalFlowBuffers(uint8_t* previous, uint8_t* current);
uint8_t* adGetOpticalFlowPrePtr();
uint8_t* adGetOpticalFlowCurPtr();

/// Repacks a pyramid's four levels of 8-byte gradient entries into pairs of 16-bit values, and
/// copies what follows them. The image levels in front are left alone.
void adSetOpticalFlowBuffersCompress(const uint8_t* src, uint8_t* dst);

/// The points that an engine reads and writes, in whole pixels.
struct FlowPoints {
  static constexpr int kMaxCorners = 200;
  struct Corner {
    uint16_t x, y;
  };

  Corner g_arrCurDetCorners[kMaxCorners];
  int g_nArrCurDetCorners;
  // One entry for each track where it was, then from `kMaxTracks` on where it has flowed to.
  int16_t g_arrCurFlowCornersX[2 * kMaxTracks];
  int16_t g_arrCurFlowCornersY[2 * kMaxTracks];
  int g_nArrCurFlowCorners;
};

FlowPoints& adGetOpticalFlowPtInfo();

/// Hands every track's newest point to the engine, and extends the track by the result in
/// `FlowPoints` and `pFlowFound`. A track that was not found is deleted.
void QmGetOpticalFlow(const __AD_DATA_BUS& bus, int64_t time_ms);

/// The corner search; without an engine it finds none.
void QmGetGoodFeaturePoint(const __AD_DATA_BUS& bus);
inline const _QM_FLOAT_POINT* QmGetGoodFeaturePointPtr() { return nullptr; }

/// Flags, in `pPointUsed`, the feature points that keep clear of every track.
void QmAddFeaturePoint2OptFlowArray(const __AD_DATA_BUS& bus);

/// Start a track, while the pool has room, on each feature point that is flagged, or on each that
/// is not.
void QmGenNewTracks(const __AD_DATA_BUS& bus, int64_t time_ms);
void GenNewTracks(const __AD_DATA_BUS& bus, int64_t time_ms);

}  // namespace qm::forward
