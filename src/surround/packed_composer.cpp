/*
 * Composes a bird's-eye NV12 picture from four camera frames by means of a packed table that
 * names, for each grid position, the source pixels and their weights. There are two routes.
 * PackedComposer reads the table once and turns it into runs of pixels with the same cameras plus
 * a flat list of taps, which Compose then replays for each set of frames. The qmNv12 functions
 * consult the table for each pixel as they go and fill a subset of rows, so several calls together
 * make up one half-size picture. Both routes share TableReader and the same weighting.
 */
#include "src/surround/packed_composer.h"

#include <algorithm>
#include <cstring>

#include "src/surround/packed_table.h"

namespace qm::surround {
namespace {

using PlanePlan = PackedComposer::PlanePlan;

constexpr size_t kEntryBytes = kWordsPerEntry * sizeof(uint32_t);

/// What tells the two planes of NV12 apart.
struct LumaPlane {
  static constexpr int kChannels = 1;
  static constexpr int kStep = 1;   // pixels for each sample, along either axis
  static constexpr int kZero = 16;  // the level that a weight leaves alone
};

struct ChromaPlane {
  static constexpr int kChannels = 2;
  static constexpr int kStep = 2;
  static constexpr int kZero = kGrey;
};

template <typename Plane>
uint32_t SourceOffset(PackedSample at, int frame_width) {
  // Divides before multiplying, so a chroma offset lands on the first byte of a pair. At row 101,
  // column 7 of a frame 1280 wide, that is 50 * 1280 + 3 * 2 = 64006; for luma it is 101 * 1280 +
  // 7.
  return at.row() / Plane::kStep * frame_width + at.column() / Plane::kStep * Plane::kChannels;
}

template <typename Plane>
int Weighted(int level, int weight) {
  return weight * (level - Plane::kZero);
}

template <typename Plane>
uint8_t LevelOf(int weighted_sum) {
  // Weights are in 256ths. Luma levels 116 and 216 at weight 128 each sum to 38400, which gives
  // 150 + 16 = 166. The cast does not clamp; byte levels whose weights sum to at most 256 stay in
  // range.
  return static_cast<uint8_t>((weighted_sum >> 8) + Plane::kZero);
}

BandFrames ChromaPlanes(BandFrames frames, int width, int height) {
  // `frames` is a copy, so the caller's pointers keep pointing at the luma.
  for (const uint8_t*& frame : frames) frame += width * height;
  return frames;
}

/// The samples that make up one output pixel. Without any it is grey.
struct PixelSources {
  int count = 0;
  std::array<Band, 2> bands{};
  std::array<PackedSample, 2> samples{};
};

bool Contains(const _QM_RECT& rect, int row, int column) {
  return row >= rect.y && row < rect.y + rect.height && column >= rect.x &&
         column < rect.x + rect.width;
}

/// Looks output pixels up in the table.
class TableReader {
 public:
  explicit TableReader(const PackedView& view) : view_(view), grey_(view.grid.car_logo_rect) {
    // A scaled view paints the vehicle one grid row and column larger.
    if (view.scale.output < view.scale.grid) {
      ++grey_.width;
      ++grey_.height;
    }
    for (const Band band : kBands) {
      rects_[band] = view.grid.BandRect(band);
      // Points into the view's table, which must outlive the reader.
      entries_[band] = view.table + FirstEntry(view.grid, band) * kEntryBytes;
    }
  }

  [[nodiscard]] int width() const { return view_.scale.ToOutput(view_.grid.result_image_width); }
  [[nodiscard]] int height() const { return view_.scale.ToOutput(view_.grid.result_image_height); }
  [[nodiscard]] int frame_width() const { return view_.frame_width; }

  // Yields no sources for the vehicle's area, for a position outside the bands, and when a sample
  // lies outside its frame. In the last case the other camera's sample is dropped as well. There
  // is room for two samples, so no more than two bands may overlap at a position.
  [[nodiscard]] PixelSources At(int y, int x) const {
    const int row = view_.scale.ToGrid(y), column = view_.scale.ToGrid(x);
    if (Contains(grey_, row, column)) return {};
    PixelSources sources;
    for (const Band band : kBands) {
      if (!Contains(rects_[band], row, column)) continue;
      const PackedSample sample = Entry(band, row, column);
      if (!IsInFrame(sample)) return {};
      sources.bands[sources.count] = band;
      sources.samples[sources.count++] = sample;
    }
    return sources;
  }

 private:
  [[nodiscard]] PackedSample Entry(Band band, int row, int column) const {
    const _QM_RECT& rect = rects_[band];
    // Entries run row by row within the band's own rectangle. In one at x = 10, y = 20 that is 100
    // wide, row 21 and column 15 give entry 105.
    const int index = (row - rect.y) * rect.width + column - rect.x;
    PackedSample sample;
    // Copied bytewise because the table is a plain byte buffer with no promise of alignment.
    std::memcpy(&sample, entries_[band] + index * kEntryBytes, sizeof sample);
    return sample;
  }

  [[nodiscard]] bool IsInFrame(PackedSample sample) const {
    return static_cast<int>(sample.column()) < view_.frame_width &&
           static_cast<int>(sample.row()) < view_.frame_height;
  }

  PackedView view_;
  _QM_RECT grey_;
  std::array<_QM_RECT, 4> rects_;  // by band
  std::array<const uint8_t*, 4> entries_;
};

// ---- Through a plan ----

// Most of a corner lies beside the seam, where one of its two cameras has no say.
PixelSources WithoutIdleCamera(const PixelSources& sources) {
  if (sources.count != 2) return sources;
  for (const int kept : {0, 1}) {
    if (sources.samples[1 - kept].weight() == 0) {
      // Dropping a camera of weight 0 does not change the sum. The unused band slot is zeroed
      // here, as it is in other single-camera results, so that runs compare equal.
      return {1, {sources.bands[kept]}, {sources.samples[kept]}};
    }
  }
  return sources;
}

template <typename Plane>
PlanePlan PlanPlane(const TableReader& table) {
  PlanePlan plan;
  // Chroma samples the lower right pixel of each 2 x 2 block: rows and columns 1, 3, 5 and so on.
  // ComposeRow starts at the same column, so both routes look up the same positions.
  for (int y = Plane::kStep - 1; y < table.height(); y += Plane::kStep) {
    for (int x = Plane::kStep - 1; x < table.width(); x += Plane::kStep) {
      const auto [count, bands, samples] = WithoutIdleCamera(table.At(y, x));
      // A run may continue across the end of a row, since the output is packed without padding.
      if (plan.runs.empty() || plan.runs.back().cameras != count ||
          plan.runs.back().bands != bands) {
        plan.runs.push_back({0, count, bands});
      }
      ++plan.runs.back().pixels;
      for (int i = 0; i < count; ++i) {
        // The offset takes the upper 24 bits and the weight the lower 8: offset 1000 with weight
        // 128 becomes 256128. Offsets must therefore stay below 16777216, and they count from the
        // start of the plane.
        plan.taps.push_back(SourceOffset<Plane>(samples[i], table.frame_width()) << 8 |
                            samples[i].weight());
      }
    }
  }
  plan.taps.shrink_to_fit();
  return plan;
}

// `sources` is a copy: a byte store could alias anything behind a pointer, and would have it
// reloaded for each pixel.
template <typename Plane, int kCameras>
void MixRun(const std::array<const uint8_t*, kCameras> sources, const uint32_t* taps, int pixels,
            uint8_t* out) {
  for (int pixel = 0; pixel < pixels; ++pixel) {
    int sums[Plane::kChannels] = {};
    for (const uint8_t* source : sources) {
      // Taps are interleaved by pixel, the first camera's and then the second's, in the order
      // PlanPlane stored them.
      const uint32_t tap = *taps++;
      for (int channel = 0; channel < Plane::kChannels; ++channel) {
        sums[channel] += Weighted<Plane>(source[(tap >> 8) + channel], tap & 0xFF);
      }
    }
    for (const int sum : sums) *out++ = LevelOf<Plane>(sum);
  }
}

// Returns the end of the plane.
template <typename Plane>
uint8_t* ComposePlane(const PlanePlan& plan, const BandFrames& sources, uint8_t* out) {
  const uint32_t* taps = plan.taps.data();
  for (const auto& [pixels, cameras, bands] : plan.runs) {
    if (cameras == 0) {
      std::fill_n(out, pixels * Plane::kChannels, kGrey);
    } else if (cameras == 1) {
      MixRun<Plane, 1>({sources[bands[0]]}, taps, pixels, out);
    } else {
      MixRun<Plane, 2>({sources[bands[0]], sources[bands[1]]}, taps, pixels, out);
    }
    // A grey run has no taps, so the product with 0 leaves the position alone. Taps and output
    // must advance in step with the runs, or all later pixels would read the wrong sources.
    taps += pixels * cameras;
    out += pixels * Plane::kChannels;
  }
  return out;
}

// ---- Straight from the table ----

// `offsets` are the plane's: four for each channel.
template <typename Plane>
void ComposeRow(const TableReader& table, int y, const BandFrames& sources, const int* offsets,
                uint8_t* out) {
  for (int x = Plane::kStep - 1; x < table.width(); x += Plane::kStep) {
    const auto [count, bands, samples] = table.At(y, x);
    for (int channel = 0; channel < Plane::kChannels; ++channel) {
      int sum = 0;
      for (int i = 0; i < count; ++i) {
        const uint8_t* at =
            sources[bands[i]] + SourceOffset<Plane>(samples[i], table.frame_width());
        // The offset is chosen by channel and camera, so the second channel of band 2 uses index
        // 6. It shifts the level before weighting and therefore fades with the camera's weight.
        sum += Weighted<Plane>(at[channel] + offsets[4 * channel + bands[i]], samples[i].weight());
      }
      *out++ = count == 0 ? kGrey : LevelOf<Plane>(sum);
    }
  }
}

// `start` counts full-size rows and is halved, while `row_step` counts output rows. With a step of
// 2, starts 0 and 2 cover rows 0, 2, 4 and 1, 3, 5; with a step of 4, starts 0, 2, 4 and 6 are
// needed. Such calls write separate rows.
int ComposeHalfSizeRows(int start, int row_step, uint8_t* out, const uint8_t* data,
                        const BandFrames& frames, int width, int height,
                        const SampleOffsets& offsets = {}) {
  camera::t_bv_init_params block;
  std::memcpy(&block, data, sizeof block);
  // Rejects bad parameters before the grid is derived from them; nothing has been written to `out`
  // by then.
  if (start < 0 || !camera::HasUsableGeometry(block)) return -1;
  const Result_Size_Param_Struct grid =
      CentreCar(block.grid_width, block.grid_height, ConfigOf(block), CarWidth::kMadeEven);
  // The table follows the parameter block directly. The scale of 1 to 2 makes the output half the
  // grid's size.
  const TableReader table({data + sizeof block, grid, {1, 2}, width, height});
  for (int y = start / 2; y < table.height(); y += row_step) {
    ComposeRow<LumaPlane>(table, y, frames, &offsets[0], out + y * table.width());
    // Odd rows carry the chroma, so row 5 also writes chroma row 2. Because the steps used are
    // even, calls whose first row is even write luma alone.
    if (y % 2 == 0) continue;
    ComposeRow<ChromaPlane>(table, y, ChromaPlanes(frames, width, height), &offsets[4],
                            out + (table.height() + y / 2) * table.width());
  }
  return 0;
}

}  // namespace

// Each plan holds offsets and weights of its own, so the table is no longer needed once
// construction is over.
PackedComposer::PackedComposer(const PackedView& view)
    : scale_(view.scale),
      frame_width_(view.frame_width),
      frame_height_(view.frame_height),
      luma_(PlanPlane<LumaPlane>(TableReader(view))),
      chroma_(PlanPlane<ChromaPlane>(TableReader(view))) {}

// Compares scale and frame size alone. The table's content and the grid play no part, so a true
// result says nothing about them.
bool PackedComposer::Serves(const PackedView& view) const {
  return view.scale.output == scale_.output && view.scale.grid == scale_.grid &&
         view.frame_width == frame_width_ && view.frame_height == frame_height_;
}

void PackedComposer::Compose(const BandFrames& frames, uint8_t* out) const {
  // The end of the luma plane is where the chroma plane begins, so luma has to be composed first.
  uint8_t* chroma = ComposePlane<LumaPlane>(luma_, frames, out);
  ComposePlane<ChromaPlane>(chroma_, ChromaPlanes(frames, frame_width_, frame_height_), chroma);
}

int qmNv12toBirdViewOutHalfThread(int start, uint8_t* out, const uint8_t* data,
                                  const BandFrames& frames, int width, int height) {
  return ComposeHalfSizeRows(start, 2, out, data, frames, width, height);
}

int qmNv12toBirdViewOutHalf4Thread(int start, uint8_t* out, const uint8_t* data,
                                   const BandFrames& frames, int width, int height) {
  return ComposeHalfSizeRows(start, 4, out, data, frames, width, height);
}

int qmNv12toBirdViewOutHalfThreadGain(int start, uint8_t* out, const uint8_t* data,
                                      const BandFrames& frames, const SampleOffsets& offsets) {
  return ComposeHalfSizeRows(start, 2, out, data, frames, camera::kFrameWidth, camera::kFrameHeight,
                             offsets);
}

}  // namespace qm::surround
