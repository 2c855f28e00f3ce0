#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

#include "adas/layer.h"
#include "platform/pool_frame.h"
#include "sim/scene/scene.h"

/// What one callback was given.
struct Delivered {
  int channel;
  double t_s;
  _ObjectTrackEventResult result;
};

/// Fails the test for each float of the record that is not a finite number.
void ExpectFinite(const _ObjectTrackEventResult& result, double t_s);

/// Drives the layer through its exported entries with the frames of a scene, and records what the
/// callbacks get. Whatever runs is stopped at the end.
class LayerRig : public testing::Test {
 public:
  /// The stamp of a frame at `t_s` from a sound host clock, in microseconds.
  static uint64_t SceneStampUs(double t_s);

 protected:
  static constexpr double kFrameS = 0.04;

  LayerRig();
  ~LayerRig() override;

  static constexpr int Flag(int channel) { return 1 << channel; }

  /// Plays `scene_`, starts the channels, registers all callbacks and, as the service does, pushes
  /// the warning parameters. Returns the start's result.
  int Start(int flags);
  /// Every channel in ascending order, then the layer.
  static void StopAll();

  /// Offers the scene's frame at `t_s`, without waiting. A camera is drawn once; after that only
  /// the scripted networks see the scene move. The frame is stamped by `stamp_` when it is set.
  int Offer(int channel, double t_s);
  /// Offers the frame just offered once more, with the same count and stamp, as a host that hands
  /// a camera frame over twice; the speed is the one reported at `t_s`. Without waiting.
  int OfferAgain(int channel, double t_s);
  /// The same, with another count, as a host that counts its hand-overs rather than its captures.
  int OfferAgain(int channel, double t_s, uint64_t count);
  /// Waits until every worker has dealt with its frames.
  static void Settle();
  /// Offers the frames from `from_s` up to but without `until_s`, waiting for each.
  void Play(int channel, double from_s, double until_s, double step_s = kFrameS);

  /// When the event was first delivered.
  [[nodiscard]] std::optional<double> FirstTime(uint32_t event) const;
  /// All events delivered so far.
  [[nodiscard]] uint32_t Events() const;
  [[nodiscard]] const _ObjectTrackEventResult& Last() const { return delivered_.back().result; }

  sim::Scene scene_;
  _ObjectEventDetectConfig config_;
  zq::platform::PoolFrame frame_{sim::kFrameWidth, sim::kFrameHeight};

  // Read these only while the workers are settled.
  std::vector<Delivered> delivered_;
  std::optional<_DARW_POINT_INFO> lanes_;
  std::optional<_FACE_FEATURE_INFO> face_;
  std::function<void()> in_callback_;  ///< Runs on the worker, before the result is recorded.
  /// Gives the stamp of the frame at a scene time. While it is set, `Delivered::t_s` is the scene
  /// time at which the frame was offered.
  std::function<uint64_t(double t_s)> stamp_;

  /// Gives the count of the frame at a scene time, in place of one more than the last.
  std::function<uint64_t(double t_s)> count_;

  /// The scene time at which the frame was offered, by its count's low 32 bits.
  [[nodiscard]] std::optional<double> OfferedAt(uint32_t frame_id);
  /// What the host reports as its speed at `t_s`, in place of the scene's own.
  std::function<float(double t_s)> reported_speed_kmh_;
  /// Offers the frames as the service does, with a speed that it has already judged.
  bool speed_judged_ = false;

 private:
  static int OnResult(int channel, _ObjectTrackEventResult* result, void* rig);
  [[nodiscard]] _CarInfoInput CarAt(double t_s) const;
  int Hand(int channel, double t_s);

  std::mutex mutex_;
  std::optional<sim::Camera> drawn_;
  std::map<uint32_t, double> offered_at_;  // Guarded by `mutex_`.
};
