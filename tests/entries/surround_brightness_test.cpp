// What the brightness balance refuses: missing frames, corrections and statistics, and cameras,
// sides and ring positions that do not exist. Frames are exactly one 1280 x 720 NV12 picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "adas/surround_brightness.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

constexpr size_t kFrameBytes = 1280 * 720 * 3 / 2;
constexpr int kUnwritten = -12345;

/// Four frames of one level each, in the entries' order; by default the front is twice as bright
/// as the others, so that a measurement moves the corrections.
struct Frames {
  explicit Frames(uint8_t front = 200) {
    for (auto& frame : bytes) frame.assign(kFrameBytes, 100);
    bytes[3].assign(kFrameBytes, front);
  }
  const char* at(int i) const { return reinterpret_cast<const char*>(bytes[i].data()); }
  std::array<const char*, 4> four() const { return {at(0), at(1), at(2), at(3)}; }
  std::array<std::vector<uint8_t>, 4> bytes;
};

/// The four frames in the entries' order, left, rear, right and front, with one null.
std::array<const char*, 4> WithNull(const Frames& frames, int null) {
  std::array<const char*, 4> four = frames.four();
  four[null] = nullptr;
  return four;
}

constexpr const char* kFrameNames[] = {"left", "rear", "right", "front"};

using Corrections = std::array<int, 12>;

// A view 2000 wide around a car of 390 x 1400, with patches 0.7 car widths on a side.
constexpr float kViewWidth = 2000, kCarWidth = 390, kCarLength = 1400, kPatchRatio = 0.7f;

/// Clears the statistics for a measurement of `four`.
int ClearStatistics(const std::array<const char*, 4>& four) {
  return QmCalBirghtGpu_pre(kViewWidth, kCarWidth, kCarLength, kPatchRatio, four[0], four[1],
                            four[2], four[3]);
}

/// Locates the patches and clears the statistics, as a host does before it measures `frames`.
void Prepare(const Frames& frames) {
  QmCalYUVInitrGpuInitTable(kViewWidth, kCarWidth, kCarLength, kPatchRatio);
  ClearStatistics(frames.four());
}

int Measure(const std::array<const char*, 4>& four) {
  return QmCalBirghtGpu(nullptr, four[0], four[1], four[2], four[3]);
}

/// The corrections, from 0, after measuring `frames` with `between` called just before the solve.
Corrections Balanced(const Frames& frames, const std::function<void()>& between) {
  Prepare(frames);
  Measure(frames.four());
  between();
  Corrections corrections{};
  QmCalBirghtGpu_post(corrections.data());
  return corrections;
}

// A refused call returns 0, as every call of the balance does, and does nothing: neither a
// refused start clears the statistics before the solve, nor does a refused measurement add any.
TEST(SurroundBrightnessEntries, RefuseMissingFramesAndCorrections) {
  std::vector<Refusal> rows;
  for (int null = 0; null < 4; ++null) {
    rows.push_back({std::string("QmCalBirghtGpu_pre with a null ") + kFrameNames[null] + " frame",
                    [null] {
                      const Frames frames;
                      const Corrections measured = Balanced(frames, [] {});
                      int answer = -7;
                      const Corrections refused = Balanced(
                          frames, [&] { answer = ClearStatistics(WithNull(frames, null)); });
                      const bool moved = measured != Corrections{};
                      return answer + (moved && refused == measured ? 0 : 2);
                    },
                    0});
    rows.push_back(
        {std::string("QmCalBirghtGpu with a null ") + kFrameNames[null] + " frame",
         [null] {
           const Frames frames;
           Prepare(frames);
           const int answer = Measure(WithNull(frames, null));
           // Without samples the solve leaves the corrections alone.
           Corrections corrections;
           corrections.fill(7);
           QmCalBirghtGpu_post(corrections.data());
           return answer + (corrections == Corrections{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7} ? 0 : 2);
         },
         0});
  }
  rows.push_back(
      {"QmCalBirghtGpu_post(NULL)", [] { return int64_t{QmCalBirghtGpu_post(nullptr)}; }, 0});
  // The statistics of a measured set of frames, then null corrections.
  rows.push_back({"QmCalBirghtGpu_post(NULL) after a measurement",
                  [] {
                    const Frames frames;
                    Prepare(frames);
                    Measure(frames.four());
                    return int64_t{QmCalBirghtGpu_post(nullptr)};
                  },
                  0});
  const struct {
    const char* name;
    void (*convert)(float, float, float, float*, float*, float*);
  } conversions[] = {{"yuvToBgrGpu", yuvToBgrGpu}, {"bgrToYuvrGpu", bgrToYuvrGpu}};
  for (const auto& conversion : conversions) {
    for (const int null : {0, 1, 2}) {
      rows.push_back(
          {std::string(conversion.name) + " with output " + std::to_string(null + 1) + " null",
           [convert = conversion.convert, null] {
             float out[3] = {kUnwritten, kUnwritten, kUnwritten};
             float* p[3] = {&out[0], &out[1], &out[2]};
             p[null] = nullptr;
             convert(100, 120, 140, p[0], p[1], p[2]);
             return int64_t{std::count(out, out + 3, float{kUnwritten}) == 3 ? 0 : 1};
           },
           0});
    }
  }
  ExpectRefusals(rows);
}

// The statistics of one patch go into the caller's three rows of eight sums and eight counts.
struct Statistics {
  Statistics() : y(8, kUnwritten), u(8, kUnwritten), v(8, kUnwritten), counts(8, kUnwritten) {}
  [[nodiscard]] int64_t Written() const {
    for (const auto* row : {&y, &u, &v, &counts}) {
      if (std::count(row->begin(), row->end(), kUnwritten) != 8) return 1;
    }
    return 0;
  }
  std::vector<int> y, u, v, counts;
};

TEST(SurroundBrightnessEntries, PatchStepsRefuseWhatTheyCannotReach) {
  struct Case {
    std::string what;
    int width, height, camera, ring, side;
    int null;  // 1 the sums, 2 one row of them, 3 the counts
    int64_t written = 0;
  };
  const std::vector<Case> cases = {
      // What is refused below, once it is all there, adds to the statistics.
      {"nothing missing", 50, 50, 1, 1, 1, 0, 1}, {"null sums", 50, 50, 1, 0, 0, 1},
      {"a null row of sums", 50, 50, 1, 0, 0, 2}, {"null counts", 50, 50, 1, 0, 0, 3},
      {"camera -1", 50, 50, -1, 0, 0, 0},         {"camera 4", 50, 50, 4, 0, 0, 0},
      {"ring position -1", 50, 50, 1, -1, 0, 0},  {"ring position 4", 50, 50, 1, 4, 0, 0},
      {"side -1", 50, 50, 1, 0, -1, 0},           {"side 2", 50, 50, 1, 0, 2, 0},
      {"side 2^30", 50, 50, 1, 0, 1 << 30, 0},
  };
  std::vector<Refusal> rows;
  for (const Case& c : cases) {
    rows.push_back({"QmCalYUVRealTimerGpu with " + c.what,
                    [c] {
                      const Frames frames;
                      Prepare(frames);
                      Statistics s;
                      int* sums[3] = {s.y.data(), c.null == 2 ? nullptr : s.u.data(), s.v.data()};
                      QmCalYUVRealTimerGpu(0, 0, c.width, c.height, c.camera,
                                           c.null == 1 ? nullptr : sums,
                                           c.null == 3 ? nullptr : s.counts.data(), c.ring, c.side);
                      return s.Written();
                    },
                    c.written});
  }
  // Locating a patch of a camera or side that does not exist, or of any size or place.
  struct Place {
    int first_row, first_column, width, height, camera, side;
  };
  const Place places[] = {{0, 0, 50, 50, -1, 0},
                          {0, 0, 50, 50, 4, 0},
                          {0, 0, 50, 50, 0, -1},
                          {0, 0, 50, 50, 0, 2},
                          {0, 0, -1, -1, 0, 0},
                          {0, 0, 1 << 30, 1 << 30, 0, 0},
                          {INT32_MAX, INT32_MAX, 100, 100, 0, 1},
                          {INT32_MIN, INT32_MIN, 100, 100, 0, 1}};
  for (const Place& p : places) {
    rows.push_back({"QmCalYUVInitrGpu(" + std::to_string(p.first_row) + ", " +
                        std::to_string(p.first_column) + ", " + std::to_string(p.width) + ", " +
                        std::to_string(p.height) + ", camera " + std::to_string(p.camera) +
                        ", side " + std::to_string(p.side) + ")",
                    [p] {
                      QmCalYUVInitrGpu(p.first_row, p.first_column, p.width, p.height, p.camera,
                                       nullptr, nullptr, 0, p.side);
                      return 0;
                    },
                    0});
  }
  for (const int side : {-1, 2, INT32_MIN}) {
    rows.push_back({"QmCalYUVRealTimer_Thread(" + std::to_string(side) + ")",
                    [side] {
                      const Frames frames;
                      ClearStatistics(frames.four());
                      QmCalYUVRealTimer_Thread(side);
                      return 0;
                    },
                    0});
  }
  ExpectRefusals(rows);
}

// Sizes of any value, also those that make no geometry, keep every patch inside the frames.
TEST(SurroundBrightnessEntries, AnyGeometryKeepsThePatchesInsideTheFrames) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const std::array<float, 4> geometries[] = {
      {0, 390, 1400, 0.7f},   {-2000, 390, 1400, 0.7f}, {kNan, kNan, kNan, kNan},
      {2000, kInf, -kInf, 1}, {2000, 390, 1400, 1e30f}, {1e-30f, 1e30f, 1e30f, -1e30f},
  };
  std::vector<Refusal> rows;
  for (const auto& g : geometries) {
    rows.push_back(
        {"a measurement with view " + std::to_string(g[0]) + ", car " + std::to_string(g[1]) +
             " x " + std::to_string(g[2]) + ", ratio " + std::to_string(g[3]),
         [g] {
           const Frames frames;
           int corrections[12] = {};
           QmCalYUVInitrGpuInitTable(g[0], g[1], g[2], g[3]);
           QmCalBirghtGpu_pre(g[0], g[1], g[2], g[3], frames.at(0), frames.at(1), frames.at(2),
                              frames.at(3));
           QmCalBirghtGpu(nullptr, frames.at(0), frames.at(1), frames.at(2), frames.at(3));
           QmCalBirghtGpu_post(corrections);
           static_cast<void>(QmBigViewImgToWorld720_0({INT32_MAX, INT32_MIN}));
           static_cast<void>(QmWorldToImg720_0({kInf, kNan}));
           return int64_t{
               std::all_of(corrections, corrections + 12, [](int c) { return c >= -50 && c <= 50; })
                   ? 0
                   : 1};
         },
         0});
  }
  ExpectRefusals(rows);
}

}  // namespace
}  // namespace entries
