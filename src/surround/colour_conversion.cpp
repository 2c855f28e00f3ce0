// One pixel between YUV and BGR.

#include "adas/surround_brightness.h"
#include "platform/numeric_cast.h"

namespace {

// Both conversions write their results through this, so out-of-range sums are narrowed to a byte
// before they are widened to float.
float ToLevel(double value) { return qm::SaturateCast<uint8_t>(value); }

}  // namespace

void yuvToBgrGpu(float y, float u, float v, float* b, float* g, float* r) {
  if (b == nullptr || g == nullptr || r == nullptr) return;
  const double luma = qm::SaturateCast(y);
  // Chroma is stored around 128, so u = v = 128 leaves b, g and r equal to the luma.
  const double blue = qm::SaturateCast(u) - 128.0;
  const double red = qm::SaturateCast(v) - 128.0;
  *b = ToLevel(luma + 2.03 * blue);
  *g = ToLevel(luma - 0.39 * blue - 0.58 * red);
  *r = ToLevel(luma + 1.14 * red);
}

void bgrToYuvrGpu(float b, float g, float r, float* y, float* u, float* v) {
  if (y == nullptr || u == nullptr || v == nullptr) return;
  *y = ToLevel(0.299 * r + 0.587 * g + 0.114 * b);
  *u = ToLevel(0.436 * b - 0.147 * r - 0.289 * g + 128);
  *v = ToLevel(0.615 * r - 0.515 * g - 0.1 * b + 128);
}
