#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "adas/service.h"
#include "platform/clock.h"
#include "platform/pool_frame.h"
#include "sim/scene/scene.h"

namespace sim {

/// One camera and the thread that hands its frames to the service, which may pace it. Used from
/// the host's thread, apart from that camera thread of its own.
class CameraFeed {
 public:
  using WriteFrame = decltype(&ASI_WriteImageFrame);

  /// `scene` must outlive the feed. The frames' count moves at every `count_every`-th frame.
  CameraFeed(const Scene& scene, Camera camera, int camera_id, WriteFrame write_frame,
             int count_every = 1);
  ~CameraFeed();

  Camera camera() const { return camera_; }

  /// Whether a frame is due at `scene_ms`, scene time in milliseconds; if so, the next one is set a
  /// period later. Frames fall on whole periods of scene time, the first at or after the first
  /// call, and again so once scene time has gone back.
  bool IsDue(int64_t scene_ms);

  /// From now on, one frame every 1/`frames_per_second` s, counted from the last frame. A rate
  /// below 1 changes nothing.
  void FollowRate(int frames_per_second);

  /// Takes a frame and returns at once. Like a real camera, it drops the frame while the service
  /// still holds the last one.
  void Expose(double scene_time_s);

  /// The frames taken so far, dropped ones not counted.
  uint64_t frames_taken() const { return frames_taken_; }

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
  // The forward core counts 0.12 s per frame; the other cameras run at 25 frames a second until
  // the service asks for another rate. Milliseconds of scene time.
  double period_ms_;
  std::optional<double> next_ms_;
  int64_t last_ms_ = 0;
  uint64_t frames_taken_ = 0;
  double scene_time_s_ = 0;
  std::atomic<std::chrono::steady_clock::time_point> written_at_{};
  std::atomic<bool> busy_{true};  // until its thread has started
  std::atomic<bool> ending_{false};
  zq::osal::zq_semaphore exposed_;
  std::thread thread_;
};

}  // namespace sim
