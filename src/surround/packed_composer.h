// Composes an NV12 bird view from the packed table: each output pixel is the weighted sum of the
// nearest samples of one or two cameras. The vehicle, and any pixel whose source lies outside its
// frame, become grey. A 2 x 2 block has the chroma of its last pixel. Integer arithmetic only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "src/surround/view_grid.h"

namespace qm::surround {

/// Output pixels per grid pixel; at most 1.
struct Scale {
  int output, grid;

  [[nodiscard]] constexpr int ToOutput(int grid_pixels) const {
    return grid_pixels * output / grid;
  }
  [[nodiscard]] constexpr int ToGrid(int output_pixels) const {
    return output_pixels * grid / output;
  }
};

/// A packed table, the size at which it is shown and the frames that it points into.
struct PackedView {
  const uint8_t* table;           ///< needs no alignment
  Result_Size_Param_Struct grid;  ///< the table's
  Scale scale;
  int frame_width, frame_height;  ///< each below 2048
};

/// One view, worked out once: which bytes of which frames make up each byte of the output. That
/// leaves a composition no geometry, no bounds checks and no samples without weight, and at most
/// half of the table's bytes to read.
class PackedComposer {
 public:
  /// Keeps no reference to the table.
  explicit PackedComposer(const PackedView& view);

  /// True when `view`, of the same table, needs no other composer.
  [[nodiscard]] bool Serves(const PackedView& view) const;

  /// Re-entrant, and allocates nothing.
  void Compose(const BandFrames& frames, uint8_t* out) const;

  /// The steps for one plane, in the order of its bytes. A chroma "pixel" is a U, V pair.
  struct PlanePlan {
    /// Neighbouring pixels that mix the same cameras.
    struct Run {
      int pixels;
      int cameras;  ///< 0 for grey, 1 or 2
      std::array<Band, 2> bands;
    };
    std::vector<Run> runs;
    /// One for each camera of each pixel: the offset in the source plane x 256, plus the weight.
    std::vector<uint32_t> taps;
  };

 private:
  Scale scale_;
  int frame_width_, frame_height_;
  PlanePlan luma_, chroma_;
};

/// Added to every sample of a frame: four for Y, four for U, four for V, each in band order.
using SampleOffsets = std::array<int, 12>;

// For callers that share a half-size view among threads: calls for different rows write different
// bytes. These work straight from `data`, a calibration block followed by its table. `start` is
// the first grid row. 0, or -1 for an unusable block or start.

/// Every second output row: `start` is 0 and 2.
int qmNv12toBirdViewOutHalfThread(int start, uint8_t* out, const uint8_t* data,
                                  const BandFrames& frames, int width, int height);
/// Every fourth output row: `start` is 0, 2, 4 and 6.
int qmNv12toBirdViewOutHalf4Thread(int start, uint8_t* out, const uint8_t* data,
                                   const BandFrames& frames, int width, int height);
/// Every second output row, with the corrections of the brightness balance.
int qmNv12toBirdViewOutHalfThreadGain(int start, uint8_t* out, const uint8_t* data,
                                      const BandFrames& frames, const SampleOffsets& offsets);

}  // namespace qm::surround
