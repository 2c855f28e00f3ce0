// Pixels and lines in YUV images of seven layouts.

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "adas/surround_drawing.h"
#include "platform/files.h"
#include "src/common/no_throw.h"

namespace {

struct Colour {
  uint8_t y, u, v;
};

constexpr Colour kColours[] = {{0, 0, 0},     {0, 0, 255},     {0, 255, 0},    {0, 255, 255},
                               {255, 0, 0},   {255, 0, 255},   {255, 255, 0},  {255, 255, 255},
                               {0, 128, 128}, {128, 128, 128}, {255, 128, 128}};

/// Where a pixel's samples lie. In the packed 4:2:2 layouts it takes both lumas of its pair.
struct Samples {
  uint8_t *y, *second_y, *u, *v;
};

bool IsKnown(enYuvType type) { return type >= YUV_TYPE_UYVY && type <= YUV_TYPE_PLANAR_444; }

bool UsesSecondPlane(enYuvType type) {
  return type != YUV_TYPE_UYVY && type != YUV_TYPE_YUYV && type != YUV_TYPE_PACKED_444;
}

// Chroma shared between two columns, or two rows, makes an odd size reach past the planes.
bool SharesChromaBetweenColumns(enYuvType type) { return type <= YUV_TYPE_PLANAR_420; }
bool SharesChromaBetweenRows(enYuvType type) {
  return type >= YUV_TYPE_NV12 && type <= YUV_TYPE_PLANAR_420;
}

/// Whether the planes can hold the image that the description gives.
bool IsDrawable(const stYuvBuffInfo& image) {
  return IsKnown(image.type) && image.plane0 != nullptr &&
         (image.plane1 != nullptr || !UsesSecondPlane(image.type)) && image.width > 0 &&
         image.height > 0 && (image.width % 2 == 0 || !SharesChromaBetweenColumns(image.type)) &&
         (image.height % 2 == 0 || !SharesChromaBetweenRows(image.type));
}

Samples Locate(const stYuvBuffInfo& image, size_t x, size_t y) {
  const size_t width = image.width;
  const size_t area = width * image.height;
  const size_t pixel = y * width + x;
  uint8_t* luma = image.plane0 + pixel;
  switch (image.type) {
    case YUV_TYPE_UYVY:
    case YUV_TYPE_YUYV: {
      uint8_t* pair = image.plane0 + 2 * width * y + 4 * (x / 2);
      if (image.type == YUV_TYPE_UYVY) return {pair + 1, pair + 3, pair, pair + 2};
      return {pair, pair + 2, pair + 1, pair + 3};
    }
    case YUV_TYPE_NV12:
    case YUV_TYPE_NV21: {
      uint8_t* pair = image.plane1 + y / 2 * width + 2 * (x / 2);
      if (image.type == YUV_TYPE_NV12) return {luma, luma, pair, pair + 1};
      return {luma, luma, pair + 1, pair};
    }
    case YUV_TYPE_PLANAR_420: {
      uint8_t* u = image.plane1 + y / 2 * (width / 2) + x / 2;
      return {luma, luma, u, u + area / 4};
    }
    case YUV_TYPE_PACKED_444: {
      uint8_t* triple = image.plane0 + 3 * pixel;
      return {triple, triple, triple + 1, triple + 2};
    }
    default:
      return {luma, luma, image.plane1 + pixel, image.plane1 + pixel + area};
  }
}

/// `image` must be drawable.
void SetPixel(const stYuvBuffInfo& image, int x, int y, enYuvColorIdx index) {
  if (static_cast<size_t>(index) >= std::size(kColours)) return;
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
  const Samples samples = Locate(image, x, y);
  *samples.y = *samples.second_y = kColours[index].y;
  *samples.u = kColours[index].u;
  *samples.v = kColours[index].v;
}

/// A line's extent along one axis of the image.
struct Span {
  Span(int start, int end, int size)
      : from(std::clamp(start, 0, size - 1)), to(std::clamp(end, 0, size - 1)) {}

  [[nodiscard]] int length() const { return std::abs(to - from); }
  [[nodiscard]] int step() const { return to < from ? -1 : 1; }

  int from, to;
};

// Bresenham's walk along the longer axis, with a run of `thickness` pixels across it at each step.
// Pixels of a run beyond the image would be clamped onto its edge, which the run covers anyway, so
// only its part inside the image, `across_size` wide, is drawn.
template <typename Plot>
void Walk(Span along, Span across, int thickness, int across_size, Plot plot) {
  int middle = across.from;
  int error = along.length() / 2;
  for (int i = 0; i <= along.length(); ++i) {
    const int first = std::max(middle - thickness / 2, 0);
    const int last = std::min(middle - thickness / 2 + thickness - 1, across_size - 1);
    for (int k = first; k <= last; ++k) plot(along.from + i * along.step(), k);
    error -= across.length();
    if (error < 0) {
      middle += across.step();
      error += along.length();
    }
  }
}

}  // namespace

void yuv_setdata(uint8_t* plane0, uint8_t* plane1, enYuvType type, uint16_t width, uint16_t height,
                 stPoint point, enYuvColorIdx color) {
  const stYuvBuffInfo image = {type, plane0, plane1, width, height};
  if (IsDrawable(image)) SetPixel(image, point.x, point.y, color);
}

void yuv_drawline(const stYuvBuffInfo* image, stDrawLineInfo* line) {
  if (image == nullptr || line == nullptr || image->plane1 == nullptr || !IsDrawable(*image)) {
    return;
  }
  if (line->thickness == 0) line->thickness = 1;
  const Span columns(line->start.x, line->end.x, image->width);
  const Span rows(line->start.y, line->end.y, image->height);
  if (columns.length() >= rows.length()) {
    Walk(columns, rows, line->thickness, image->height,
         [&](int x, int y) { SetPixel(*image, x, y, line->color); });
  } else {
    Walk(rows, columns, line->thickness, image->width,
         [&](int y, int x) { SetPixel(*image, x, y, line->color); });
  }
}

int SaveImageData1(const char* path, const uint8_t* data, int length) {
  if (path == nullptr || data == nullptr || length < 0) return -1;
  return qm::NoThrow(__func__, [&] {
    return zq::platform::ReplaceFile(path, data, static_cast<size_t>(length)) ? 0 : -1;
  });
}
