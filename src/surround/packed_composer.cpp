#include "src/surround/packed_composer.h"

#include <algorithm>
#include <cstring>

#include "src/surround/packed_table.h"

namespace qm::surround {
namespace {

constexpr int kBlackLuma = 16;
constexpr size_t kEntryBytes = kWordsPerEntry * sizeof(uint32_t);

/// One grid row of one band, and the frame that it samples.
struct Source {
  const uint8_t* entries;
  int first_column;
  const uint8_t* luma;
  const uint8_t* chroma;
  int y_bias, u_bias, v_bias;  // make a sample signed around black or grey

  [[nodiscard]] PackedSample At(int column) const {
    PackedSample sample;
    std::memcpy(&sample, entries + (column - first_column) * kEntryBytes, sizeof sample);
    return sample;
  }
};

/// One row of the output. Only odd rows have chroma to write.
struct OutputRow {
  uint8_t* luma;
  uint8_t* chroma;
};

class Composer {
 public:
  explicit Composer(const PackedComposition& job)
      : job_(job),
        width_(job.scale.ToOutput(job.grid.result_image_width)),
        height_(job.scale.ToOutput(job.grid.result_image_height)) {
    for (int x = 0; x < width_; ++x) grid_column_[x] = job.scale.ToGrid(x);
  }

  void Run(uint8_t* out) const {
    uint8_t* chroma = out + width_ * height_;
    for (int y = job_.first_row; y < height_; y += job_.row_step) {
      ComposeRow(job_.scale.ToGrid(y),
                 {out + y * width_, y % 2 == 1 ? chroma + y / 2 * width_ : nullptr});
    }
  }

 private:
  // A row is three spans: left of the vehicle, as wide as the vehicle, and right of it.
  void ComposeRow(int row, OutputRow out) const {
    const Result_Size_Param_Struct& grid = job_.grid;
    // A scaled view paints the vehicle one grid row and column larger.
    const int margin = job_.scale.output < job_.scale.grid ? 1 : 0;
    const bool crosses_car = row >= grid.car_logo_rect.y && row < grid.car_bottom() + margin;
    const int left_end = FirstOutputColumn(grid.car_logo_rect.x);
    const int right_begin = FirstOutputColumn(grid.car_right() + (crosses_car ? margin : 0));
    const Source left = SourceOf(kLeftBand, row);
    const Source right = SourceOf(kRightBand, row);

    if (row < grid.car_logo_rect.y || row >= grid.car_bottom()) {
      const Source end = SourceOf(row < grid.car_logo_rect.y ? kFrontBand : kRearBand, row);
      Blend(out, 0, left_end, end, left);
      Blend(out, left_end, right_begin, end);
      Blend(out, right_begin, width_, end, right);
    } else {
      Blend(out, 0, left_end, left);
      Blend(out, right_begin, width_, right);
    }
    if (crosses_car) PaintGrey(out, left_end, right_begin);
  }

  // Everything that the loops read is a copy: a byte store could alias anything behind a pointer,
  // and would have it reloaded for each pixel.
  template <typename... Sources>
  void Blend(OutputRow out, int begin, int end, const Sources... sources) const {
    const auto stride = static_cast<uint32_t>(job_.frame_width);
    const auto rows = static_cast<uint32_t>(job_.frame_height);
    const auto add_luma = [=](const Source& source, int column, int& sum) {
      const PackedSample at = source.At(column);
      if (at.column() >= stride || at.row() >= rows) return false;
      sum += at.weight() * (source.luma[at.row() * stride + at.column()] + source.y_bias);
      return true;
    };
    const auto add_chroma = [=](const Source& source, int column, int& u, int& v) {
      const PackedSample at = source.At(column);
      if (at.column() >= stride || at.row() >= rows) return false;
      const uint8_t* pair = source.chroma + at.row() / 2 * stride + (at.column() & ~1u);
      u += at.weight() * (pair[0] + source.u_bias);
      v += at.weight() * (pair[1] + source.v_bias);
      return true;
    };

    for (int x = begin; x < end; ++x) {
      int sum = 0;
      const bool seen = (add_luma(sources, grid_column_[x], sum) && ...);
      out.luma[x] = seen ? static_cast<uint8_t>((sum >> 8) + kBlackLuma) : kGrey;
    }
    if (out.chroma == nullptr) return;
    for (int x = begin | 1; x < end; x += 2) {
      int u = 0, v = 0;
      const bool seen = (add_chroma(sources, grid_column_[x], u, v) && ...);
      out.chroma[x - 1] = seen ? static_cast<uint8_t>((u >> 8) + kGrey) : kGrey;
      out.chroma[x] = seen ? static_cast<uint8_t>((v >> 8) + kGrey) : kGrey;
    }
  }

  static void PaintGrey(OutputRow out, int begin, int end) {
    std::fill(out.luma + begin, out.luma + end, kGrey);
    if (out.chroma != nullptr) std::fill(out.chroma + (begin & ~1), out.chroma + (end & ~1), kGrey);
  }

  [[nodiscard]] int FirstOutputColumn(int grid_column) const {
    return static_cast<int>(std::lower_bound(grid_column_, grid_column_ + width_, grid_column) -
                            grid_column_);
  }

  [[nodiscard]] Source SourceOf(Band band, int row) const {
    const _QM_RECT rect = job_.grid.BandRect(band);
    const size_t entry = FirstEntry(job_.grid, band) + (row - rect.y) * rect.width;
    const uint8_t* frame = job_.frames[band];
    return {job_.table + entry * kEntryBytes,
            rect.x,
            frame,
            frame + job_.frame_width * job_.frame_height,
            job_.offsets[band] - kBlackLuma,
            job_.offsets[4 + band] - kGrey,
            job_.offsets[8 + band] - kGrey};
  }

  const PackedComposition& job_;
  int width_, height_;
  int grid_column_[camera::kGridWidth];  // by output column
};

int ComposeHalfSizeRows(int start, int row_step, uint8_t* out, const uint8_t* data,
                        const BandFrames& frames, int width, int height,
                        const SampleOffsets& offsets = {}) {
  camera::t_bv_init_params block;
  std::memcpy(&block, data, sizeof block);
  if (start < 0 || !camera::HasUsableGeometry(block)) return -1;
  const Result_Size_Param_Struct grid =
      CentreCar(block.grid_width, block.grid_height, ConfigOf(block), CarWidth::kMadeEven);
  Compose({data + sizeof block, grid, {1, 2}, frames, width, height, offsets, start / 2, row_step},
          out);
  return 0;
}

}  // namespace

void Compose(const PackedComposition& job, uint8_t* out) { Composer(job).Run(out); }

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
