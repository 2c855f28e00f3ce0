// Composes an NV12 bird view from the packed table: each output pixel is the weighted sum of the
// nearest samples of one or two cameras. Integer arithmetic only; re-entrant.
#pragma once

#include <array>
#include <cstdint>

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

/// Added to every sample of a frame: four for Y, four for U, four for V, each in band order.
using SampleOffsets = std::array<int, 12>;

struct PackedComposition {
  const uint8_t* table;           ///< needs no alignment
  Result_Size_Param_Struct grid;  ///< the table's; at most `camera::kGridWidth` wide
  Scale scale;
  BandFrames frames;
  int frame_width = camera::kFrameWidth;
  int frame_height = camera::kFrameHeight;
  SampleOffsets offsets{};
  int first_row = 0;  ///< with `row_step`, the output rows to compose
  int row_step = 1;
};

/// The vehicle, and any pixel whose source lies outside its frame, become grey. A 2 x 2 block has
/// the chroma of its last pixel, so calls for different rows write different bytes.
void Compose(const PackedComposition& job, uint8_t* out);

// For callers that share a half-size view among threads. `data` is a calibration block followed by
// its table, and `start` is the first grid row. 0, or -1 for an unusable block or start.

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
