// Where markings meet, at a merge or near the horizon, they form one connected component. Cutting
// its forks open lets each branch become a component of its own.
#pragma once

#include <array>
#include <cstdint>

#include "src/lane/bounded_list.h"
#include "src/lane/points/plane.h"

namespace qm::lane {

/// Consecutive set pixels of a row, both ends included.
struct PixelRun {
  int16_t start = 0;
  int16_t end = 0;
};
using RowRuns = BoundedList<PixelRun, 16>;
using ComponentRuns = std::array<RowRuns, kSegPlaneHeight>;

/// Work storage, by label and row.
using RunTable = std::array<ComponentRuns, kLabelLimit>;

/// Erases pixels of `plane`, whose components are `labels`; `label_count` is their number plus one.
void QmProcessSplitChainCcode(uint8_t* plane, const LabelMap& labels, int label_count,
                              RunTable& work);

}  // namespace qm::lane
