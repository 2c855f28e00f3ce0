// A floor with coloured rectangles on it, as a fisheye camera sees it.
#pragma once

#include <bitset>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/pool_frame.h"
#include "sim/surround/cameras.h"

namespace sim::surround {

struct Yuv {
  uint8_t y = 128, u = 128, v = 128;
};

inline constexpr Yuv kDark{20};
inline constexpr Yuv kLight{230};

struct Mark {
  cv::Rect2d area;  ///< on the ground, millimetres
  Yuv colour = kDark;
  std::bitset<4> seen_by = 0b1111;  ///< by `Side`; the body hides it from the others
  double turn_deg = 0;              ///< about `pivot`, anticlockwise seen from above
  cv::Point2d pivot = {0, 0};

  /// Whether the mark covers a ground point.
  [[nodiscard]] bool Covers(cv::Point2d ground) const;
  /// The upright rectangle that holds the whole mark.
  [[nodiscard]] cv::Rect2d Bounds() const;
};

struct Floor {
  Yuv background = kLight;  ///< also all that is not floor
  std::vector<Mark> marks;  ///< later ones lie on top
};

/// The NV12 frame of the camera on `side`: 1080 rows of 1280 bytes. Edges are supersampled 4 x 4.
[[nodiscard]] cv::Mat Render(const Floor& floor, const Cameras& cameras, Side side);

/// Adds uniform noise of up to `levels` either way to a frame's luma.
void AddNoise(cv::Mat& frame, int levels, uint64_t seed);

/// The four cameras' frames in the frame pool, as a host hands them to the library.
class HostFrames {
 public:
  HostFrames(const Floor& floor, const Cameras& cameras);
  /// Four frames of one colour each, indexed by `Side`.
  explicit HostFrames(const std::array<Yuv, 4>& colours);

  /// In `kHostOrder`.
  [[nodiscard]] _HD_VIDEO_FRAME* const* get() const { return host_order_.data(); }
  /// A view of that camera's pixels, which may be written.
  [[nodiscard]] cv::Mat image(Side side) const;

 private:
  HostFrames();

  std::array<zq::platform::PoolFrame, 4> frames_;
  std::array<_HD_VIDEO_FRAME*, 4> host_order_{};
};

}  // namespace sim::surround
