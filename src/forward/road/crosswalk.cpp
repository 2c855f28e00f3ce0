/*
 * Finds a crosswalk as a stack of marked rows in a segmentation plane and tracks at most one of
 * them over time. Each row is reduced to one run of cells, adjacent rows with runs are merged into
 * a band, and the band's bottom row gives the distance on a flat road. A wide band across the
 * anchor column starts the track, and later bands update it. Without a fitting band the track is
 * either bridged from its last two boxes or dropped. The track sits in slot 0 of the mark groups,
 * and the group count tells whether it is live.
 */
#include "src/forward/road/crosswalk.h"

#include <algorithm>
#include <array>
#include <optional>

#include "src/forward/core/seg_plane.h"

namespace qm::forward {
namespace {

constexpr int kFirstColumn = 10;
constexpr int kLastColumn = 245;

// A band must cover this image column to start a crosswalk, and come near it to keep one.
constexpr int kAnchorX = 256;
constexpr int kAnchorSlackPx = 10;

/// Set cells of one plane row, `end` excluded.
struct Run {
  int start;
  int end;
};

/// In working pixels.
struct Band {
  int x;
  int width;
  int bottom;
  int height;

  [[nodiscard]] bool Reaches(int column, int slack) const {
    return x <= column + slack && x + width >= column - slack;
  }
};

/// The row's first long run about the direction of travel. The search counts two pixels to a
/// column, so it looks somewhat to the right of the vanishing point.
std::optional<Run> FindRun(const uint8_t* row, int vanish_x) {
  constexpr int kShortRunCells = 9;
  constexpr int kSlackPx = 9;
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    if (row[column] == 0) continue;
    const int start = column;
    // Runs are met from left to right, so once one starts too far right, all later ones do too.
    // With a vanishing column of 256, a run must start at cell 132 or before and end at 124 or
    // after.
    if (2 * start - kSlackPx > vanish_x) break;
    while (column < kLastColumn && row[column] != 0) ++column;
    if (column - start > kShortRunCells && 2 * column + kSlackPx >= vanish_x) {
      return Run{start, column};
    }
  }
  return std::nullopt;
}

int Pixels(int cells, float cell_size) {
  return static_cast<int>(static_cast<float>(cells) * cell_size);
}

Band BandOf(Run extent, int bottom_row, int rows) {
  return {Pixels(extent.start, kCellWidth), Pixels(extent.end - extent.start, kCellWidth),
          Pixels(bottom_row, kCellHeight), Pixels(rows, kCellHeight)};
}

/// The lowest stack of rows with a run; a single row counts only when there is no other.
std::optional<Band> FindBand(const uint8_t* plane, int vanish_x) {
  std::array<std::optional<Run>, kSegPlaneHeight> runs;
  int marked_rows = 0, last_marked = 0;
  for (int row = 0; row < kSegPlaneHeight; ++row) {
    runs[row] = FindRun(plane + row * kSegPlaneWidth, vanish_x);
    if (!runs[row]) continue;
    ++marked_rows;
    last_marked = row;
  }
  // A lone row has no neighbour and would be lost in the search for pairs below.
  if (marked_rows == 1) return BandOf(*runs[last_marked], last_marked, 1);

  // Climbs to the lowest two adjacent marked rows, passing over isolated ones. Without such a
  // pair, or without marked rows at all, it ends at 0.
  int bottom = last_marked;
  while (bottom > 0 && !(runs[bottom] && runs[bottom - 1])) --bottom;
  if (bottom == 0) return std::nullopt;
  Run extent = *runs[bottom - 1];
  int top = bottom - 1;
  for (; top > 0 && runs[top - 1]; --top) {
    extent = {std::min(extent.start, runs[top - 1]->start),
              std::max(extent.end, runs[top - 1]->end)};
  }
  return BandOf(extent, bottom, bottom - top);
}

// Strictly below the vanishing row, which also keeps the divisor in `FilterDistance` at 1 or more;
// check this before every call to it.
bool IsOnRoad(const Frame& frame, int row) { return row > frame.settings.ptVanishing.y; }

void FilterDistance(const Frame& frame, _AD_MARK_GROUP& mark, int row) {
  const auto rows_below = static_cast<float>(row - frame.settings.ptVanishing.y);
  // On a flat road distance is inverse to the rows below the horizon: with 1000 rows at one metre,
  // 50 rows below means 20 m.
  FilterOverStep(mark.stKf, frame.RowsAtOneMetre() / rows_below, frame.step_s, kTrackingStepS);
}

bool CanStartMark(const Band& band) {
  return band.height >= 3 && band.width >= 80 && band.height * band.width <= 90000 &&
         band.Reaches(kAnchorX, 0);
}

void RememberBox(_AD_MARK_GROUP& mark) {
  // Two slots used in turn. After the increment the newest box is at `(counter - 1) % 2` and the
  // one before it at `counter % 2`, which `Predict` relies on.
  mark.rtBuffer[mark.zebraBufferCounter++ % 2] = mark.stRect;
}

void Measure(const Frame& frame, const Band& band, _AD_MARK_GROUP& mark) {
  mark.nFrame = frame.index;
  FilterDistance(frame, mark, band.bottom);
  mark.stRect = {band.x, band.bottom - band.height + 1, band.width, band.height};
  // A real measurement allows one prediction again.
  mark.nIsPredictZebra = true;
  RememberBox(mark);
}

/// Bridges one skipped frame count. False when the crosswalk has to be dropped instead.
bool Predict(const Frame& frame, _AD_MARK_GROUP& mark) {
  constexpr int kMaxTop = 117;
  constexpr int kMaxBottom = 127;
  // `nFrame` keeps the frame of the last measurement, since predicting does not update it.
  if (frame.Since(mark.nFrame) != 2 || mark.zebraBufferCounter < 2 || !mark.nIsPredictZebra) {
    return false;
  }
  _QM_RECT box = mark.rtBuffer[(mark.zebraBufferCounter - 1) % 2];
  if (box.y > kMaxTop) return false;
  // Moves the box down by its growth in height: from 10 to 12 rows, a top at 100 goes to 102 and
  // the bottom to 113.
  box.y += box.height - mark.rtBuffer[mark.zebraBufferCounter % 2].height;
  // The clamp affects only the distance; the stored box keeps its own extent.
  const int bottom = std::min(box.y + box.height - 1, kMaxBottom);
  if (!IsOnRoad(frame, bottom)) return false;
  FilterDistance(frame, mark, bottom);
  // Not put into the buffer, so that a prediction never builds on another one.
  mark.stRect = box;
  mark.nIsPredictZebra = false;
  return true;
}

}  // namespace

void GenerateMarkGroup(const Frame& frame, const __AD_DATA_BUS& bus, const _QM_RECT& box) {
  // Clears what the previous crosswalk left in the slot, including its box counter.
  _AD_MARK_GROUP& mark = bus.pInnerData->pMarkGroups[0] = {};
  mark.nId = NextId(bus.pInnerPara->g_nMarkGroupId);
  mark.nFrame = frame.index;
  mark.stRect = box;
  StartFilter(mark.stKf, 0, 0, kTrackingStepS);
  RememberBox(mark);
  bus.pInnerPara->nMarkGroupNum = 1;
}

void qmTrackGroudMark(const Frame& frame, const __AD_DATA_BUS& bus, const uint8_t* plane) {
  std::optional<Band> band;
  if (plane != nullptr) band = FindBand(plane, frame.settings.ptVanishing.x);
  // From here on a band above the horizon counts as none, just like a null plane.
  if (band && !IsOnRoad(frame, band->bottom)) band.reset();

  _AD_MARK_GROUP& mark = bus.pInnerData->pMarkGroups[0];
  if (bus.pInnerPara->nMarkGroupNum == 0) {
    if (band && CanStartMark(*band)) {
      GenerateMarkGroup(frame, bus, {band->x, band->bottom, band->width, 1});
    }
  } else if (band && band->Reaches(kAnchorX, kAnchorSlackPx)) {
    Measure(frame, *band, mark);
  } else if (!Predict(frame, mark)) {
    // Only the count is reset. A band seen in this same frame cannot start a new crosswalk before
    // the next call.
    bus.pInnerPara->nMarkGroupNum = 0;
  }
}

}  // namespace qm::forward
