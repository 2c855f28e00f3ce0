// Each output row blends its two source rows, picks from that row the two neighbours of every
// output pixel, and blends those. Both blends stay within 16 bits and vectorise, so all that is
// left to scalar code is one copy per output pixel.

#include "platform/internal/bilinear.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/internal/immortal.h"

namespace zq::platform {
namespace {

constexpr int kWeightBits = 8;
constexpr int kFullWeight = 1 << kWeightBits;

/// The value at a position is (1 - w) x source[index] + w x source[index + 1].
struct Tap {
  int32_t index;
  uint16_t weight;
};

Tap TapFor(int position, int source_size, int target_size) {
  const double centre = (position + 0.5) * source_size / target_size - 0.5;
  const double at = std::clamp(centre, 0.0, source_size - 1.0);
  const int index = static_cast<int>(at);
  return {index, static_cast<uint16_t>(std::lround((at - index) * kFullWeight))};
}

uint8_t Blend(uint16_t first, uint16_t second, uint16_t weight) {
  const auto sum = static_cast<uint16_t>(first * kFullWeight + (second - first) * weight);
  return static_cast<uint8_t>(static_cast<uint16_t>(sum + kFullWeight / 2) >> kWeightBits);
}

void BlendRows(const uint8_t* __restrict upper, const uint8_t* __restrict lower, uint16_t weight,
               int bytes, uint8_t* __restrict out) {
  for (int i = 0; i < bytes; ++i) out[i] = Blend(upper[i], lower[i], weight);
}

/// `pairs` has, for each output pixel, its left neighbour's bytes and then its right one's.
template <int kBytesPerPixel>
void PickNeighbours(const uint8_t* __restrict row, const int32_t* __restrict offsets, int width,
                    uint8_t* __restrict pairs) {
  constexpr int kPairBytes = 2 * kBytesPerPixel;
#pragma GCC unroll 8
  for (int x = 0; x < width; ++x) std::memcpy(pairs + x * kPairBytes, row + offsets[x], kPairBytes);
}

template <int kBytesPerPixel>
void BlendNeighbours(const uint8_t* __restrict pairs, const uint16_t* __restrict weights, int width,
                     uint8_t* __restrict out) {
  for (int x = 0; x < width; ++x) {
    const uint8_t* left = pairs + 2 * kBytesPerPixel * x;
    for (int c = 0; c < kBytesPerPixel; ++c) {
      out[kBytesPerPixel * x + c] = Blend(left[c], left[kBytesPerPixel + c], weights[x]);
    }
  }
}

/// Grows to the largest scale it has served, so that a camera's frames cost no allocation after
/// its first.
struct Workspace {
  std::vector<int32_t> offsets;  // of each output column's left neighbour in `row`
  std::vector<uint16_t> weights;
  std::vector<uint8_t> row, pairs;
};

/// One workspace for each scale that runs at the same time. Shared rather than kept per thread:
/// a thread_local with a destructor takes the loader's lock at its first use, which an unload
/// holds while it waits for the library's threads.
class WorkspacePool {
 public:
  std::unique_ptr<Workspace> Take() {
    const std::lock_guard lock(mutex_);
    if (idle_.empty()) return std::make_unique<Workspace>();
    std::unique_ptr<Workspace> work = std::move(idle_.back());
    idle_.pop_back();
    return work;
  }

  void Give(std::unique_ptr<Workspace> work) {
    const std::lock_guard lock(mutex_);
    idle_.push_back(std::move(work));
  }

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Workspace>> idle_;
};

/// A workspace for the length of one scale.
class Lease {
 public:
  Lease() : work_(Immortal<WorkspacePool>().Take()) {}
  ~Lease() { Immortal<WorkspacePool>().Give(std::move(work_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;

  Workspace& operator*() const { return *work_; }

 private:
  std::unique_ptr<Workspace> work_;
};

template <int kBytesPerPixel>
void Scale(const Plane& source, const Plane& target, Workspace& work) {
  work.offsets.resize(target.width);
  work.weights.resize(target.width);
  for (int x = 0; x < target.width; ++x) {
    const Tap tap = TapFor(x, source.width, target.width);
    work.offsets[x] = tap.index * kBytesPerPixel;
    work.weights[x] = tap.weight;
  }
  const int row_bytes = source.width * kBytesPerPixel;
  work.row.resize(row_bytes + kBytesPerPixel);  // the last pixel's neighbour has weight 0
  work.pairs.resize(2 * kBytesPerPixel * target.width);

  for (int y = 0; y < target.height; ++y) {
    const Tap tap = TapFor(y, source.height, target.height);
    const uint8_t* upper = source.data + tap.index * source.stride;
    const uint8_t* lower = tap.index + 1 < source.height ? upper + source.stride : upper;
    BlendRows(upper, lower, tap.weight, row_bytes, work.row.data());
    PickNeighbours<kBytesPerPixel>(work.row.data(), work.offsets.data(), target.width,
                                   work.pairs.data());
    BlendNeighbours<kBytesPerPixel>(work.pairs.data(), work.weights.data(), target.width,
                                    target.data + y * target.stride);
  }
}

}  // namespace

void ScaleBilinear(const Plane& source, const Plane& target, int bytes_per_pixel) {
  if (source.width == target.width && source.height == target.height) {
    for (int y = 0; y < target.height; ++y) {
      std::memmove(target.data + y * target.stride, source.data + y * source.stride,
                   source.width * bytes_per_pixel);
    }
    return;
  }
  const Lease work;
  (bytes_per_pixel == 1 ? Scale<1> : Scale<2>)(source, target, *work);
}

}  // namespace zq::platform
