#include "src/pipeline/fisheye_output.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <tuple>
#include <utility>

#include "platform/numeric_cast.h"

namespace qm::pipeline {
namespace {

// Gives a picture of 480 x 288.
const surround::FisheyeWindow kWindow = {{1280, 720}, 128, 128, 0.12f, 0.26f, 0.08f, 0.24f, 0.6f};

// Room for any window of the frame.
constexpr uint32_t kPictureCapacitySide = 1280;

constexpr int kPointsPerEdge = 180;

// Shared by the four fisheye channels and the host's thread. Each channel measures the hold in its
// own time, as the channels' times need not agree: a warning on another channel starts the hold at
// the next frame.
struct Gate {
  std::atomic<bool> g_bFishUndistortEnable{true};
  std::atomic<int64_t> g_lRectifyTime{10000};  // microseconds of the channels' time
  std::atomic<uint32_t> warnings{0};           // frames with a warning, on any fisheye channel
};

Gate g_gate;

/// Carries two opposite edges of a box, which the correction bends, and finds the space between
/// them along `axis`. An edge that leaves the picture altogether gives the picture's own.
std::pair<int, int> InnerSpan(const surround::CorrectionMaps& maps, cv::Point first_start,
                              cv::Point second_start, cv::Point extent,
                              float _QM_FLOAT_POINT::*axis, int picture_size) {
  using Edge = std::array<_QM_FLOAT_POINT, kPointsPerEdge>;
  const auto sample = [&](cv::Point start) {
    Edge edge;
    for (int k = 0; k < kPointsPerEdge; ++k) {
      const int x = start.x + k * extent.x / kPointsPerEdge - maps.crop.x;
      const int y = std::min(start.y + k * extent.y / kPointsPerEdge, maps.frame.height - 1);
      edge[k] = {static_cast<float>(x), static_cast<float>(y)};
    }
    return edge;
  };
  Edge first, second;
  const auto [first_count, second_count] = surround::QmDrawCarLineCorrect(
      kPointsPerEdge, sample(first_start).data(), sample(second_start).data(), first.data(),
      second.data(), maps);
  int low = 0, high = picture_size;
  for (int k = 0; k < first_count; ++k) low = std::max(low, SaturateCast(first[k].*axis));
  for (int k = 0; k < second_count; ++k) high = std::min(high, SaturateCast(second[k].*axis));
  return {low, high};
}

void CarryBox(const surround::CorrectionMaps& maps, _ObjectInfo& box) {
  const cv::Point top_left(box.nLeft, box.nTop);
  const cv::Point across(box.nRight - box.nLeft, 0), down(0, box.nBottom - box.nTop);
  std::tie(box.nTop, box.nBottom) =
      InnerSpan(maps, top_left, top_left + down, across, &_QM_FLOAT_POINT::y, maps.cut.height);
  std::tie(box.nLeft, box.nRight) =
      InnerSpan(maps, top_left, top_left + across, down, &_QM_FLOAT_POINT::x, maps.cut.width);
}

}  // namespace

void SetUndistortionGate(bool on, int64_t hold_us) {
  g_gate.g_bFishUndistortEnable = on;
  g_gate.g_lRectifyTime = hold_us;
}

bool FisheyeOutput::Allocate() {
  warnings_seen_ = g_gate.warnings;
  hold_from_us_.reset();
  return picture_.Allocate(kPictureCapacitySide, kPictureCapacitySide);
}

bool FisheyeOutput::PassesGate(uint64_t time_us, const _ObjectTrackEventResult& result) {
  if (!g_gate.g_bFishUndistortEnable) return true;
  if (static_cast<int32_t>(result.nEventType) > 0) {
    warnings_seen_ = g_gate.warnings.fetch_add(1) + 1;
    hold_from_us_ = time_us;
  } else if (const uint32_t warnings = g_gate.warnings; warnings != warnings_seen_) {
    warnings_seen_ = warnings;
    hold_from_us_ = time_us;
  }
  // The channel's time never goes back, so the difference is the time since the warning.
  const int64_t hold_us = g_gate.g_lRectifyTime;
  return hold_from_us_ && hold_us >= 0 &&
         time_us - *hold_from_us_ <= static_cast<uint64_t>(hold_us);
}

void FisheyeOutput::QmFisheyeBsdImageUndistortRectify(_HD_VIDEO_FRAME* frame, uint64_t time_us,
                                                      int channel, _ObjectTrackEventResult* result,
                                                      const ResultOutput& output) {
  if (frame == nullptr) return;
  if (!PassesGate(time_us, *result) || !output.wants_undistortion()) {
    output.AlgFishUndistortOutProcess(channel, result, frame);
    return;
  }
  if (maps_.radius == 0) maps_ = surround::qmCorrectFishEyeMapInit_float_xy_cutMap(kWindow);
  surround::qmCorrectFishEyeMapProcessFloat(frame->vir_addr, maps_, picture_.pixels());
  for (int i = 0; i < result->nObjectNumber; ++i) CarryBox(maps_, result->objInfo[i]);

  // A copy, so that the buffer is released at the size it was obtained with.
  _HD_VIDEO_FRAME picture = *picture_.get();
  picture.width = static_cast<uint32_t>(maps_.cut.width);
  picture.height = static_cast<uint32_t>(maps_.cut.height);
  picture.count = frame->count;
  picture.timestamp = frame->timestamp;
  output.AlgFishUndistortOutProcess(channel, result, &picture);
}

}  // namespace qm::pipeline
