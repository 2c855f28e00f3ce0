#include "src/lane/points/plane_points.h"

#include <algorithm>
#include <cstdlib>

#include "src/common/print.h"

namespace qm::lane {
namespace {

constexpr int kBottomRow = kSegPlaneHeight - 1;

int Label(uint8_t* plane, PlaneWork& work) {
  return work.labeller.QmLabelingPixelFromImage_edge(plane, kSegPlaneWidth, kSegPlaneHeight,
                                                     kSegPlaneWidth, work.g_Secondlabelmap.data(),
                                                     kSegPlaneWidth);
}

// The last column of the run that begins at `start`.
int RunEnd(const uint8_t* pixels, const int32_t* labels, int row, int start) {
  // Close to the vehicle a marking is wide enough to have holes, or to be a double line.
  constexpr int kFirstNearRow = 71;
  constexpr int kLookAheadColumns = 60;

  if (row >= kFirstNearRow) {
    int end = std::min(start + kLookAheadColumns, kSegPlaneWidth - 1);
    while (pixels[end] != kSetPixel || labels[end] != labels[start]) --end;
    return end;
  }
  int end = start;
  while (end + 1 < kSegPlaneWidth && pixels[end + 1] != 0) ++end;
  return end;
}

// Adds the centre of each run of one row to its component's slot. False once a slot is full.
bool CollectRow(const uint8_t* plane, const LabelMap& label_map, int row, LanePointArray& slots) {
  const uint8_t* const pixels = PlaneRow(plane, row);
  const int32_t* const labels = PlaneRow(label_map.data(), row);
  const auto y = static_cast<int32_t>(static_cast<float>(row) * kPixelsPerRow);
  for (int start = 0; start < kSegPlaneWidth; ++start) {
    if (pixels[start] != kSetPixel) continue;
    const int end = RunEnd(pixels, labels, row, start);
    if (labels[start] < kLabelLimit) {
      const int centre = (start + end) / 2;
      PointList& points = slots[labels[start] - 1].points;
      points.Push({static_cast<int32_t>(static_cast<float>(centre) * kPixelsPerColumn), y});
      if (points.full()) return false;
    }
    start = end + 1;
  }
  return true;
}

// Labels the plane and takes its points, nearest row first.
void QmPreProcessLaneSegmentionImage_edge(uint8_t* plane, const Frame& frame, PlaneWork& work,
                                          LanePointArray& slots) {
  constexpr int kMainLaneRowLimit = kSegPlaneHeight * 2 / 5;

  Label(plane, work);
  for (PointSlot& slot : slots) slot.points.clear();
  const int row_limit = frame.main_lane ? kMainLaneRowLimit : 0;
  for (int row = kBottomRow; row > row_limit; --row) {
    if (!CollectRow(plane, work.g_Secondlabelmap, row, slots)) {
      QM_PRINT("out of points number 255\n");
      return;
    }
  }
}

// Curbs are not looked for in the sky, nor beyond a crossing, where the junction's corners lie.
uint8_t* MaskedCurbPlane(const uint8_t* plane, const Frame& frame, int crossing_row,
                         PlaneWork& work) {
  constexpr int kSkyMarginPx = 74;
  // In 64 bits: a settings file may put the vanishing point anywhere an int reaches.
  const int64_t sky_rows_wide = (int64_t{frame.settings.ptVanishing.y} - kSkyMarginPx) / 2;
  const int sky_rows = static_cast<int>(std::clamp<int64_t>(sky_rows_wide, 0, kBottomRow));
  uint8_t* const copy = work.curb_copy.data();
  std::copy_n(plane, kSegPlaneBytes, copy);
  std::fill(copy, PlaneRow(copy, std::max(sky_rows, crossing_row)), 0);
  return copy;
}

void QmDeleteInvalidPoint(PointList& points) {
  constexpr int kNearBelowRow = 260;

  const int count = points.size();
  const auto step = [&](int i) { return std::abs(points[i + 1].x - points[i].x); };
  int step_sum = 0;
  for (int i = 0; i + 1 < count; ++i) step_sum += step(i);
  if (step_sum == 0) return;

  const float mean_step = static_cast<float>(step_sum) / static_cast<float>(count - 1);
  const float jump = (mean_step < 3 ? 4.0f : 3.0f) * mean_step;
  const auto jumps_after = [&](int i) {
    return i >= 0 && i + 1 < count && static_cast<float>(step(i)) >= jump;
  };
  PointList kept;
  for (int i = 0; i < count; ++i) {
    if (points[i].y <= kNearBelowRow || !(jumps_after(i - 1) || jumps_after(i))) {
      kept.Push(points[i]);
    }
  }
  points = kept;
}

}  // namespace

int QmProcessZebra(const uint8_t* plane) {
  constexpr int kCrossingRows = 3;
  constexpr int kHighestCrossingRow = 4;

  int covered_rows = 0;
  for (int row = kBottomRow; row + kCrossingRows > kHighestCrossingRow; --row) {
    const uint8_t* const pixels = PlaneRow(plane, row);
    const auto set = kSegPlaneWidth - std::count(pixels, pixels + kSegPlaneWidth, uint8_t{0});
    covered_rows = set > kSegPlaneWidth / 4 ? covered_rows + 1 : 0;
    if (covered_rows == kCrossingRows) return row + kCrossingRows - 1;
  }
  return 0;
}

void QmFilterNoisePoint(LanePointArray& slots) {
  constexpr int kFewestPoints = 8;
  for (PointSlot& slot : slots) {
    if (slot.points.size() >= kFewestPoints) QmDeleteInvalidPoint(slot.points);
  }
}

int qmSegmentImgPoints(const _DaxSegDataPointer& seg, const Frame& frame, PlaneWork& work,
                       PlanePoints& points) {
  const int crossing_row = QmProcessZebra(seg.pPlane[_DaxSegDataPointer::kZebra]);

  uint8_t* const markings = seg.pPlane[_DaxSegDataPointer::kLane];
  QmProcessSplitChainCcode(markings, work.g_Secondlabelmap, Label(markings, work), work.runs);
  QmPreProcessLaneSegmentionImage_edge(markings, frame, work, points.g_VanishPointArray);

  uint8_t* const curbs =
      MaskedCurbPlane(seg.pPlane[_DaxSegDataPointer::kCurb], frame, crossing_row, work);
  QmPreProcessLaneSegmentionImage_edge(curbs, frame, work, points.g_VanishPointArrayCurb);

  // In a bend the steps between rows vary by themselves. The second pass finds the jumps that
  // the largest ones hid by raising the mean.
  for (int pass = 0; pass < 2 && !frame.curved; ++pass) {
    QmFilterNoisePoint(points.g_VanishPointArray);
    QmFilterNoisePoint(points.g_VanishPointArrayCurb);
  }
  return crossing_row;
}

}  // namespace qm::lane
