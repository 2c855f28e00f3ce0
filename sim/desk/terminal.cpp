#include "sim/desk/terminal.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <stdexcept>

#include "platform/clock_control.h"
#include "sim/desk/quiescence.h"
#include "sim/scene/frames.h"
#include "sim/scene/scripted_networks.h"

namespace sim {
namespace {

using std::chrono::milliseconds;

constexpr uint64_t kUptimeAtBootUs = 600'000'000;

// The start takes about 5 s. Giving it always the same time keeps the service's 200 ms cycle in
// the same phase to every scene.
constexpr int kBootMs = 10'000;
// A host that does not answer its requests for the parameters has the service start 60 s after
// its initialisation, so waiting for the algorithms outlasts that.
constexpr int kPatienceMs = 90'000;
constexpr uint32_t kRealPatienceMs = 120'000;

// After its objects exist the service calibrates the forward camera, with a pause of 1 s.
constexpr int kCalibrationMs = 1'600;

// The vehicle gets up to the scene's first speed at 5 m/s², as a vehicle can.
constexpr double kBootRiseKmhPerS = 18;

/// 08:00:00 on 1 June 2026, plus the time since the boot.
Bytes BcdTime(int64_t elapsed_ms) {
  const int64_t seconds = int64_t{8} * 3600 + elapsed_ms / 1000;
  Bytes time;
  for (const int64_t value : {int64_t{26}, int64_t{6}, 1 + seconds / 86400, seconds / 3600 % 24,
                              seconds / 60 % 60, seconds % 60}) {
    time.push_back(static_cast<uint8_t>(value / 10 * 16 + value % 10));
  }
  return time;
}

}  // namespace

Terminal::Terminal(TerminalSetup setup, Scene scene)
    : setup_(std::move(setup)),
      scene_(std::move(scene)),
      scene_start_ms_(kBootMs),
      report_period_ms_(
          std::max(1, static_cast<int>(std::lround(setup_.speed_signal.report_period_s * 1000)))),
      next_report_ms_(report_period_ms_) {
  LayOutDevice(setup_, scene_.rig);
  PlayScene(scene_);
  zq::platform::HoldClock();
  zq::platform::SetClock(kUptimeAtBootUs);
}

Terminal::~Terminal() { zq::platform::SetClockRate(1); }

void Terminal::Boot(Bytes eeprom) {
  SERVICE_SYMBOL(library_, ASI_InitSvcInstance)();
  channel_.emplace();
  channel_->KeepEeprom(std::move(eeprom));
  // The service's first pause comes when it has unpacked the models.
  if (!zq::platform::WaitForSleepers(1, kRealPatienceMs)) {
    throw std::runtime_error("the service did not start");
  }
  Configure();
  AwaitAlgorithms();
  Expect(kSetControl, OverlayRequest());
  for (const Bytes& region : BlindSpotRegionRequests(setup_)) Expect(kSetBlindSpotRegion, region);
  RegisterDrivers();
  GetUpToSpeed();
  StartCameras();
}

void Terminal::Configure() {
  unanswered_.insert(channel_->Send(kApiInit));
  StepUntil([this] { return unanswered_.empty(); }, "answer the initialisation");
  Expect(kSetFunctions, FunctionsRequest(setup_));
  Expect(kSetLens, LensRequest(scene_.rig));
  Expect(kSetInitialParameters, InitialParametersRequest(setup_, scene_.rig));
}

void Terminal::AwaitAlgorithms() {
  const uint8_t* objects_exist = SERVICE_SYMBOL(library_, g_HT6Initted);
  StepUntil([&] { return __atomic_load_n(objects_exist, __ATOMIC_ACQUIRE) != 0; },
            "start its algorithms");
  RunUntil(t_s() + kCalibrationMs / 1000.0);
}

void Terminal::RegisterDrivers() {
  for (const int identity : setup_.drivers) {
    Expect(kAddDriver,
           AddDriverRequest(identity, "Driver " + std::to_string(identity), Portrait(identity)));
  }
}

void Terminal::GetUpToSpeed() {
  const double wanted_kmh = setup_.speed_signal.kmh.value_or(scene_.speed_kmh).At(0);
  // The speed rises once a report, or once a step for a host that reports more often than the
  // desk steps: a rise that took no time would be a jump of the speed.
  const double rise_s = std::max(report_period_ms_, kStepMs) / 1000.0;
  while (boot_speed_kmh_ < wanted_kmh) {
    boot_speed_kmh_ = std::min(wanted_kmh, boot_speed_kmh_ + kBootRiseKmhPerS * rise_s);
    RunUntil(t_s() + rise_s);
  }
  while (scene_start_ms_ <= elapsed_ms_) scene_start_ms_ += kBootMs;
  RunUntil(-kStepMs / 1000.0);
}

void Terminal::StartCameras() {
  for (const std::string& name : setup_.functions) {
    if (!setup_.has_cameras) break;
    const Function& function = FunctionNamed(name);
    const auto [camera, made] = cameras_.try_emplace(
        function.camera_id, scene_, function.camera, function.camera_id,
        SERVICE_SYMBOL(library_, ASI_WriteImageFrame), setup_.count_moves_every);
    // A host keeps a rate asked for before its cameras run, and starts them at it.
    for (const auto& [item, frames_per_second] : asked_rates_) {
      if (made && IsRateFor(item, camera->second.camera())) {
        camera->second.FollowRate(frames_per_second);
      }
    }
  }
  playing_ = true;
  Step();
}

void Terminal::Expect(uint32_t common_id, const Bytes& payload) {
  const int result = Common(common_id, payload).header.result;
  if (result != 0) {
    throw std::runtime_error("the service answered request " + std::to_string(common_id) +
                             " with " + std::to_string(result));
  }
}

Message Terminal::Common(uint32_t common_id, const Bytes& payload) {
  const uint32_t sequence = channel_->SendCommon(common_id, payload);
  unanswered_.insert(sequence);
  const std::optional<Message>& answer = answers_[sequence];
  Settle();
  StepUntil([&] { return answer.has_value(); }, "answer a request");
  return *answers_.extract(sequence).mapped();
}

void Terminal::WhileStepping(const std::function<void()>& call) {
  std::future<void> result = std::async(std::launch::async, call);
  while (result.wait_for(milliseconds(1)) != std::future_status::ready) Step();
  result.get();
}

void Terminal::Shutdown() {
  WhileStepping([this] {
    SERVICE_SYMBOL(library_, ASI_ControlAlgoStatus)(nullptr, 0, ASI_ALGO_EXIT);
  });
}

void Terminal::StepUntil(const std::function<bool()>& done, const char* what) {
  const int64_t deadline_ms = elapsed_ms_ + kPatienceMs;
  while (!done()) {
    if (elapsed_ms_ > deadline_ms)
      throw std::runtime_error(std::string("the service did not ") + what);
    Step();
  }
}

void Terminal::RunUntil(double until_s) {
  while (t_s() < until_s - kStepMs / 2000.0) Step();
}

void Terminal::Rewind() {
  scene_start_ms_ = elapsed_ms_;
  events_.clear();
}

void Terminal::AdvanceTo(int64_t elapsed_ms) {
  zq::platform::AdvanceClock(static_cast<uint64_t>(elapsed_ms - elapsed_ms_) * 1000);
  elapsed_ms_ = elapsed_ms;
}

void Terminal::Step() {
  // A host that reports more often than the desk steps sends between the steps, each report at
  // its own time: the service takes it before the clock moves on, as it would one sent over a
  // local channel.
  const int64_t step_end_ms = elapsed_ms_ + kStepMs;
  for (; next_report_ms_ < step_end_ms; next_report_ms_ += report_period_ms_) {
    AdvanceTo(next_report_ms_);
    Settle();
    ReportVehicle();
    Settle();
  }
  AdvanceTo(step_end_ms);
  Settle();
  if (next_report_ms_ == elapsed_ms_) {
    ReportVehicle();
    next_report_ms_ += report_period_ms_;
  }
  for (const double at_s : setup_.identify_at_s) {
    if (std::llround(at_s * 1000 / kStepMs) * kStepMs == elapsed_ms_ - scene_start_ms_) {
      unanswered_.insert(channel_->SendCommon(kIdentify));
    }
  }
  Settle();
  ExposeCameras();
  Settle();
  for (const ASI_AlarmEvent& alarm : ServiceLibrary::TakeAlarms()) {
    events_.push_back(AlarmEvent(alarm, t_s()));
  }
}

void Terminal::FollowRate(int item, int frames_per_second) {
  asked_rates_[item] = frames_per_second;
  for (auto& [id, camera] : cameras_) {
    if (IsRateFor(item, camera.camera())) camera.FollowRate(frames_per_second);
  }
}

void Terminal::ReportVehicle() {
  if (playing_) {
    for (const auto& [from_s, until_s] : setup_.speed_silences) {
      if (from_s <= t_s() && t_s() < until_s) return;
    }
  }
  VehicleReport report;
  report.bcd_time = BcdTime(elapsed_ms_);
  report.speed_kmh = static_cast<uint32_t>(std::lround(std::clamp(ReportedSpeedKmh(), 0.0, 255.0)));
  unanswered_.insert(channel_->Send(kApiRealTime, EncodeVehicleReport(report)));
}

// The sensor measures at whole periods of scene time; the host repeats its last value.
double Terminal::ReportedSpeedKmh() const {
  if (!playing_) return boot_speed_kmh_;
  const SpeedSignal& signal = setup_.speed_signal;
  const double measured_s =
      signal.period_s > 0 ? std::floor(t_s() / signal.period_s + 1e-9) * signal.period_s : t_s();
  double speed_kmh = signal.kmh.value_or(scene_.speed_kmh).At(measured_s);
  for (const SpeedFault& fault : setup_.speed_faults) {
    if (fault.from_s <= t_s() && t_s() < fault.until_s) speed_kmh = fault.kmh;
  }
  return speed_kmh;
}

void Terminal::ExposeCameras() {
  for (auto& [id, camera] : cameras_) {
    if (!camera.IsDue(elapsed_ms_ - scene_start_ms_)) continue;
    if (!setup_.InFrameGap(camera.camera(), t_s())) camera.Expose(t_s());
  }
}

void Terminal::Settle() {
  const auto settled = [this] {
    constexpr std::chrono::microseconds kWatch{1000};
    return HasCaughtUp() && (!await_every_result_ || AllOtherThreadsAreBlocked(kWatch));
  };
  const auto deadline = std::chrono::steady_clock::now() + settle_patience_;
  while (!settled() && !AllOtherThreadsAreBlocked()) {
    if (std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error("a thread of the process went on running at " +
                               std::to_string(t_s()) + " s of scene time");
    }
  }
  for (const Message& message : channel_->TakeMessages()) Collect(message);
}

/// Waits a moment for it.
bool Terminal::HasCaughtUp() {
  constexpr uint32_t kMomentMs = 2;
  while (!unanswered_.empty()) {
    const auto message =
        channel_->Await([](const Message&) { return true; }, milliseconds(kMomentMs));
    if (!message) return false;
    Collect(*message);
  }
  const auto is_busy = [](const auto& entry) { return entry.second.busy(); };
  // A camera's thread counts for the platform only if the exposure found it waiting.
  return zq::platform::WaitUntilIdle(kMomentMs) &&
         std::none_of(cameras_.begin(), cameras_.end(), is_busy) &&
         zq::platform::WaitUntilIdle(kMomentMs);
}

void Terminal::Collect(const Message& message) {
  if (message.header.type == kResponse && unanswered_.erase(message.header.sequence) != 0) {
    const auto awaited = answers_.find(message.header.sequence);
    if (awaited != answers_.end()) awaited->second = message;
    return;
  }
  overlay_.Update(message);
  if (std::optional<Event> event = ReportEvent(message, t_s())) {
    if (event->kind == Event::Kind::kFrameRate)
      FollowRate(event->values.at(0), event->values.at(1));
    events_.push_back(std::move(*event));
  }
  if (on_message) on_message(message);
}

}  // namespace sim
