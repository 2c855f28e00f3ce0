/*
 * Fills an NV12 bird view from a prebuilt table in two passes over separate regions. RemapBand
 * draws what one camera sees alone, through stored fixed-point maps; BlendCorners then mixes two
 * cameras in each corner by reading blend records in sequence. The records carry no output
 * position, so the walk here must visit the pixels in exactly the order in which PackCorners
 * stored them.
 */
#include "src/surround/bilinear_composer.h"

#include "src/surround/nv12_remap.h"

namespace qm::surround::bilinear360 {
namespace {

using camera::kFrameHeight;
using camera::kFrameWidth;

void RemapBand(const _BirdPixelBaseYuvBin& table, Band band, const uint8_t* frame,
               const Nv12Planes& view) {
  const cv::Rect rect = SingleCameraRect(table.sizes, band);
  if (rect.empty()) return;
  const Nv12Planes source = WrapNv12(frame, kFrameWidth, kFrameHeight);
  const Nv12Planes out = view(rect);
  cv::Mat positions, fractions;
  // The matrices become headers over the table's own buffers, so they must only be read.
  loadBufferToMap(table, table.luma_maps[band], positions, fractions);
  RemapLuma(source.luma, positions, fractions, out.luma);
  loadBufferToMap(table, table.chroma_maps[band], positions, fractions);
  // Chroma is remapped from the whole positions alone; its fractions are loaded but not passed on.
  RemapChroma(source.chroma, positions, out.chroma);
}

/// Walks one camera's records.
struct RecordCursor {
  const BlendRecord* next;
  const uint8_t* frame;

  // The sample times its share.
  YuvSample Take() {
    // Nothing checks for the end of the list: the spans must take exactly as many records as were
    // packed.
    const BlendRecord& record = *next++;
    const YuvSample sample = qmYuvBilinearRemap_ucbufxfy_op_nv12_intUV(record, frame);
    return {sample.y * record.blend, sample.u * record.blend, sample.v * record.blend};
  }
};

// A block has the chroma of its last pixel, so only odd rows write any.
template <bool kWithChroma>
void BlendSpan(RecordCursor& end, RecordCursor& side, int first, int last, uint8_t* luma,
               uint8_t* chroma) {
  // Shares are out of 255 but the shift divides by 256, so equal samples can lose a level: 200
  // with shares 155 and 100 gives 51000 >> 8 = 199.
  const auto mix = [](int a, int b) { return static_cast<uint8_t>((a + b) >> 8); };
  for (int x = first; x < last; x += 2) {
    luma[x] = mix(end.Take().y, side.Take().y);
    const YuvSample a = end.Take(), b = side.Take();
    luma[x + 1] = mix(a.y, b.y);
    // Even rows skip the writes, yet have taken their records above, which keeps the cursors in
    // step.
    if constexpr (kWithChroma) {
      chroma[x] = mix(a.u, b.u);
      chroma[x + 1] = mix(a.v, b.v);
    }
  }
}

void BlendCorners(const _BirdPixelBaseYuvBin& table, Band band, const BandFrames& frames,
                  Nv12Planes& view) {
  const CornerRecords& records = table.corners[band];
  // One cursor serves both corners, so each row must blend its left span before its right one.
  RecordCursor end = {records.end.data(), frames[band]};
  RecordCursor left = {records.left.data(), frames[kLeftBand]};
  RecordCursor right = {records.right.data(), frames[kRightBand]};
  const _QM_RECT rect = table.sizes.BandRect(band);
  for (int row = rect.y; row < rect.y + rect.height; ++row) {
    const auto blend = row % 2 == 1 ? BlendSpan<true> : BlendSpan<false>;
    uint8_t* luma = view.luma.ptr(row);
    uint8_t* chroma = view.chroma.ptr(row / 2);
    blend(end, left, 0, table.sizes.car_logo_rect.x, luma, chroma);
    blend(end, right, table.sizes.car_right(), rect.width, luma, chroma);
  }
}

}  // namespace

YuvSample qmYuvBilinearRemap_ucbufxfy_op_nv12_intUV(const BlendRecord& at, const uint8_t* frame) {
  // Past the last row and column the weight is 0, and the byte read still belongs to the frame.
  const uint8_t* top = frame + at.y * kFrameWidth + at.x;
  const uint8_t* bottom = top + kFrameWidth;
  const uint8_t* pair = frame + (kFrameHeight + at.y / 2) * kFrameWidth + (at.x & ~1);
  const Weights& w = at.weights;
  // The weights add up to 65536, hence the shift by 16. They run down the left column first, then
  // down the right.
  return {(w[0] * top[0] + w[1] * bottom[0] + w[2] * top[1] + w[3] * bottom[1]) >> 16, pair[0],
          pair[1]};
}

void run_4_view_Lut_weight_simple(uint8_t* out, const _BirdPixelBaseYuvBin& table,
                                  const BandFrames& frames) {
  Nv12Planes view = WrapNv12(out, table.sizes.result_image_width, table.sizes.result_image_height);
  for (const Band band : kBands) RemapBand(table, band, frames[band], view);
  BlendCorners(table, kFrontBand, frames, view);
  BlendCorners(table, kRearBand, frames, view);
}

}  // namespace qm::surround::bilinear360
