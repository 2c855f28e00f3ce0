/*
 * Records the set pixels of each component as runs per row, then walks each component from the
 * bottom row up and erases pixels where consecutive rows hold two or more runs. The runs are
 * collected once, before any cut, and are not updated afterwards, so every decision rests on the
 * plane as it was at the start.
 */
#include "src/lane/points/fork_removal.h"

#include <algorithm>
#include <cstdlib>

namespace qm::lane {
namespace {

constexpr int kBottomRow = kSegPlaneHeight - 1;

// How many rows are cut out of a fork; one with fewer rows than this is a small one.
constexpr int kCutRows = 5;

// Small forks above the first row, and closing ones above the second, are far-away clutter.
constexpr int kSmallForkNearRow = 52;
constexpr int kClosingForkNearRow = 39;

int Centre(PixelRun run) { return (run.start + run.end) / 2; }
int ForkWidth(const RowRuns& runs) { return std::abs(runs.back().end - runs.front().end); }
bool IsForked(const RowRuns& runs) { return runs.size() >= 2; }

void CollectRuns(const uint8_t* plane, const LabelMap& labels, int label_count, RunTable& table) {
  for (int label = 1; label < label_count; ++label) {
    for (RowRuns& runs : table[label]) runs.clear();
  }
  for (int row = 0; row < kSegPlaneHeight; ++row) {
    const uint8_t* const pixels = PlaneRow(plane, row);
    const uint8_t* const row_end = pixels + kSegPlaneWidth;
    for (const uint8_t* end = pixels; end != row_end;) {
      const uint8_t* const start = std::find(end, row_end, kSetPixel);
      if (start == row_end) break;
      end = std::find_if(start, row_end, [](uint8_t pixel) { return pixel != kSetPixel; });
      // Touching pixels of a row share a component, so the first one's label serves for the whole
      // run.
      const int label = PlaneRow(labels.data(), row)[start - pixels];
      if (label >= label_count) continue;
      table[label][row].Push(
          {static_cast<int16_t>(start - pixels), static_cast<int16_t>(end - pixels - 1)});
    }
  }
}

// The rows of one component, and the plane to erase them from.
class Component {
 public:
  Component(const ComponentRuns& rows, uint8_t* plane) : rows_(rows), plane_(plane) {}

  void CutForks() {
    for (int bottom = kBottomRow; bottom >= 0; --bottom) {
      if (!IsForked(rows_[bottom])) continue;
      int top = bottom;
      while (top > 0 && IsForked(rows_[top - 1])) --top;
      CutFork(top, bottom);
      // The row above `top` is not forked, so the walk goes on from there.
      bottom = top;
    }
  }

 private:
  enum class Keep { kNone, kFirst, kLast };

  void CutFork(int top, int bottom) {
    const int height = bottom - top + 1;
    if (height == 1) {
      KeepContinuation(top);
    } else if (height < kCutRows) {
      if (top < kSmallForkNearRow) EraseRows(top, height, Keep::kNone);
    } else {
      // The inner branch is the one towards the middle of the image: the last run if the first one
      // ends in the left half, else the first.
      const bool on_left = rows_[bottom].front().end < kSegPlaneWidth / 2;
      const Keep inner = on_left ? Keep::kLast : Keep::kFirst;
      if (ForkWidth(rows_[top]) < ForkWidth(rows_[bottom])) {
        // A fork that narrows upwards is cut at its top. With rows 40 to 60 that is rows 40 to 44,
        // and the inner run stays because 40 is not below 39.
        EraseRows(top, kCutRows, top < kClosingForkNearRow ? Keep::kNone : inner);
      } else {
        // Any other fork is cut at its bottom, here rows 56 to 60.
        EraseRows(bottom - kCutRows + 1, kCutRows, inner);
      }
    }
  }

  // Keeps the run that is best in line with the row below, or else with the row above.
  void KeepContinuation(int row) {
    // A one-row fork has no forked row next to it, so the neighbour's first run is its only one.
    // With runs centred on 12 and 32 and a neighbour centred on 28, the second stays.
    const int neighbour = row < kBottomRow && !rows_[row + 1].empty() ? row + 1 : row - 1;
    if (neighbour < 0 || rows_[neighbour].empty()) return;
    const int reference = Centre(rows_[neighbour].front());
    EraseRow(row, std::min_element(rows_[row].begin(), rows_[row].end(), [=](auto a, auto b) {
               return std::abs(Centre(a) - reference) < std::abs(Centre(b) - reference);
             }));
  }

  void EraseRows(int top, int count, Keep keep) {
    for (int row = top; row < top + count; ++row) {
      const PixelRun* kept = keep == Keep::kFirst ? &rows_[row].front() : &rows_[row].back();
      EraseRow(row, keep == Keep::kNone ? nullptr : kept);
    }
  }

  void EraseRow(int row, const PixelRun* kept) {
    uint8_t* const pixels = PlaneRow(plane_, row);
    for (const PixelRun& run : rows_[row]) {
      // The kept run is recognised by its address, so `kept` must point into this row's list; null
      // erases the whole row.
      if (&run != kept) std::fill(pixels + run.start, pixels + run.end + 1, 0);
    }
  }

  const ComponentRuns& rows_;
  uint8_t* plane_;
};

}  // namespace

void QmProcessSplitChainCcode(uint8_t* plane, const LabelMap& labels, int label_count,
                              RunTable& work) {
  label_count = std::min(label_count, kLabelLimit);
  CollectRuns(plane, labels, label_count, work);
  for (int label = 1; label < label_count; ++label) Component(work[label], plane).CutForks();
}

}  // namespace qm::lane
