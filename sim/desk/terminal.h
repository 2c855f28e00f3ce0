#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "sim/desk/camera_feed.h"
#include "sim/desk/event.h"
#include "sim/desk/service_library.h"
#include "sim/desk/terminal_setup.h"
#include "sim/host_channel/host_channel.h"

namespace sim {

/// What a terminal's main application would be, driving through a scene. One per process, on a
/// device that ADAS_ROOT names, and used from one thread.
///
/// It holds the platform's clock and moves it in steps, each only once the library has done
/// everything that the last one set off. So the outcome does not depend on the machine's speed.
class Terminal {
 public:
  static constexpr int kStepMs = 20;

  /// Lays the device out and loads the library.
  Terminal(TerminalSetup setup, Scene scene);
  /// Lets the clock run again, so that the library can stop.
  ~Terminal();

  /// Starts the service and takes it through to where frames are routed, with the vehicle up to
  /// the scene's first speed. Scene time starts here. Throws when the service does not come up.
  void Boot(Bytes eeprom = HostChannel::BlankEeprom());

  /// Moves the clock one step on. Throws when the threads do not settle (`SetSettlePatience`).
  void Step();
  void RunUntil(double t_s);

  /// Takes the scene back to its time 0 and forgets the events. The service and its clock go on.
  void Rewind();

  /// Sends a common-API request and steps until it is answered. Throws when it never is.
  Message Common(uint32_t common_id, const Bytes& payload = {});

  /// Makes a call that waits for the library's threads, stepping meanwhile.
  void WhileStepping(const std::function<void()>& call);

  /// Ends the algorithms, as a host does before it powers down.
  void Shutdown();

  /// From now on each step also waits until every thread of the process has been seen asleep for
  /// a moment. A frame's result travels through threads that the platform does not see wake (the
  /// service's executors and this host's reader), so only then does every result come in the step
  /// of its frame, whatever the machine's load; the steps take some 3 times as long.
  void AwaitEveryResult() { await_every_result_ = true; }

  /// How long, in real time, a step waits for the threads of the process to settle before it
  /// throws: a thread that never blocks would hold the drive for ever. Long enough for a loaded
  /// machine and an emulated one.
  void SetSettlePatience(std::chrono::milliseconds patience) { settle_patience_ = patience; }

  double t_s() const { return static_cast<double>(elapsed_ms_ - scene_start_ms_) / 1000; }
  const Scene& scene() const { return scene_; }
  const std::vector<Event>& events() const { return events_; }
  const Overlay& overlay() const { return overlay_; }
  const ServiceLibrary& library() const { return library_; }
  const CameraFeed& camera(int camera_id) const { return cameras_.at(camera_id); }
  HostChannel& channel() { return *channel_; }

  /// Sees every message that is no answer to a request of this class.
  std::function<void(const Message&)> on_message;

 private:
  void Configure();
  void AwaitAlgorithms();
  void RegisterDrivers();
  void GetUpToSpeed();
  void StartCameras();
  void Expect(uint32_t common_id, const Bytes& payload);
  void StepUntil(const std::function<bool()>& done, const char* what);

  void ReportVehicle();
  [[nodiscard]] double ReportedSpeedKmh() const;
  void AdvanceTo(int64_t elapsed_ms);
  void ExposeCameras();
  /// The cameras that the request is for follow it; a camera not yet started starts at it.
  void FollowRate(int item, int frames_per_second);
  void Settle();
  bool HasCaughtUp();
  void Collect(const Message& message);

  const TerminalSetup setup_;
  const Scene scene_;
  ServiceLibrary library_;
  std::optional<HostChannel> channel_;
  std::map<int, CameraFeed> cameras_;  // by camera id; empty until the scene starts
  std::map<int, int> asked_rates_;     // frames a second, by the request's item, as last asked

  int64_t elapsed_ms_ = 0;
  int64_t scene_start_ms_;
  bool playing_ = false;
  bool await_every_result_ = false;
  std::chrono::milliseconds settle_patience_{60'000};
  double boot_speed_kmh_ = 0;
  const int report_period_ms_;
  int64_t next_report_ms_;
  std::map<uint32_t, std::optional<Message>> answers_;  // awaited, by sequence number
  std::set<uint32_t> unanswered_;
  std::vector<Event> events_;
  Overlay overlay_;
};

}  // namespace sim
