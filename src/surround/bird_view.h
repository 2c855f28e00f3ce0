// The process's bird view: the calibration block in force, its lookup table, and the compositions.
//
//   type   output      sampling
//   0      240 x 270   nearest, from the packed table
//   1      320 x 360   the same table
//   2      280 x 315   the same table
//   3      640 x 720   the same table
//   4      320 x 360   bilinear, from a table of its own
//
// Nothing here is locked: the caller keeps set-ups, type changes and compositions apart.
#pragma once

#include <cstdint>

#include "src/camera/calibration_block.h"
#include "src/surround/view_grid.h"

namespace qm::surround {

inline constexpr int kResolutionTypes = 5;

/// Any value is stored. An unknown type is set up bilinear at the size of type 0. Returns 0.
int qmSetBirdViewResolutionType(int type);
[[nodiscard]] int qmGetBirdViewResolutionType();

/// Installs the block's cameras in the rig, builds the table of the current type in place of any
/// other, and gives that type's output size. Returns the packed table's bytes, or 1 for the
/// bilinear one; -1, with nothing changed, for a block that cannot be used.
int qmBirdViewInit(const camera::t_bv_init_params& block, int* width, int* height);
/// Releases the table.
int qmBirdViewUnInit();

/// The vehicle's rectangle in the output of the current type.
int GetCarLogoRect(int* x, int* y, int* width, int* height);

/// Composes the NV12 view of a type from frames of `width` x `height` (type 4: 1280 x 720 always).
/// An unknown type, or one whose table is missing, writes nothing. Returns 0. It allocates only
/// when the packed type or the frame size differs from the last composition's or the set-up's.
int ComposeBirdView(int type, uint8_t* out, const BandFrames& frames, int width, int height);

template <int kType>
int ComposeBirdView(uint8_t* out, const BandFrames& frames, int width, int height) {
  return ComposeBirdView(kType, out, frames, width, height);
}

inline constexpr auto qmNv12toBirdViewOut240x270 = ComposeBirdView<0>;
inline constexpr auto qmNv12toBirdViewOut320x360 = ComposeBirdView<1>;
inline constexpr auto qmNv12toBirdViewOut280x315 = ComposeBirdView<2>;
inline constexpr auto qmNv12toBirdViewOut640x720 = ComposeBirdView<3>;
inline constexpr auto qmNv12toBirdViewOut320x360Bilinear = ComposeBirdView<4>;

}  // namespace qm::surround
