// A channel's start and stop.

#include "src/pipeline/channel.h"

#include <string>
#include <system_error>
#include <utility>

#include "src/common/camera_crops.h"
#include "src/common/no_throw.h"
#include "src/common/print.h"
#include "src/common/text.h"
#include "src/forward/warn/warn_config.h"
#include "src/lane/forward_calibration.h"
#include "src/pipeline/event_defaults.h"
#include "src/pipeline/face_features.h"
#include "src/pipeline/lane_output.h"

namespace qm::pipeline {
namespace {

// Brings a channel up and takes it down again. Start resets the per-run state, allocates buffers,
// launches the worker thread and initialises the detector, tracking and event stages; if a step
// fails, ReleaseAll clears away what was set up. Stop closes the intake and goes through the same
// ReleaseAll, which joins the worker before stages and buffers go. `intake_mutex_` covers the
// intake state and `stage_mutex_` the stages; the forward channel also holds the calibration
// mutex, taken before the stage mutex.
constexpr FrameSize kCameraSize = {kCameraWidth, kCameraHeight};
constexpr FrameSize kFisheyeDetectorSize = {640, 320};
constexpr FrameSize kCargoHalfwaySize = {320, 180};

bool Allocate(PoolFrame& frame, FrameSize size) { return frame.Allocate(size.width, size.height); }

bool IsForward(const ChannelInfo& info) { return info.channel == DATA_CHANNEL_ADAS; }

bool OpenForwardSettings(const _ObjectEventDetectConfig& config)
    ADAS_REQUIRES(lane::g_forward_calibration_mutex) {
  const std::string path(FieldText(config.szPathName[QM_PATH_ADAS_SETTINGS]));
  // The second call is skipped when the first fails, so success means that both accepted the path.
  const bool opened = lane::QmCalibrationInit(nullptr, path.c_str(), nullptr) == 0 &&
                      forward::QmSetGSettingsPathName(path.c_str()) == 0;
  QM_PRINT("%s", opened ? "QmCalibrationInit ok\n" : "QmCalibrationInit error\n");
  return opened;
}

}  // namespace

Channel::~Channel() {
  // Still running only when the process ends from inside a callback.
  if (worker_.joinable()) worker_.detach();
}

bool Channel::Start(const ChannelInfo& info, const _ObjectEventDetectConfig& config,
                    SharedDetector& detector, uint32_t start_marks) {
  // Comes first because the later steps read it, ReleaseAll after a failure included. Only the
  // address is kept, so `info` has to outlive its use here.
  info_ = &info;
  state_ = State::kIdle;
  start_marks_ = start_marks;
  output_.Clear();
  {
    const MutexLock lock(intake_mutex_);
    identity_ = FrameIdentity();
    clock_ = FrameClock(kCameraFramePeriodUs);
    pace_ = FramePace(info.frame_time_us);
  }
  if (info.channel == DATA_CHANNEL_ADAS) {
    SetLaneLineCallback({});
    ForgetLaneLines();
  }
  if (info.channel == DATA_CHANNEL_DSM) SetFaceFeatureCallback({});

  // The worker idles until the channel runs: no frame is queued before.
  const int result = NoThrow(__func__, [&] {
    // The order matters: tracking is handed a pointer into the area that AllocateBuffers creates,
    // and registration opens last, once detector and worker are there. The first failure skips the
    // rest.
    const bool started =
        AllocateBuffers() && StartWorker() && InitStages(config, detector) &&
        (info.channel != DATA_CHANNEL_DSM || OpenFaceRegistration(&detector, &wake_));
    return started ? 0 : -1;
  });
  if (result != 0) {
    ReleaseAll();
    return false;
  }
  state_ = State::kRunning;
  return true;
}

bool Channel::AllocateBuffers() {
  area_ = std::make_unique<DetectData>();
  // With the DSM mode on, a driver window needs ring slots for the full camera picture instead of
  // the channel's own slot size.
  const bool whole_driver_frame = info_->window == Window::kDriver && QmGetDsmMode() != 0;
  if (!ring_.Allocate(whole_driver_frame ? kCameraSize : info_->slot)) return false;
  if (IsFisheye(info_->type)) {
    return Allocate(detector_frame_, kFisheyeDetectorSize) && fisheye_output_.Allocate();
  }
  if (info_->type == DATA_CHANNEL_TYPE_CARGO) {
    const MutexLock lock(intake_mutex_);
    return Allocate(halfway_frame_, kCargoHalfwaySize);
  }
  return true;
}

bool Channel::InitStages(const _ObjectEventDetectConfig& config, SharedDetector& detector) {
  const auto init = [&] {
    QmSetEventWarnInitParam(info_->channel);
    if (!detector.Acquire(*info_, config)) return false;
    // Recorded as soon as it is acquired, so that a failure of the tracking below still leads
    // ReleaseAll to release it.
    detector_ = &detector;
    if (!QmObjectTrackInit()) return false;
    QmObjectEventWarnInit();
    return true;
  };
  if (!IsForward(*info_)) return init();
  // The forward tracking reads the settings file, which a calibration writes.
  const MutexLock no_calibration(lane::g_forward_calibration_mutex);
  return OpenForwardSettings(config) && init();
}

bool Channel::QmObjectTrackInit() {
  const MutexLock lock(*stage_mutex_);
  if (stages_.track.QmObjectTrackProcessInit(info_->type) != 0) {
    QM_PRINT("QmObjectTrackProcessInit error\n");
    return false;
  }
  // Tracking keeps working on memory owned by `area_`, which is why ReleaseAll shuts tracking down
  // before it resets the area.
  stages_.track.QmSetDataSegPointer(area_->SegData);
  return true;
}

void Channel::QmObjectEventWarnInit() {
  const MutexLock lock(*stage_mutex_);
  stages_.events.QmEventWarnProcessInit(info_->type);
}

bool Channel::StartWorker() {
  // These fields are reset before the thread exists, so the new worker starts out seeing the fresh
  // values.
  stop_requested_ = false;
  translator_ = {};
  last_result_ = {};
  frame_number_ = 0;
  std::promise<void> up;
  const std::future<void> worker_is_up = up.get_future();
  try {
    worker_ = std::thread(&Channel::DetectProcess, this, std::move(up));
  } catch (const std::system_error&) {
    // `worker_` stays unjoinable here, so the ReleaseAll that follows skips the join.
    QM_PRINT("pthread_create %s error\n", info_->worker_name);
    return false;
  }
  // Once it has answered a wake-up, a host that steps the clock can tell when it is busy.
  wake_.Post();
  worker_is_up.wait();

  if (info_->announce == Announce::kAlways ||
      (info_->announce == Announce::kInDebug && GetPrintf())) {
    QM_PRINT("pthread_create %s ok\n", info_->worker_name);
  }
  return true;
}

void Channel::Stop() {
  if (!running()) return;
  {
    // Changing the state under the intake mutex waits for any holder to finish. The scope ends
    // before ReleaseAll, which locks the same mutex for `halfway_frame_`.
    const MutexLock no_intake(intake_mutex_);
    state_ = State::kStopped;
    host_speed_ = {};
  }
  QM_PRINT("wait nDataChannel=%d,g_bExitDetect[nDataChannel]=%d\n", info_->channel, 0);
  ReleaseAll();
}

// Copes with a start that got only part of the way.
void Channel::ReleaseAll() {
  // First, since a registration in progress needs the worker's answer.
  if (info_->channel == DATA_CHANNEL_DSM) CloseFaceRegistration();
  if (worker_.joinable()) {
    // The flag is raised before the wake-up, so a worker roused by it finds the request already
    // there.
    stop_requested_ = true;
    wake_.Post();
    worker_.join();
  }

  const auto release_stages = [this] {
    QmObjectDetectUnInit();
    QmObjectTrackUnInit();
    QmObjectEventWarnUnInit();
  };
  if (IsForward(*info_)) {
    const MutexLock no_calibration(lane::g_forward_calibration_mutex);
    release_stages();
    lane::QmCalibrationUnInit();
  } else {
    release_stages();
  }

  area_.reset();
  ring_.Release();
  {
    const MutexLock lock(intake_mutex_);
    halfway_frame_.Release();
  }
  detector_frame_.Release();
  fisheye_output_.Release();
}

void Channel::QmObjectDetectUnInit() {
  QM_PRINT("before QmObjectDetectUnInit\n");
  // The pointer is cleared before Release runs, so a repeated call, or one after a failed Acquire,
  // releases nothing.
  if (detector_ != nullptr) std::exchange(detector_, nullptr)->Release();
  QM_PRINT("after QmObjectDetectUnInit\n");
}

void Channel::QmObjectTrackUnInit() {
  const MutexLock lock(*stage_mutex_);
  QM_PRINT("before QmObjectTrackUnInit\n");
  stages_.track.QmObjectTrackProcessUnInit();
  QM_PRINT("after QmObjectTrackUnInit\n");
}

void Channel::QmObjectEventWarnUnInit() {
  const MutexLock lock(*stage_mutex_);
  QM_PRINT("before QmObjectEventWarnUnInit\n");
  stages_.events.QmEventWarnProcessUnInit();
  QM_PRINT("after QmObjectEventWarnUnInit\n");
}

void Channel::SetCalibrating(bool on) {
  // Waits for whoever holds the stages, so the flag doesn't change in the middle of their work.
  const MutexLock between_frames(*stage_mutex_);
  calibrating_ = on;
}

void Channel::ResetMarks() {
  // The stage mutex is free again when this returns, so the two mutexes are never held together
  // here.
  SetCalibrating(false);
  const MutexLock lock(intake_mutex_);
  frames_offered_ = 0;
}

}  // namespace qm::pipeline
