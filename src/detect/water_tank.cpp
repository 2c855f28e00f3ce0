/*
 * Thresholds the nozzle network's planes into SegData, averages the first two into the nozzle's
 * tip and base, and warps the strip beyond the tip into the water network's input. Positions are
 * computed in camera pixels, while the reported boxes hold half of them. Each nozzle step needs
 * the one before it, but the water network runs whatever they gave.
 */
#include "src/detect/water_tank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "src/common/print.h"
#include "src/detect/quad_warp.h"

namespace qm::detect {
namespace {

constexpr ImageView kNozzleView{{320, 192}, kWholeCamera};
constexpr ImageSize kPlaneSize{80, 48};
constexpr int32_t kPlaneBytes = kPlaneSize.width * kPlaneSize.height;
constexpr int32_t kPixelsPerCell = 4;
constexpr int32_t kRowOffsetPx = 6;

constexpr ImageSize kStripSize{64, 128};
constexpr float kStripHalfWidthPx = 75.0f;  // Camera pixels.
constexpr float kStripLengthPx = 400.0f;

constexpr int kNozzleSlot = 0;
constexpr int kStripSlot = 1;
constexpr int32_t kWaterClasses = 2;

/// The mean camera position of a plane's set cells. Column 0 does not count.
std::optional<cv::Point2f> Centroid(const uint8_t* plane) {
  cv::Point2f sum;
  int32_t cells = 0;
  for (int32_t y = 0; y < kPlaneSize.height; ++y) {
    for (int32_t x = 1; x < kPlaneSize.width; ++x) {
      if (plane[y * kPlaneSize.width + x] == 0) continue;
      sum.x += kNozzleView.CameraX(static_cast<float>(x * kPixelsPerCell));
      // A cell is first placed in the 320 x 192 view and then mapped to the camera: column 10, row
      // 5 is view pixel (40, 26).
      sum.y += kNozzleView.CameraY(static_cast<float>(y * kPixelsPerCell + kRowOffsetPx));
      ++cells;
    }
  }
  if (cells == 0) return std::nullopt;
  return sum / static_cast<float>(cells);
}

/// The corners, in order round it, of the strip that starts at `tip` and leads away from `base`.
Quad StripCorners(const cv::Point2f& tip, const cv::Point2f& base) {
  // The points must differ, or this divides by zero; GetWaterImage checks that. With the tip at
  // (100, 200) and the base at (100, 100), along is (0, 1) and the corners are (175, 200), (25,
  // 200), (25, 600) and (175, 600).
  const cv::Point2f along = (tip - base) / std::hypot(tip.x - base.x, tip.y - base.y);
  const cv::Point2f across = cv::Point2f(along.y, -along.x) * kStripHalfWidthPx;
  const cv::Point2f length = along * kStripLengthPx;
  return {tip + across, tip - across, tip - across + length, tip + across + length};
}

void SetHalvedBox(_QM_ALGINPUTOBJECT& object, const cv::Point2f& top_left,
                  const cv::Point2f& bottom_right) {
  object.fTop = top_left.y / 2.0f;
  object.fLeft = top_left.x / 2.0f;
  object.fRight = bottom_right.x / 2.0f;
  object.fBottom = bottom_right.y / 2.0f;
}

}  // namespace

bool GetPengtouResult(const Tensor& layer, DetectData& data) {
  // Centroid reads two planes at fixed offsets, hence the exact plane size and the minimum of two
  // channels.
  if (layer.width != kPlaneSize.width || layer.height != kPlaneSize.height || layer.channels < 2 ||
      layer.size() > sizeof data.SegData) {
    return false;
  }
  ThresholdMask(layer.data, layer.size(), data.SegData);
  return true;
}

int GetWaterImage(const _HD_VIDEO_FRAME* frame, _HD_VIDEO_FRAME* strip, DetectData* data) {
  if (frame == nullptr || strip == nullptr || data == nullptr) return -1;
  const std::optional<cv::Point2f> tip = Centroid(data->SegData);
  const std::optional<cv::Point2f> base = Centroid(data->SegData + kPlaneBytes);
  if (!tip || !base || *tip == *base) return -1;

  const Quad corners = StripCorners(*tip, *base);
  _QM_PARAS& list = data->tOutInfo;
  list.nObjectNum = 2;
  SetHalvedBox(list.mDetectArrObj[kNozzleSlot],
               {std::min(tip->x, base->x), std::min(tip->y, base->y)},
               {std::max(tip->x, base->x), std::max(tip->y, base->y)});
  SetHalvedBox(list.mDetectArrObj[kStripSlot], corners[0], corners[2]);

  constexpr float kRight = kStripSize.width - 1;
  constexpr float kBottom = kStripSize.height - 1;
  // The corners at the tip land on the top row, so the strip has the same orientation whichever
  // way the nozzle points.
  WarpQuad(*frame, corners, *strip, {{{0, 0}, {kRight, 0}, {kRight, kBottom}, {0, kBottom}}});
  return 0;
}

void GetWaterResult(const Tensor& layer, DetectData& data) {
  if (layer.empty()) return;
  // Starts at zero, so a layer with a single channel gives a weight of 0.
  std::array<float, kWaterClasses> probabilities{};
  Softmax(layer.data, std::min(layer.channels, kWaterClasses), probabilities.data());
  _QM_ALGINPUTOBJECT& strip = data.tOutInfo.mDetectArrObj[kStripSlot];
  strip.nClass = 1;
  strip.fWeight = probabilities[1];
  QM_PRINT("pOutPut->tOutInfo.mDetectArrObj[1].fWeight=%f\n", strip.fWeight);
}

bool WaterTank::Init() {
  return m_stPengtouVFrame.Allocate(kNozzleView.size) && m_stWaterVFrame.Allocate(kStripSize);
}

void WaterTank::UnInit() {
  m_stPengtouVFrame.Release();
  m_stWaterVFrame.Release();
}

void WaterTank::Process(const _HD_VIDEO_FRAME& frame, DetectData& data) {
  if (m_stPengtouVFrame.Resize(frame) &&
      GetPengtouResult(m_Inference.m_ObjectDetect.RunForFirstLayer(*m_stPengtouVFrame), data)) {
    GetWaterImage(&frame, m_stWaterVFrame.get(), &data);
  }
  // Outside the condition on purpose of reuse: when a step above fails, the frame still holds the
  // last strip, or the black picture from Allocate before the first one.
  GetWaterResult(m_Inference.m_WaterDetect.RunForFirstLayer(*m_stWaterVFrame), data);
}

}  // namespace qm::detect
