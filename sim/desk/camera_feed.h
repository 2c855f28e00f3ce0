#pragma once

#include <atomic>
#include <chrono>
#include <thread>

#include "adas/service.h"
#include "platform/clock.h"
#include "platform/pool_frame.h"
#include "sim/scene/scene.h"

namespace sim {

/// One camera and the thread that hands its frames to the service, which may pace it.
class CameraFeed {
 public:
  using WriteFrame = decltype(&ASI_WriteImageFrame);

  /// `scene` must outlive the feed. The frames' count moves at every `count_every`-th frame.
  CameraFeed(const Scene& scene, Camera camera, int camera_id, WriteFrame write_frame,
             int count_every = 1);
  ~CameraFeed();

  /// The forward core counts 0.12 s per frame; the other cameras run at 25 frames a second.
  int period_ms() const { return camera_ == Camera::kForward ? 120 : 40; }

  /// Takes a frame and returns at once. Like a real camera, it drops the frame while the service
  /// still holds the last one.
  void Expose(double scene_time_s);

  /// True from `Expose` until the service has taken the frame.
  bool busy() const { return busy_; }

  /// In real time, when the last frame was handed to the service.
  std::chrono::steady_clock::time_point written_at() const { return written_at_; }

 private:
  void Run();

  const Scene& scene_;
  const Camera camera_;
  const int camera_id_;
  const WriteFrame write_frame_;
  const int count_every_;
  int exposures_ = 0;
  zq::platform::PoolFrame frame_{kFrameWidth, kFrameHeight};
  double scene_time_s_ = 0;
  std::atomic<std::chrono::steady_clock::time_point> written_at_{};
  std::atomic<bool> busy_{true};  // until its thread has started
  std::atomic<bool> ending_{false};
  zq::osal::zq_semaphore exposed_;
  std::thread thread_;
};

}  // namespace sim
