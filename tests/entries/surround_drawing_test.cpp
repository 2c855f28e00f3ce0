// What the drawing routines refuse: missing planes and records, sizes that a layout cannot have,
// and points, colours and counts outside what they draw. Planes are exactly as large as the header
// says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "adas/surround_drawing.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

constexpr uint8_t kUnwritten = 0x5a;
constexpr int kLayouts = 7;

/// Bytes of each plane of a `width` x `height` image, as the header gives them.
struct PlaneSizes {
  size_t plane0, plane1;
};

PlaneSizes SizesOf(enYuvType type, size_t width, size_t height) {
  const size_t area = width * height;
  switch (type) {
    case YUV_TYPE_UYVY:
    case YUV_TYPE_YUYV:
      return {2 * area, 0};
    case YUV_TYPE_PACKED_444:
      return {3 * area, 0};
    case YUV_TYPE_PLANAR_444:
      return {area, 2 * area};
    default:
      return {area, area / 2};
  }
}

bool UsesSecondPlane(enYuvType type) { return SizesOf(type, 2, 2).plane1 != 0; }
bool SharesChromaBetweenColumns(enYuvType type) { return type <= YUV_TYPE_PLANAR_420; }
bool SharesChromaBetweenRows(enYuvType type) {
  return type >= YUV_TYPE_NV12 && type <= YUV_TYPE_PLANAR_420;
}

/// An image whose planes hold exactly what the header asks for, or no second plane at all where
/// the layout has none.
struct Image {
  Image(enYuvType type, uint16_t width, uint16_t height)
      : type(type), width(width), height(height) {
    const PlaneSizes sizes = SizesOf(type, width, height);
    plane0.assign(sizes.plane0, kUnwritten);
    plane1.assign(std::max<size_t>(sizes.plane1, 1), kUnwritten);
  }

  [[nodiscard]] int64_t Written() const {
    const auto written = [](const std::vector<uint8_t>& plane) {
      return std::any_of(plane.begin(), plane.end(), [](uint8_t b) { return b != kUnwritten; });
    };
    return written(plane0) || written(plane1) ? 1 : 0;
  }

  stYuvBuffInfo Info() { return {type, plane0.data(), plane1.data(), width, height}; }

  enYuvType type;
  uint16_t width, height;
  std::vector<uint8_t> plane0, plane1;
};

/// A row that sets one pixel and expects nothing written, or with `drawn` something.
Refusal SetPixelRow(const std::string& what, enYuvType type, uint16_t width, uint16_t height,
                    stPoint point, enYuvColorIdx colour, int null_plane, bool drawn = false) {
  return {"yuv_setdata, layout " + std::to_string(type) + ", " + what,
          [=] {
            Image image(type, width, height);
            yuv_setdata(null_plane == 0 ? nullptr : image.plane0.data(),
                        null_plane == 1 ? nullptr : image.plane1.data(), type, width, height, point,
                        colour);
            return image.Written();
          },
          drawn ? 1 : 0};
}

TEST(SurroundDrawingEntries, SetPixelRefusesWhatItCannotDrawInto) {
  std::vector<Refusal> rows;
  for (int layout = 0; layout < kLayouts; ++layout) {
    const auto type = static_cast<enYuvType>(layout);
    // What each refusal below spoils: the last pixel of an image of even size is drawn.
    rows.push_back(
        SetPixelRow("point (3, 3) of 4 x 4", type, 4, 4, {3, 3}, YUV_COLOR_WHITE, -1, true));
    rows.push_back(SetPixelRow("first plane null", type, 4, 4, {1, 1}, YUV_COLOR_WHITE, 0));
    if (UsesSecondPlane(type)) {
      rows.push_back(SetPixelRow("second plane null", type, 4, 4, {1, 1}, YUV_COLOR_WHITE, 1));
    }
    // The last pixel of an image of odd size would take chroma beyond the planes.
    if (SharesChromaBetweenColumns(type)) {
      rows.push_back(SetPixelRow("odd width", type, 5, 4, {4, 3}, YUV_COLOR_WHITE, -1));
    }
    if (SharesChromaBetweenRows(type)) {
      rows.push_back(SetPixelRow("odd height", type, 4, 5, {3, 4}, YUV_COLOR_WHITE, -1));
    }
    for (const stPoint outside : {stPoint{-1, 0}, stPoint{0, -1}, stPoint{4, 0}, stPoint{0, 4},
                                  stPoint{INT16_MIN, INT16_MAX}}) {
      rows.push_back(SetPixelRow("point (" + std::to_string(outside.x) + ", " +
                                     std::to_string(outside.y) + ") outside 4 x 4",
                                 type, 4, 4, outside, YUV_COLOR_WHITE, -1));
    }
    rows.push_back(SetPixelRow("width 0", type, 0, 4, {0, 0}, YUV_COLOR_WHITE, -1));
    for (const enYuvColorIdx colour : {-1, YUV_COLOR_WHITE + 1, INT32_MIN}) {
      rows.push_back(
          SetPixelRow("colour " + std::to_string(colour), type, 4, 4, {1, 1}, colour, -1));
    }
  }
  for (const enYuvType type : {-1, kLayouts, INT32_MAX}) {
    rows.push_back(SetPixelRow("an unknown layout", type, 4, 4, {1, 1}, YUV_COLOR_WHITE, -1));
  }
  ExpectRefusals(rows);
}

TEST(SurroundDrawingEntries, DrawLineRefusesMissingRecordsAndPlanes) {
  struct Case {
    const char* what;
    enYuvType type;
    uint16_t width, height;
    int null;  // 1 the image, 2 the line, 3 the first plane, 4 the second
  };
  const Case cases[] = {
      {"a null image", YUV_TYPE_NV12, 8, 8, 1},     {"a null line", YUV_TYPE_NV12, 8, 8, 2},
      {"first plane null", YUV_TYPE_NV12, 8, 8, 3}, {"second plane null", YUV_TYPE_NV12, 8, 8, 4},
      {"an unknown layout", kLayouts, 8, 8, 0},     {"width 0", YUV_TYPE_NV12, 0, 8, 0},
      {"height 0", YUV_TYPE_NV12, 8, 0, 0},         {"odd width", YUV_TYPE_UYVY, 7, 8, 0},
      {"odd height", YUV_TYPE_PLANAR_420, 8, 7, 0},
  };
  std::vector<Refusal> rows;
  for (const Case& c : cases) {
    rows.push_back({std::string("yuv_drawline with ") + c.what,
                    [c] {
                      Image image(c.type, c.width, c.height);
                      stYuvBuffInfo info = image.Info();
                      if (c.null == 3) info.plane0 = nullptr;
                      if (c.null == 4) info.plane1 = nullptr;
                      stDrawLineInfo line = {{-5, -5}, {100, 100}, 3, 0, YUV_COLOR_WHITE};
                      yuv_drawline(c.null == 1 ? nullptr : &info, c.null == 2 ? nullptr : &line);
                      return image.Written();
                    },
                    0});
  }
  ExpectRefusals(rows);
}

// Pixels of a run that fall outside the image are clamped onto its edge, so a thickness beyond the
// image draws what the image's own size would. A line reaches at most 32,768 columns.
TEST(SurroundDrawingEntries, DrawLineTakesAnyThickness) {
  ExpectRefusals({{"yuv_drawline of thickness 65535 along a 32768 x 2 image",
                   [] {
                     Image image(YUV_TYPE_NV12, 32768, 2);
                     const stYuvBuffInfo info = image.Info();
                     stDrawLineInfo line = {{0, 0}, {INT16_MAX, 0}, UINT16_MAX, 0, YUV_COLOR_WHITE};
                     yuv_drawline(&info, &line);
                     return static_cast<int64_t>(
                         std::count(image.plane0.begin(), image.plane0.end(), uint8_t{255}));
                   },
                   32768 * 2}});  // all of the luma
}

TEST(SurroundDrawingEntries, GuideLinesRefuseWhatTheyCannotDraw) {
  const _Config_Param bus = {12000, 0, 6000, 0, 3000, 2500};
  struct Case {
    std::string what;
    int gear, camera, count;
    bool null_out;
  };
  const std::vector<Case> cases = {
      {"a null output", QM_GEAR_DRIVE, 1, 8, true},
      {"gear 3", 3, 1, 8, false},
      {"camera -1", QM_GEAR_DRIVE, -1, 8, false},
      {"camera 4", QM_GEAR_REVERSE, 4, 8, false},
      {"count 0", QM_GEAR_DRIVE, 1, 0, false},
      {"count -1", QM_GEAR_DRIVE, 1, -1, false},
      {"count INT32_MIN", QM_GEAR_DRIVE, 1, INT32_MIN, false},
  };
  std::vector<Refusal> rows;
  for (const Case& c : cases) {
    rows.push_back({"QmDrawCarLine with " + c.what,
                    [=] {
                      std::vector<float> out(16, kUnwritten);
                      QmDrawCarLine(bus, 10, c.gear, c.camera, {1250, -4000}, nullptr, c.count,
                                    c.null_out ? nullptr : out.data(), nullptr);
                      return std::count(out.begin(), out.end(), float{kUnwritten}) == 16 ? 0 : 1;
                    },
                    0});
  }
  // A long line fills exactly the pairs it was asked for.
  rows.push_back(
      {"QmDrawCarLine with count 2^20",
       [=] {
         std::vector<float> out(2 << 20, kUnwritten);
         QmDrawCarLine(bus, -20, QM_GEAR_REVERSE, 3, {0, 0}, nullptr, 1 << 20, out.data(), nullptr);
         return std::count(out.begin(), out.end(), float{kUnwritten});
       },
       0});
  rows.push_back({"QmGetTexPosFromDrawOneLineTrig with a null output",
                  [] {
                    QmGetTexPosFromDrawOneLineTrig({0, 0}, {1, 0}, 72, nullptr);
                    return 0;
                  },
                  0});
  ExpectRefusals(rows);
}

TEST(SurroundDrawingEntries, SaveRefusesMissingArgumentsAndUnwritableFiles) {
  const uint8_t bytes[4] = {1, 2, 3, 4};
  ExpectRefusals({
      {"SaveImageData1(NULL, data, 4)", [&] { return int64_t{SaveImageData1(nullptr, bytes, 4)}; },
       -1},
      {"SaveImageData1(path, NULL, 4)",
       [] { return int64_t{SaveImageData1("picture.yuv", nullptr, 4)}; }, -1},
      {"SaveImageData1 into a missing folder",
       [&] { return int64_t{SaveImageData1("no_such_folder/picture.yuv", bytes, 4)}; }, -1},
      {"SaveImageData1(\"\", data, 4)", [&] { return int64_t{SaveImageData1("", bytes, 4)}; }, -1},
  });
}

}  // namespace
}  // namespace entries
