// The packed lookup table: for each pixel of each band, where the band's camera sees it and with
// what weight. The bands follow each other in the order of `Band`, each row after row, so a corner
// pixel has two entries. An entry is two words:
//
//   word 0   bits 21-31 column, 10-20 row, 2-9 weight (255 is all), 0-1 a code for the band
//   word 1   bits 24-31 and 16-23 the fractions of column and row (255 is one), 15 a flag
#pragma once

#include <cstddef>
#include <cstdint>

#include "src/surround/view_grid.h"

namespace qm::surround {

inline constexpr size_t kWordsPerEntry = 2;

/// Word 0 of an entry.
struct PackedSample {
  uint32_t word;

  [[nodiscard]] uint32_t column() const { return word >> 21; }
  [[nodiscard]] uint32_t row() const { return word >> 10 & 0x7FF; }
  [[nodiscard]] int weight() const { return static_cast<int>(word >> 2 & 0xFF); }
};

/// The entries before a band's first.
[[nodiscard]] size_t FirstEntry(const Result_Size_Param_Struct& grid, Band band);
[[nodiscard]] size_t EntryCount(const Result_Size_Param_Struct& grid);

/// Writes the entry whose word 0 is `lut[index]` and returns `index`. `pt` is (column, row); a
/// coordinate that its field cannot hold becomes 2047, which lies outside every frame.
size_t zip_data(size_t index, const float pt[2], float weight, uint32_t* lut, uint32_t code,
                uint32_t flag);

/// Fills the table with the rig's selected lenses. Only the width and height of `sizes` count: the
/// table is that of `CentreCar` with `CarWidth::kMadeEven`, in which the vehicle must fit.
void generate_4_view_lut(uint32_t* lut, const Result_Size_Param_Struct& sizes,
                         const ViewConfig& config,
                         const camera::PerCamera<camera::Camera_Model_Ext_Struct>& poses);

/// The same from the camera text file's homographies, whose ground has its first axis down the
/// grid and its second to the right. The table is that of `CarWidth::kAsMeasured`.
void generate_4_view_lut_morwent(uint32_t* lut, const Result_Size_Param_Struct& sizes,
                                 const ViewConfig& config);

}  // namespace qm::surround
