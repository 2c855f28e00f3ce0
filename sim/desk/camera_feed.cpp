#include "sim/desk/camera_feed.h"

#include "sim/scene/frames.h"

namespace sim {

CameraFeed::CameraFeed(const Scene& scene, Camera camera, int camera_id, WriteFrame write_frame,
                       int count_every)
    : scene_(scene),
      camera_(camera),
      camera_id_(camera_id),
      write_frame_(write_frame),
      count_every_(count_every < 1 ? 1 : count_every),
      thread_(&CameraFeed::Run, this) {
  while (busy_) std::this_thread::yield();
}

CameraFeed::~CameraFeed() {
  ending_ = true;
  exposed_.Post();
  thread_.join();
}

void CameraFeed::Expose(double scene_time_s) {
  if (busy_.exchange(true)) return;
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
