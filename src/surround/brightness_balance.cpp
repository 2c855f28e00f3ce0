// Finds the gains that make neighbouring surround cameras agree on the ground they share.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <opencv2/core.hpp>
#include <thread>

#include "adas/surround_brightness.h"
#include "platform/numeric_cast.h"
#include "src/camera/rig.h"
#include "src/common/no_throw.h"
#include "src/common/print.h"
#include "src/common/surround_defaults.h"

namespace qm::surround {
namespace {

using camera::kCameraCount;
using camera::kFrameHeight;
using camera::kFrameWidth;

constexpr int kSides = 2;
constexpr int kSlots = kCameraCount * kSides;  // slot = 2 x ring position + side
constexpr int kChannels = 3;
// Bounds the fixed tables of sample places. Locating and measuring both cut larger patches to this
// size.
constexpr int kMaxPatchSide = 100;

// Clockwise. Ring position p has corner p on its side 0 and the next corner on its side 1.
constexpr camera::CameraNumber kRing[] = {camera::kFront, camera::kRight, camera::kRear,
                                          camera::kLeft};
// Corner 1, front right, is side 1 of the front camera and side 0 of the right one. Slots 1 and 2
// therefore measure the same ground.
constexpr struct {
  bool right, front;
} kCorners[] = {{false, true}, {true, true}, {true, false}, {false, false}};

// The corrections are in the composer's order: front, rear, left, right.
constexpr int kRingOfCorrection[] = {0, 2, 3, 1};

// The vehicle is taken larger than it is, to keep its body and shadow out of the patches.
constexpr double kWidthAllowance = 1.15;
constexpr double kLengthAllowance = 1.2;

// A disagreement of 10 levels at a corner costs as much as a gain that is 0.1 off 1.
constexpr float kLevelVariance = 100;
// Both cost 1 in the sum that SolveGains minimises: 10 * 10 / 100 and 0.1 * 0.1 * 100.
constexpr float kGainStiffness = 100;

// The limits of the correction span exactly 100, so the step holds back only a correction that
// arrives outside them.
constexpr int64_t kMaxStep = 100;
// At 128 to a gain of 1, this keeps the gains between about 0.61 and 1.39.
constexpr int64_t kMaxCorrection = 50;

// Lengths on the ground, with the origin at the vehicle's centre, x to the right and y to the
// front. The car's sizes already include the allowances once SetGeometry has run.
struct Geometry {
  float g_ViewWidth = 2000;
  float g_CarWidth = kDefaultCarWidth;
  float g_CarHeight = 1400;
  float patch_side = kDefaultBrightPatchSide;

  // One scale serves both axes, so patches are square in pixels too.
  [[nodiscard]] float per_pixel() const { return g_ViewWidth / camera::kGridWidth; }
  [[nodiscard]] float front_edge() const { return camera::kGridHeight / 2.0f * per_pixel(); }
};

/// Where a patch pixel's samples lie in its frame. Both are 0 until it has been located.
struct SamplePlace {
  // A located chroma offset lies beyond the whole luma plane, so 0 can mark an entry that was not
  // located.
  int32_t luma, chroma;
};
using PatchPlaces = std::array<std::array<SamplePlace, kMaxPatchSide>, kMaxPatchSide>;

/// The two threads of a measurement write different slots, and only read all else.
struct Balance {
  bool located = false;
  camera::PerCamera<std::array<PatchPlaces, kSides>> places{};
  camera::PerCamera<const char*> g_CamData{};
  int g_sumYuv[kChannels][kSlots] = {};
  int g_countFusion[kSlots] = {};
};

Geometry g_geometry;
Balance g_balance;  // All zero, and so no weight in the library's file.

bool InRange(int index, int count) { return index >= 0 && index < count; }

bool AllFrames(const char* left, const char* rear, const char* right, const char* front) {
  return left != nullptr && rear != nullptr && right != nullptr && front != nullptr;
}

/// A pixel of the bird view counted from a patch's corner, which may lie anywhere.
int32_t Offset(int32_t first, int step) {
  // The sum is made in 64 bits and then clamped, because a 32-bit one could overflow for a start
  // near the limits.
  return static_cast<int32_t>(std::clamp<int64_t>(int64_t{first} + step, INT32_MIN, INT32_MAX));
}

// The patch side is `ratio` times the enlarged car width, not the measured one.
void SetGeometry(float view_width, float car_width, float car_length, float ratio) {
  const auto width = static_cast<float>(car_width * kWidthAllowance);
  g_geometry = {view_width, width, static_cast<float>(car_length * kLengthAllowance),
                width * ratio};
}

void SetFrames(const char* left, const char* rear, const char* right, const char* front) {
  // Ordered by camera number, unlike the parameters, because the measurement looks frames up by
  // camera.
  g_balance.g_CamData = {left, front, right, rear};
}

// In pixels of the bird view. It touches the vehicle's corner with its own.
_QM_RECT PatchRect(int ring, int side) {
  const Geometry& g = g_geometry;
  const auto corner = kCorners[(ring + side) % kCameraCount];
  // Picks the patch's top left on the ground. A right-hand patch starts at the vehicle's edge, a
  // left-hand one a patch side further out; a front patch starts a side ahead of the bumper, a
  // rear one at the rear edge.
  const _QM_FLOAT_POINT top_left =
      QmWorldToImg720_0({corner.right ? g.g_CarWidth / 2 : -g.g_CarWidth / 2 - g.patch_side,
                         corner.front ? g.g_CarHeight / 2 + g.patch_side : -g.g_CarHeight / 2});
  const int size = SaturateCast(g.patch_side / g.per_pixel());
  return {SaturateCast<int16_t>(top_left.x), SaturateCast<int16_t>(top_left.y), size, size};
}

// Minimises the squared disagreement at the four corners plus the gains' squared distance from 1.
cv::Vec4f SolveGains(const int sums[kSlots], const int counts[kSlots]) {
  // Divides by the count, so every slot must have samples; QmCalBirghtGpu_post checks that. The
  // modulo closes the ring: the slot after 7 is 0.
  const auto mean = [&](int slot) {
    slot %= kSlots;
    return std::trunc(static_cast<float>(sums[slot]) / static_cast<float>(counts[slot]));
  };
  // Each row sets the derivative for one gain to zero. If all means are 100, the diagonal is 20000
  // / 100 + 100 = 300 and the two neighbours are -100 each. Gains of 1 then give 300 - 200 = 100,
  // the right-hand side.
  cv::Matx44f normal;
  for (int ring = 0; ring < kCameraCount; ++ring) {
    const float first = mean(2 * ring), second = mean(2 * ring + 1);
    normal(ring, ring) = (first * first + second * second) / kLevelVariance + kGainStiffness;
    normal(ring, (ring + 1) % kCameraCount) = -second * mean(2 * ring + 2) / kLevelVariance;
    // Slot 2 * ring - 1, the previous camera's view of this camera's first corner. Adding kSlots
    // keeps the index from being negative at ring 0.
    normal(ring, (ring + 3) % kCameraCount) = -first * mean(2 * ring + kSlots - 1) / kLevelVariance;
  }
  return normal.solve(cv::Vec4f::all(kGainStiffness), cv::DECOMP_SVD);
}

// A gain of 1 means a correction of 0. From 0, a gain of 1.2 leads to 26, while 1.5 asks for 64
// and stops at 50.
int MoveTowards(int correction, float gain) {
  const int64_t wanted = SaturateCast((gain - 1) * 128 + 0.5);
  const int64_t step = std::clamp(wanted - correction, -kMaxStep, kMaxStep);
  return static_cast<int>(std::clamp(correction + step, -kMaxCorrection, kMaxCorrection));
}

// Without a thread to be had, the caller's does the work.
std::thread MeasureSideAside(int side) {
  try {
    return std::thread(QmCalYUVRealTimer_Thread, side);
  } catch (const std::exception&) {
    QmCalYUVRealTimer_Thread(side);
    // An empty thread is not joinable, which tells the caller that there is nothing to wait for.
    return {};
  }
}

}  // namespace
}  // namespace qm::surround

using namespace qm::surround;

double QmCalYUVInitrGpuInitTable(float view_width, float car_width, float car_length, float ratio) {
  SetGeometry(view_width, car_width, car_length, ratio);
  const Geometry& g = g_geometry;
  QM_PRINT(
      " 111 g_ViewWidth = %f,g_CarWidth = %f,g_CarHeight = %f,nBrightWidthWorld = "
      "%f,nBrightHeightWorld = %f\n",
      g.g_ViewWidth, g.g_CarWidth, g.g_CarHeight, g.patch_side, g.patch_side);
  // Sample places are located once for the process; later calls renew only the geometry.
  if (g_balance.located) return 0;
  for (int ring = 0; ring < kCameraCount; ++ring) {
    for (int side = 0; side < kSides; ++side) {
      const _QM_RECT patch = PatchRect(ring, side);
      QmCalYUVInitrGpu(patch.y, patch.x, patch.width, patch.height, kRing[ring], nullptr, nullptr,
                       ring, side);
    }
  }
  g_balance.located = true;
  return 0;
}

// Starts a measurement by clearing the totals. QmCalBirghtGpu only adds to them, so several sets
// of frames can be gathered before QmCalBirghtGpu_post. If any frame is null, the former totals
// and geometry stay.
int QmCalBirghtGpu_pre(float view_width, float car_width, float car_length, float ratio,
                       const char* left, const char* rear, const char* right, const char* front) {
  if (!AllFrames(left, rear, right, front)) return 0;
  SetGeometry(view_width, car_width, car_length, ratio);
  SetFrames(left, rear, right, front);
  for (auto& sums : g_balance.g_sumYuv) std::fill_n(sums, kSlots, 0);
  std::fill_n(g_balance.g_countFusion, kSlots, 0);
  return 0;
}

int QmCalBirghtGpu(int* /*unused*/, const char* left, const char* rear, const char* right,
                   const char* front) {
  if (!AllFrames(left, rear, right, front)) return 0;
  // Must precede the threads, which read the frame pointers without a lock.
  SetFrames(left, rear, right, front);
  QM_PRINT("11111111111111111111\n");
  // Each side has its own slots, 2 * ring + side, so the two threads add to the totals without
  // sharing an element.
  std::thread threads[kSides] = {MeasureSideAside(0), MeasureSideAside(1)};
  QM_PRINT("2222222222222222\n");
  for (std::thread& thread : threads) {
    // After this the totals are complete and no thread still reads the caller's frames.
    if (thread.joinable()) thread.join();
  }
  QM_PRINT("333333333333333\n");
  QM_PRINT("4444444444444444\n");
  return 0;
}

int QmCalBirghtGpu_post(int* corrections) {
  const int* counts = g_balance.g_countFusion;
  // One slot without samples leaves all corrections as they are, since its mean would divide by
  // zero.
  if (corrections == nullptr || std::count(counts, counts + kSlots, 0) != 0) return 0;
  return qm::NoThrow(__func__, [&] {
    // `corrections` holds twelve values, four for each channel in turn. They are both the starting
    // point and the result, so the caller keeps them between calls.
    for (const auto& sums : g_balance.g_sumYuv) {
      const cv::Vec4f gains = SolveGains(sums, counts);
      for (const int ring : kRingOfCorrection) {
        *corrections = MoveTowards(*corrections, gains[ring]);
        ++corrections;
      }
    }
    return 0;
  });
}

// Projects each patch pixel, taken as a ground point at height 0, into the camera and stores its
// byte offsets. Measuring then needs only lookups. The entries are filed by camera and side, not
// by ring position.
void QmCalYUVInitrGpu(int first_row, int first_column, int width, int height, int camera,
                      int (* /*unused_sums*/)[8], int* /*unused_counts*/, int /*unused_ring*/,
                      int side) {
  if (!InRange(camera, kCameraCount) || !InRange(side, kSides)) return;
  for (int row = 0; row < std::min(height, kMaxPatchSide); ++row) {
    for (int column = 0; column < std::min(width, kMaxPatchSide); ++column) {
      const _QM_FLOAT_POINT at =
          QmBigViewImgToWorld720_0({Offset(first_column, column), Offset(first_row, row)});
      const float ground[3] = {at.x, at.y, 0};
      double pixel[2];
      qm::camera::WordToImgAuto(ground, camera, pixel);  // Never outside the frame.
      const auto x = static_cast<int>(pixel[0]), y = static_cast<int>(pixel[1]);
      // The chroma plane follows the luma, with one row for two luma rows. Clearing the lowest bit
      // of x reaches the first byte of the pair.
      g_balance.places[camera][side][row][column] = {
          y * kFrameWidth + x, (kFrameHeight + y / 2) * kFrameWidth + (x & ~1)};
    }
  }
}

void QmCalYUVRealTimerGpu(int /*unused_row*/, int /*unused_column*/, int width, int height,
                          int camera, int** sums, int* counts, int ring, int side) {
  if (!InRange(camera, kCameraCount) || !InRange(ring, kCameraCount) || !InRange(side, kSides) ||
      sums == nullptr || std::count(sums, sums + kChannels, nullptr) != 0 || counts == nullptr ||
      g_balance.g_CamData[camera] == nullptr) {
    return;
  }
  // Plain char may be signed, which would turn a level of 200 into -56.
  const auto* frame = reinterpret_cast<const uint8_t*>(g_balance.g_CamData[camera]);
  // Gathered locally and added to the slot once at the end. Even 100 * 100 samples of 255 make
  // 2550000, which fits an int.
  cv::Vec3i total;
  int count = 0;
  for (int row = 0; row < std::min(height, kMaxPatchSide); ++row) {
    for (int column = 0; column < std::min(width, kMaxPatchSide); ++column) {
      const SamplePlace place = g_balance.places[camera][side][row][column];
      // Such entries would otherwise count as samples of the frame's first pixel.
      if (place.chroma == 0) continue;
      total += cv::Vec3i(frame[place.luma], frame[place.chroma], frame[place.chroma + 1]);
      ++count;
    }
  }
  const int slot = kSides * ring + side;
  for (int channel = 0; channel < kChannels; ++channel) sums[channel][slot] += total[channel];
  counts[slot] += count;
}

// The body of one measuring thread: one side of all four cameras. The patch is worked out anew
// from the geometry, which must not change while the thread runs.
void QmCalYUVRealTimer_Thread(int side) {
  if (!InRange(side, kSides)) return;
  int* sums[kChannels] = {g_balance.g_sumYuv[0], g_balance.g_sumYuv[1], g_balance.g_sumYuv[2]};
  for (int ring = 0; ring < kCameraCount; ++ring) {
    const _QM_RECT patch = PatchRect(ring, side);
    QmCalYUVRealTimerGpu(patch.y, patch.x, patch.width, patch.height, kRing[ring], sums,
                         g_balance.g_countFusion, ring, side);
  }
}

// Row 0 is the front edge and rows grow towards the rear, so y falls as the row rises.
// QmWorldToImg720_0 is the inverse.
_QM_FLOAT_POINT QmBigViewImgToWorld720_0(_QM_POINT pixel) {
  const Geometry& g = g_geometry;
  return {static_cast<float>(pixel.x) * g.per_pixel() - g.g_ViewWidth / 2,
          g.front_edge() - static_cast<float>(pixel.y) * g.per_pixel()};
}

_QM_FLOAT_POINT QmWorldToImg720_0(_QM_FLOAT_POINT ground) {
  const Geometry& g = g_geometry;
  return {(ground.x + g.g_ViewWidth / 2) / g.per_pixel(),
          (g.front_edge() - ground.y) / g.per_pixel()};
}

// Uses a fixed scale and ignores the geometry in force: pixel (0, 0) is (-1000, 1125), and row 60
// lies at y = 0.
_QM_FLOAT_POINT QmBigViewImgToWorld720_0rGpu(_QM_POINT pixel) {
  return {18.75f * static_cast<float>(pixel.x) - 1000, 1125 - 18.75f * static_cast<float>(pixel.y)};
}
