#include "src/common/labelling.h"

#include <algorithm>
#include <utility>

namespace qm {
namespace {

void ClearBorder(uint8_t* map, int width, int height, int row_step) {
  std::fill_n(map, width, 0);
  std::fill_n(map + (height - 1) * row_step, width, 0);
  for (int y = 0; y < height; ++y) {
    map[y * row_step] = 0;
    map[y * row_step + width - 1] = 0;
  }
}

}  // namespace

int QmClassLabelpixel::QmIntialParas(int width, int height) {
  nWidth = std::max(width, 0);
  nHeight = std::max(height, 0);
  pLabels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
  // At most every second cell can start a label; entry 0 is the background.
  pParent.reserve((pLabels.size() + 1) / 2 + 1);
  return 1;
}

int QmClassLabelpixel::QmLabelingPixelFromImage_edge(uint8_t* map, int width, int height,
                                                     int row_step, int32_t* labels,
                                                     int label_step) {
  if (width < 1 || height < 1 || width > nWidth || height > nHeight) return 0;
  // With an empty border every set cell has all its neighbours inside the map.
  ClearBorder(map, width, height, row_step);
  pParent.assign(1, 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* cells = map + y * row_step;
    int32_t* row = labels + y * label_step;
    for (int x = 0; x < width; ++x) {
      row[x] = cells[x] != 0 ? LabelFromNeighbours(row + x - label_step, row[x - 1]) : 0;
    }
  }

  const int32_t count = qmflattenL(pParent.data(), static_cast<int32_t>(pParent.size()));
  for (int y = 0; y < height; ++y) {
    int32_t* row = labels + y * label_step;
    for (int x = 0; x < width; ++x) row[x] = pParent[row[x]];
  }
  return count;
}

int32_t QmClassLabelpixel::LabelFromNeighbours(const int32_t* above, int32_t left) {
  // The cell above touches the other three, and the two on the left touch each other, so only left
  // and upper right can still carry labels that are not yet known to be equivalent.
  if (above[0] != 0) return above[0];
  const int32_t left_side = above[-1] != 0 ? above[-1] : left;
  const int32_t right_side = above[1];
  if (left_side != 0 && right_side != 0) return qmset_union(pParent.data(), left_side, right_side);
  if (left_side != 0 || right_side != 0) return std::max(left_side, right_side);
  pParent.push_back(static_cast<int32_t>(pParent.size()));
  return pParent.back();
}

int32_t qmfindRoot(const int32_t* parent, int32_t label) {
  while (parent[label] != label) label = parent[label];
  return label;
}

void qmsetRoot(int32_t* parent, int32_t label, int32_t root) {
  for (int32_t visited = -1; label != visited;) {
    visited = label;
    label = std::exchange(parent[label], root);
  }
}

int32_t qmfind(int32_t* parent, int32_t label) { return qmset_union(parent, label, label); }

int32_t qmset_union(int32_t* parent, int32_t a, int32_t b) {
  const int32_t root = std::min(qmfindRoot(parent, a), qmfindRoot(parent, b));
  qmsetRoot(parent, a, root);
  qmsetRoot(parent, b, root);
  return root;
}

int32_t qmflattenL(int32_t* parent, int32_t size) {
  int32_t next = 1;
  for (int32_t label = 1; label < size; ++label) {
    // A parent comes before its children, so it already holds its final number.
    parent[label] = parent[label] == label ? next++ : parent[parent[label]];
  }
  return next;
}

}  // namespace qm
