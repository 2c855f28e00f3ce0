#include "src/trackers/blind_spot/curb_finder.h"

#include <algorithm>
#include <utility>

#include "src/trackers/blind_spot/map_coordinates.h"

namespace qm::trackers {
namespace {

static_assert(_QM_CURB_POINT::kCapacity <= __QM_NPU_CURB_POINT_INFO::kPoints);

/// Moves groups[lo] to its sorted place, with only larger groups before it, and returns the place.
int Partition(_QM_CURB_POINT* groups, int lo, int hi) {
  const int32_t pivot = groups[lo].nNum;
  while (lo < hi) {
    while (lo < hi && groups[hi].nNum <= pivot) --hi;
    if (lo == hi) break;
    std::swap(groups[lo], groups[hi]);
    while (lo < hi && groups[lo].nNum > pivot) ++lo;
    if (lo < hi) std::swap(groups[lo], groups[hi]);
  }
  return lo;
}

}  // namespace

void QmQuickSortBySrc(_QM_CURB_POINT* groups, int lo, int hi) {
  while (lo < hi) {
    const int place = Partition(groups, lo, hi);
    QmQuickSortBySrc(groups, lo, place - 1);
    lo = place + 1;
  }
}

CurbFinder::CurbFinder(const _BSDConfig& config)
    : config_(config), pLabelpixel(config.nSegWidth, config.nSegHeight) {}

int CurbFinder::Find(uint8_t* map, __QM_NPU_CURB_POINT_INFO* out) {
  for (_QM_CURB_POINT& group : groups_) group.nNum = 0;
  if (map != nullptr) CollectRuns(map);
  QmQuickSortBySrc(groups_.data(), 0, static_cast<int>(groups_.size()) - 1);

  std::fill(std::begin(out->num), std::end(out->num), 0);
  int chain = 0;
  for (; chain < __QM_NPU_CURB_POINT_INFO::kChains && groups_[chain].nNum > 0; ++chain) {
    const _QM_CURB_POINT& group = groups_[chain];
    for (int i = 0; i < group.nNum; ++i) {
      out->x[chain][i] = static_cast<uint16_t>(group.tPoint[i].x);
      out->y[chain][i] = static_cast<uint16_t>(group.tPoint[i].y);
    }
    out->num[chain] = static_cast<uint16_t>(group.nNum);
  }
  return chain;
}

void CurbFinder::CollectRuns(uint8_t* map) {
  const int width = config_.nSegWidth, height = config_.nSegHeight;
  int32_t* const labels = pLabelpixel.labels();
  pLabelpixel.QmLabelingPixelFromImage_edge(map, width, height, width, labels, width);
  for (int row = height - 1; row >= 0; --row) {
    const uint8_t* cells = map + row * width;
    for (int column = 0; column < width; ++column) {
      if (cells[column] == 0) continue;
      const int start = column++;
      while (column < width && cells[column] == 1) ++column;
      const auto label = static_cast<size_t>(labels[row * width + start]);
      if (label > groups_.size()) continue;
      _QM_CURB_POINT& group = groups_[label - 1];
      group.tPoint[group.nNum++] = ToImage((start + column) / 2, row);
      if (group.nNum == _QM_CURB_POINT::kCapacity) return;
    }
  }
}

_QM_POINT CurbFinder::ToImage(int column, int row) const {
  const auto pixel = [](int cell, float scale, int32_t frame_offset) {
    const int32_t offset = frame_offset / 2;
    return ToCoordinate(static_cast<float>(cell) * (2.0f / scale) + static_cast<float>(offset));
  };
  return {pixel(column, config_.fScaleX, config_.nOffsetX),
          pixel(row, config_.fScaleY, config_.nOffsetY)};
}

}  // namespace qm::trackers
