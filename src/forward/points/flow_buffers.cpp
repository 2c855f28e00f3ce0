/*
 * Holds the images, pyramid pointers and point lists of an optical-flow engine, and moves points
 * between them and the track pool. Everything sits in one file-wide state without a lock, so its
 * users must stay on one thread. Images need QmInitKltTracker first, and their getters give null
 * without it. For new tracks, the feature points are listed, then flagged against the existing
 * tracks, then turned into tracks; for existing ones, QmGetOpticalFlow appends a point or deletes
 * the track.
 */
#include "src/forward/points/flow_buffers.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "src/common/geometry.h"
#include "src/common/numeric_cast.h"
#include "src/forward/core/recent_values.h"
#include "src/forward/points/track_pool.h"

namespace qm::forward {
namespace {

constexpr int kImageBytes = kWorkingWidth * kWorkingHeight;

struct Images {
  uint8_t g_pKltImageBuffer[2][kImageBytes];
  uint8_t g_CornerMaskImage[kImageBytes];
};

struct FlowState {
  std::unique_ptr<Images> images;
  uint32_t g_nKltImageFrame;
  uint8_t* g_pLkPreImagePyramid;
  uint8_t* g_pLkCurImagePyramid;
  FlowPoints points;
} state;

// Two slots take turns by the parity of the image number, so storing a new image overwrites the
// older one without moving the other.
uint8_t* StoredImage(uint32_t number) {
  return state.images ? state.images->g_pKltImageBuffer[number % 2] : nullptr;
}

void StartTracks(const __AD_DATA_BUS& bus, int64_t time_ms, bool flagged) {
  __INNER_PARA& para = *bus.pInnerPara;
  __INNER_DATA& data = *bus.pInnerData;
  for (int i = 0; i < para.nPointNum && para.nTrackNum < kMaxTracks; ++i) {
    // One loop serves both public functions: they differ in which value of the flag they accept.
    // Points left when the pool is full are dropped.
    if ((data.pPointUsed[i] != 0) != flagged) continue;
    _AD_TRACK& track = data.pTracks[para.nTrackNum++] = {};
    track.nId = adGenID(para);
    track.pDesc = data.pPointDesc[i];
    track.pPoints[track.nPointNum++] = {time_ms, 1, data.pPoints[i].x, data.pPoints[i].y};
  }
}

}  // namespace

void QmInitKltTracker() {
  state.images = std::make_unique<Images>();
  state.g_nKltImageFrame = 0;
}

void QmUnInitKltTracker() { state.images.reset(); }

void QmUpDateImage(const _QM_PARAS& input) {
  if (!state.images || input.pGrayImage == nullptr) return;
  // Copies a full working-size image whatever the input's own dimensions, so the source must hold
  // that many bytes.
  std::copy_n(input.pGrayImage, kImageBytes, StoredImage(state.g_nKltImageFrame++));
}

const uint8_t* QmGetKLTCurImagePtr() { return StoredImage(state.g_nKltImageFrame - 1); }
// The next number to be stored has the parity of the last but one: after three images the newest
// is number 2 in slot 0, and 3 leads to slot 1, where number 1 lies.
const uint8_t* QmGetKLTPreImagePtr() { return StoredImage(state.g_nKltImageFrame); }
uint8_t* QmGetMaskImagePtr() { return state.images ? state.images->g_CornerMaskImage : nullptr; }
int QmGetKltImageFrameNumber() { return static_cast<int>(state.g_nKltImageFrame); }

void QmGetMaskImage(const __AD_DATA_BUS& bus) {
  if (uint8_t* mask = QmGetMaskImagePtr()) std::fill_n(mask, kImageBytes, 0);
  bus.pInnerPara->nMaskRectNum = 0;
  const _AD_GROUP* target = FindMainTarget(bus);
  if (target == nullptr || target->nTrackNum == kMaxMemberTracks) return;
  // The detected box is preferred; a width below one pixel means there is none to use, and the
  // group's box steps in.
  _QM_RECT rect = rect_f2i(target->stDetRect.width >= 1 ? target->stDetRect : target->stRect);
  rect.x = std::max(rect.x, 0);
  rect.y = std::max(rect.y, 0);
  rect.width = std::min(rect.width, kWorkingWidth - rect.x);
  rect.height = std::min(rect.height, kWorkingHeight - rect.y);
  bus.pInnerData->pMaskRects[bus.pInnerPara->nMaskRectNum++] = rect;
}

void adSetOpticalFlowBuffers(uint8_t* previous, uint8_t* current) {
  // Only the addresses are kept, so the caller goes on owning both buffers and must keep them
  // alive while they are in use.
  state.g_pLkPreImagePyramid = previous;
  state.g_pLkCurImagePyramid = current;
}

uint8_t* adGetOpticalFlowPrePtr() { return state.g_pLkPreImagePyramid; }
uint8_t* adGetOpticalFlowCurPtr() { return state.g_pLkCurImagePyramid; }

void adSetOpticalFlowBuffersCompress(const uint8_t* src, uint8_t* dst) {
  constexpr int kImageLevelsBytes = 345108;
  constexpr int kTrailerBytes = 460804;
  constexpr int kLevels = 4;
  constexpr int kBorderPx = 20;
  constexpr int kSourceEntryBytes = 8;
  constexpr int kGain = 32;
  src += kImageLevelsBytes;
  dst += kImageLevelsBytes;
  for (int level = 0; level < kLevels; ++level) {
    // Each level halves both sides, and the border is added after the halving, so it stays 20
    // pixels at each level.
    const int entries =
        ((kWorkingWidth >> level) + kBorderPx) * ((kWorkingHeight >> level) + kBorderPx);
    for (int i = 0; i < entries; ++i) {
      // The cast to int8_t restores the sign: a byte of 255 is -1 and becomes -32. The largest
      // size, 128 times 32, is 4096 and fits 16 bits. The entry's other six bytes are skipped.
      const int16_t gradient[2] = {static_cast<int16_t>(static_cast<int8_t>(src[0]) * kGain),
                                   static_cast<int16_t>(static_cast<int8_t>(src[1]) * kGain)};
      std::memcpy(dst, gradient, sizeof(gradient));
      src += kSourceEntryBytes;
      dst += sizeof(gradient);
    }
  }
  // By now both pointers stand just behind their last entries, which lie at different offsets
  // because the output entries are half as long.
  std::memcpy(dst, src, kTrailerBytes);
}

FlowPoints& adGetOpticalFlowPtInfo() { return state.points; }

void QmGetOpticalFlow(const __AD_DATA_BUS& bus, int64_t time_ms) {
  int16_t* const xs = state.points.g_arrCurFlowCornersX;
  int16_t* const ys = state.points.g_arrCurFlowCornersY;
  int& count = state.points.g_nArrCurFlowCorners = 0;
  for (_AD_TRACK& track : bus.Tracks()) {
    if (!track.IsLive()) continue;
    // Trimming comes first, to make room for the point appended below.
    if (track.nPointNum > kHistoryDropAbove) {
      DropOldest(track.pPoints, track.nPointNum, kHistoryDrop);
      track.nPointNum -= kHistoryDrop;
    }
    // The entry is taken before the result is looked at, so a lost track still uses up its place
    // and those after it keep reading their own. Results must therefore follow the order of the
    // live tracks in the pool.
    const int entry = count++;
    xs[entry] = SaturateCast<int16_t>(track.Position().x);
    ys[entry] = SaturateCast<int16_t>(track.Position().y);
    if (!bus.pInnerData->pFlowFound[entry]) {
      track.Delete();
      continue;
    }
    track.fError = bus.pInnerData->pFlowError[entry];
    track.pPoints[track.nPointNum++] = {time_ms, 1, static_cast<float>(xs[kMaxTracks + entry]),
                                        static_cast<float>(ys[kMaxTracks + entry])};
  }
}

void QmGetGoodFeaturePoint(const __AD_DATA_BUS& bus) {
  std::fill_n(bus.pInnerData->pPoints, kMaxFeaturePoints, _QM_FLOAT_POINT{});
  bus.pInnerPara->nPointNum = 0;
}

void QmAddFeaturePoint2OptFlowArray(const __AD_DATA_BUS& bus) {
  const Span<_AD_TRACK> tracks = bus.Tracks();
  __INNER_DATA& data = *bus.pInnerData;
  for (int i = 0; i < bus.pInnerPara->nPointNum; ++i) {
    // Each track is tested with its own window size. Deleted tracks do not block a point, so a new
    // track can start where one was lost.
    data.pPointUsed[i] = std::none_of(tracks.begin(), tracks.end(), [&](const _AD_TRACK& track) {
      return track.IsLive() && Crowds(data.pPoints[i], track, track.nWinSize);
    });
  }
}

// Relies on the flags that QmAddFeaturePoint2OptFlowArray has set for the present points; stale
// flags would pick the wrong ones.
void QmGenNewTracks(const __AD_DATA_BUS& bus, int64_t time_ms) { StartTracks(bus, time_ms, true); }
void GenNewTracks(const __AD_DATA_BUS& bus, int64_t time_ms) { StartTracks(bus, time_ms, false); }

}  // namespace qm::forward
