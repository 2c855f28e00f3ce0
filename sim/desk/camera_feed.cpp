#include "sim/desk/camera_feed.h"

#include <algorithm>
#include <cmath>

#include "sim/scene/frames.h"

namespace sim {

CameraFeed::CameraFeed(const Scene& scene, Camera camera, int camera_id, WriteFrame write_frame,
                       int count_every)
    : scene_(scene),
      camera_(camera),
      camera_id_(camera_id),
      write_frame_(write_frame),
      count_every_(count_every < 1 ? 1 : count_every),
      period_ms_(camera == Camera::kForward ? 120 : 40),
      thread_(&CameraFeed::Run, this) {
  while (busy_) std::this_thread::yield();
}

CameraFeed::~CameraFeed() {
  ending_ = true;
  exposed_.Post();
  thread_.join();
}

bool CameraFeed::IsDue(int64_t scene_ms) {
  // Frame times are fractions of a millisecond apart from whole ones, the host's steps whole ones.
  constexpr double kSlackMs = 1e-6;
  const auto ms = static_cast<double>(scene_ms);
  if (!next_ms_ || scene_ms < last_ms_)
    next_ms_ = std::ceil(ms / period_ms_ - kSlackMs) * period_ms_;
  if (ms + kSlackMs < *next_ms_) return false;
  last_ms_ = scene_ms;
  // A frame late by a whole period or more is not followed by a burst of the missed ones.
  next_ms_ = std::max(*next_ms_ + period_ms_, ms + kSlackMs);
  return true;
}

void CameraFeed::FollowRate(int frames_per_second) {
  if (frames_per_second < 1) return;
  period_ms_ = 1000.0 / frames_per_second;
  if (next_ms_) next_ms_ = static_cast<double>(last_ms_) + period_ms_;
}

void CameraFeed::Expose(double scene_time_s) {
  if (busy_.exchange(true)) return;
  ++frames_taken_;
  scene_time_s_ = scene_time_s;
  if (exposures_++ % count_every_ == 0) ++frame_->count;
  frame_->timestamp = zq::osal::get_tick_us64();
  exposed_.Post();
}

void CameraFeed::Run() {
  for (;;) {
    busy_ = false;
    exposed_.Wait();
    if (ending_) return;
    DrawFrame(scene_, camera_, scene_time_s_, *frame_.get());
    written_at_ = std::chrono::steady_clock::now();
    write_frame_(0, camera_id_, frame_.get(), frame_.size());
  }
}

}  // namespace sim
