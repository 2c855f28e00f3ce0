/*
 * Works out what a fisheye camera sees of a floor with rectangles on it, and puts the pictures
 * into pooled NV12 frames. For a pixel, `View` asks `GroundCaster` where the ray meets the ground,
 * then takes the colour of the topmost mark there, or else the background. `Render` does this once
 * per pixel and then more finely for the luma along edges. `HostFrames` owns the frames, which are
 * filled by side but handed out as pointers in host order.
 */
#include "sim/surround/floor.h"

#include <algorithm>
#include <cmath>
#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>

namespace sim::surround {
namespace {

constexpr int kSubsamples = 4;
constexpr int kNv12Rows = kFrameHeight * 3 / 2;

/// Follows pixels to the ground. The lens is symmetric, so OpenCV inverts it along one radius
/// only, which is many times faster than asking it for every sample.
class GroundCaster {
 public:
  // Tabulates `depth_` at equal steps of the distorted radius. With the default lens, 89 degrees
  // (1.553 rad) lands at radius 1.506, so the table ends about 452 pixels from the image centre at
  // a focal length of 300. The cap matters for a lens that stretches angles, whose radius would
  // otherwise pass 1.553.
  explicit GroundCaster(const Camera& camera) : camera_(camera), to_world_(camera.rotation.t()) {
    std::vector<cv::Point2d> distorted = {{std::tan(kWidestAngle), 0}}, undistorted;
    cv::fisheye::distortPoints(std::vector(distorted), distorted, cv::Matx33d::eye(), camera.k);
    step_ = std::min(distorted[0].x, kWidestAngle) / kSteps;

    distorted.clear();
    for (int i = 1; i <= kSteps; ++i) distorted.emplace_back(i * step_, 0);
    cv::fisheye::undistortPoints(distorted, undistorted, cv::Matx33d::eye(), camera.k);
    // On the axis the ratio below would be 0 / 0; its limit there is 1.
    depth_.push_back(1);
    for (int i = 0; i < kSteps; ++i) depth_.push_back(distorted[i].x / undistorted[i].x);
  }

  [[nodiscard]] std::optional<cv::Point2d> Cast(double u, double v) const {
    const double x = (u - camera_.matrix(0, 2)) / camera_.matrix(0, 0);
    const double y = (v - camera_.matrix(1, 2)) / camera_.matrix(1, 1);
    const double place = std::sqrt(x * x + y * y) / step_;
    // Past the table there is no ray, and `below + 1` must stay within its kSteps + 1 entries.
    if (place >= kSteps) return std::nullopt;
    const int below = static_cast<int>(place);
    const double z = depth_[below] + (place - below) * (depth_[below + 1] - depth_[below]);

    const double* r = to_world_.val;
    // How far the ray drops per unit of `reach`: from a height of 2000 mm, a fall of 0.5 gives a
    // reach of 4000. A level or rising ray does not meet the ground.
    const double fall = -(r[6] * x + r[7] * y + r[8] * z);
    if (fall <= 0) return std::nullopt;
    const double* position = camera_.position.val;
    const double reach = position[2] / fall;
    return cv::Point2d(position[0] + reach * (r[0] * x + r[1] * y + r[2] * z),
                       position[1] + reach * (r[3] * x + r[4] * y + r[5] * z));
  }

 private:
  static constexpr double kWidestAngle = 89 * CV_PI / 180;
  static constexpr int kSteps = 2048;

  Camera camera_;
  cv::Matx33d to_world_;
  double step_ = 0;
  std::vector<double> depth_;  // z of the ray whose x and y are the distorted point, by radius
};

/// The floor's colour at any position of one camera's image.
class View {
 public:
  View(const Floor& floor, const Camera& camera, Side side)
      : caster_(camera), background_(floor.background) {
    std::copy_if(floor.marks.rbegin(), floor.marks.rend(), std::back_inserter(marks_),
                 [side](const Mark& mark) { return mark.seen_by[side]; });
    for (const Mark& mark : marks_) marked_ |= mark.Bounds();
  }

  [[nodiscard]] Yuv At(double u, double v) const {
    const std::optional<cv::Point2d> ground = caster_.Cast(u, v);
    // One test against the union of the bounds saves the loop for rays that miss them, so `Bounds`
    // must not be smaller than what `Covers` accepts.
    if (!ground || !marked_.contains(*ground)) return background_;
    for (const Mark& mark : marks_) {
      if (mark.Covers(*ground)) return mark.colour;
    }
    return background_;
  }

  [[nodiscard]] uint8_t MeanLuma(int u, int v) const {
    const auto offset = [](int i) { return (i + 0.5) / kSubsamples - 0.5; };
    int sum = 0;
    for (int row = 0; row < kSubsamples; ++row) {
      for (int column = 0; column < kSubsamples; ++column) {
        sum += At(u + offset(column), v + offset(row)).y;
      }
    }
    // Ten samples of 20 and six of 230 make 1580 / 16 = 98.75, stored as 99; an integer division
    // would give 98.
    return cv::saturate_cast<uint8_t>(static_cast<double>(sum) / (kSubsamples * kSubsamples));
  }

 private:
  GroundCaster caster_;
  Yuv background_;
  std::vector<Mark> marks_;  // topmost first
  cv::Rect2d marked_;
};

zq::platform::PoolFrame CameraFrame() { return {kFrameWidth, kFrameHeight}; }

// A ground point turned about `pivot` by `deg`, anticlockwise seen from above.
cv::Point2d TurnedAbout(cv::Point2d point, cv::Point2d pivot, double deg) {
  const double turn = deg * CV_PI / 180;
  const cv::Point2d from = point - pivot;
  return pivot + cv::Point2d(from.x * std::cos(turn) - from.y * std::sin(turn),
                             from.x * std::sin(turn) + from.y * std::cos(turn));
}

}  // namespace

bool Mark::Covers(cv::Point2d ground) const {
  if (turn_deg == 0) return area.contains(ground);
  // Turned back by the mark's own turn, the point falls in the upright rectangle.
  return area.contains(TurnedAbout(ground, pivot, -turn_deg));
}

cv::Rect2d Mark::Bounds() const {
  if (turn_deg == 0) return area;
  double left = HUGE_VAL, right = -HUGE_VAL, bottom = HUGE_VAL, top = -HUGE_VAL;
  for (const cv::Point2d corner : {area.tl(), area.br(), cv::Point2d(area.x + area.width, area.y),
                                   cv::Point2d(area.x, area.y + area.height)}) {
    // An area at (100, 0) of 200 x 50, turned by 90 degrees about the origin, spans x from -50 to
    // 0 and y from 100 to 300.
    const cv::Point2d to = TurnedAbout(corner, pivot, turn_deg);
    left = std::min(left, to.x), right = std::max(right, to.x);
    bottom = std::min(bottom, to.y), top = std::max(top, to.y);
  }
  // Inclusive of its far edges, as the upright test of `Covers` is not.
  return {left, bottom, right - left + 1e-9, top - bottom + 1e-9};
}

cv::Mat Render(const Floor& floor, const Cameras& cameras, Side side) {
  const View view(floor, cameras[side], side);
  cv::Mat frame(kNv12Rows, kFrameWidth, CV_8UC1);
  for (int v = 0; v < kFrameHeight; ++v) {
    uint8_t* luma = frame.ptr(v);
    uint8_t* chroma = frame.ptr(kFrameHeight + v / 2);
    for (int u = 0; u < kFrameWidth; ++u) {
      const Yuv colour = view.At(u, v);
      luma[u] = colour.y;
      // Four pixels share a chroma pair, and the last one written, at odd u and v, decides it.
      // Pixel (7, 5) writes bytes 6 and 7 of row 722.
      chroma[u & ~1] = colour.u;
      chroma[u | 1] = colour.v;
    }
  }

  cv::Mat edges;
  // Without the clone, OpenCV would take the chroma rows below the range as neighbours of the last
  // luma row and find false edges there.
  cv::morphologyEx(frame.rowRange(0, kFrameHeight).clone(), edges, cv::MORPH_GRADIENT, cv::Mat());
  std::vector<cv::Point> edge_pixels;
  cv::findNonZero(edges, edge_pixels);
  for (const cv::Point& pixel : edge_pixels) {
    frame.at<uint8_t>(pixel) = view.MeanLuma(pixel.x, pixel.y);
  }
  return frame;
}

void AddNoise(cv::Mat& frame, int levels, uint64_t seed) {
  cv::Mat luma = frame.rowRange(0, kFrameHeight);
  cv::Mat noise(luma.size(), CV_16SC1);
  // The upper bound is exclusive, hence the + 1. The noise needs a signed type, and the sum
  // saturates to 0..255 in the frame's own pixels.
  cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, -levels, levels + 1);
  cv::add(luma, noise, luma, cv::noArray(), CV_8U);
}

HostFrames::HostFrames() : frames_{CameraFrame(), CameraFrame(), CameraFrame(), CameraFrame()} {
  for (size_t i = 0; i < kHostOrder.size(); ++i) host_order_[i] = frames_[kHostOrder[i]].get();
}

HostFrames::HostFrames(const Floor& floor, const Cameras& cameras) : HostFrames() {
  for (const Side side : kHostOrder) Render(floor, cameras, side).copyTo(image(side));
}

HostFrames::HostFrames(const std::array<Yuv, 4>& colours) : HostFrames() {
  for (const Side side : kHostOrder) {
    const Yuv colour = colours[side];
    image(side).rowRange(0, kFrameHeight) = colour.y;
    // As two channels, each element is one U, V pair.
    image(side).rowRange(kFrameHeight, kNv12Rows).reshape(2) = cv::Scalar(colour.u, colour.v);
  }
}

cv::Mat HostFrames::image(Side side) const {
  // The matrix borrows the pool's memory, so it must not outlive this object. Rows are taken to
  // lie 1280 bytes apart, with chroma right after luma.
  return {kNv12Rows, kFrameWidth, CV_8UC1, frames_[side].luma()};
}

}  // namespace sim::surround
