// Connected components of segmentation maps.
#pragma once

#include <cstdint>
#include <vector>

namespace qm {

/// Labels the 8-connected components of the nonzero cells of a byte map. Sized once, it allocates
/// nothing per map and carries nothing from one to the next. Used by one thread at a time.
class QmClassLabelpixel {
 public:
  QmClassLabelpixel() = default;
  QmClassLabelpixel(int width, int height) { QmIntialParas(width, height); }

  /// Sizes the tables for maps of up to `width` x `height` cells. Returns 1.
  int QmIntialParas(int width, int height);

  /// Clears the border cells of `map` in place, then gives each cell its label: 0 for background,
  /// 1, 2, ... for the components in raster order of their first cells. Steps count elements.
  /// Returns the number of components plus one; 0, touching nothing, for a map that is empty or
  /// larger than the tables.
  int QmLabelingPixelFromImage_edge(uint8_t* map, int width, int height, int row_step,
                                    int32_t* labels, int label_step);

  /// Room for the labels of one map, for callers that keep none of their own.
  int32_t* labels() { return pLabels.data(); }

 private:
  int32_t LabelFromNeighbours(const int32_t* above, int32_t left);

  int nWidth = 0;
  int nHeight = 0;
  std::vector<int32_t> pParent;  ///< the label forest of the current map
  std::vector<int32_t> pLabels;
};

// A forest of equivalent labels: parent[i] <= i, and a root is its own parent.

int32_t qmfindRoot(const int32_t* parent, int32_t label);
/// Points the whole path from `label` at `root`.
void qmsetRoot(int32_t* parent, int32_t label, int32_t root);
/// The root of `label`, shortening the path to it.
int32_t qmfind(int32_t* parent, int32_t label);
/// Joins two trees under the smaller of their roots, and returns it.
int32_t qmset_union(int32_t* parent, int32_t a, int32_t b);
/// Replaces entries 1 to `size` - 1 by the number of their tree, counted from 1. Returns the number
/// of trees plus one.
int32_t qmflattenL(int32_t* parent, int32_t size);

}  // namespace qm
