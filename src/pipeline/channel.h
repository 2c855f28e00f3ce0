#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "adas/layer_types.h"
#include "platform/clock.h"
#include "src/common/mutex.h"
#include "src/common/vehicle_signals.h"
#include "src/pipeline/channel_table.h"
#include "src/pipeline/events/event_stage.h"
#include "src/pipeline/fisheye_output.h"
#include "src/pipeline/frame_clock.h"
#include "src/pipeline/frame_identity.h"
#include "src/pipeline/frame_pace.h"
#include "src/pipeline/frame_ring.h"
#include "src/pipeline/result_events.h"
#include "src/pipeline/result_output.h"
#include "src/pipeline/shared_detector.h"
#include "src/pipeline/track/track_stage.h"

namespace qm::pipeline {

/// The two stages behind the detector. The host configures them while the worker runs them.
struct Stages {
  QmObjectTrackProcess track;
  QmEventWarnProcess events;
};

/// One camera function. The host's thread scales frames into its ring; its worker takes them
/// through detection, tracking and the event decision, and hands the results to the callbacks.
///
/// A channel lives as long as the library, so every call is safe whether or not it runs. `Start`
/// and `Stop` must not overlap; all else may come from any thread.
class Channel {
 public:
  /// `stage_mutex`, unless null, keeps the stages to one thread at a time in place of the
  /// channel's own, so that code beside the channel can come between two frames too.
  explicit Channel(Mutex* stage_mutex = nullptr)
      : stage_mutex_(stage_mutex != nullptr ? stage_mutex : &own_stage_mutex_) {}
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  /// After a failure, or an exception, the channel holds nothing. `start_marks` holds a bit for
  /// each channel that this start or an earlier one has asked for; the worker logs them.
  [[nodiscard]] bool Start(const ChannelInfo& info, const _ObjectEventDetectConfig& config,
                           SharedDetector& detector, uint32_t start_marks);
  /// Waits for an intake in progress and for the frame in hand; queued frames are dropped.
  void Stop();
  [[nodiscard]] bool running() const { return state_ == State::kRunning; }

  /// Never waits for the worker. -1 when the frame is refused. The speed is read through the
  /// vehicle's speed model on the worker, unless `speed_judged` says that the caller has already
  /// read it so: a speed is judged once, or a value held back would be held twice.
  int Intake(const _HD_VIDEO_FRAME* frame, const _CarInfoInput* car_info,
             bool speed_judged = false);

  /// Once this has returned with `on`, the worker stays out of the stages that a calibration
  /// disturbs, and the intake refuses frames.
  void SetCalibrating(bool on);
  [[nodiscard]] bool calibrating() const { return calibrating_; }

  /// Runs `work(Stages&)` between two frames and returns its result.
  template <typename Work>
  auto WithStages(Work work) {
    const MutexLock lock(*stage_mutex_);
    return work(stages_);
  }

  [[nodiscard]] ResultOutput& output() { return output_; }

  /// The record of the frame in hand; for use inside the channel's callbacks only.
  [[nodiscard]] const DetectData* QmGetDetectDataBuf() const { return area_.get(); }

  /// Forgets what outlasts a stop: the calibration mark and the thinning count.
  void ResetMarks();

  /// True on any channel's worker, so inside a callback.
  [[nodiscard]] static bool OnWorkerThread();

 private:
  // A stop leaves it stopped until the next start begins; a start that fails leaves it idle.
  enum class State { kIdle, kRunning, kStopped };

  // channel.cpp
  bool AllocateBuffers();
  bool InitStages(const _ObjectEventDetectConfig& config, SharedDetector& detector);
  bool QmObjectTrackInit();
  void QmObjectEventWarnInit();
  bool StartWorker();
  void ReleaseAll();
  void QmObjectDetectUnInit();
  void QmObjectTrackUnInit();
  void QmObjectEventWarnUnInit();

  // channel_intake.cpp
  [[nodiscard]] const char* Refusal(const _HD_VIDEO_FRAME* frame,
                                    const _CarInfoInput* car_info) const;
  bool FillSlot(const _HD_VIDEO_FRAME& frame, _HD_VIDEO_FRAME* slot) ADAS_REQUIRES(intake_mutex_);

  // channel_worker.cpp
  void DetectProcess(std::promise<void> up);
  void ProcessFrame(_InputDataBufInfo& slot);
  [[nodiscard]] bool MustSkipStages() const;
  [[nodiscard]] bool QmObjectDetect(const _HD_VIDEO_FRAME& frame, uint64_t time_us);
  [[nodiscard]] uint32_t NextFrameNumber();
  bool TrackAndDecide(const _CarInfoInput& car_info);
  void QmObjectTrack(const _CarInfoInput& car_info) ADAS_REQUIRES(*stage_mutex_);
  void QmObjectEventWarn() ADAS_REQUIRES(*stage_mutex_);
  void Deliver(_HD_VIDEO_FRAME* frame, uint64_t time_us);

  const ChannelInfo* info_ = nullptr;
  std::atomic<State> state_{State::kIdle};
  std::atomic<bool> calibrating_{false};
  ResultOutput output_;

  // Keeps the intake to one host thread at a time: the members below it, and the producer's side
  // of the ring, which takes one producer.
  Mutex intake_mutex_;
  uint32_t frames_offered_ ADAS_GUARDED_BY(intake_mutex_) = 0;
  // Which frames are a capture offered again; they go no further.
  FrameIdentity identity_ ADAS_GUARDED_BY(intake_mutex_);
  // Judges the stamps of the frames offered, before thinning and drops.
  FrameClock clock_ ADAS_GUARDED_BY(intake_mutex_);
  // Spaces the frames analysed by the time the stages count for each.
  FramePace pace_ ADAS_GUARDED_BY(intake_mutex_);
  // What the stages see of the host's speeds; a start begins at standing.
  HostSpeed host_speed_ ADAS_GUARDED_BY(intake_mutex_);
  // Cargo box: its slot is too small to be reached in one step.
  PoolFrame halfway_frame_ ADAS_GUARDED_BY(intake_mutex_);
  // The worker takes from it without the lock, through its atomic count of filled slots.
  _DetectImageDataBufQueue ring_;

  Mutex own_stage_mutex_;
  Mutex* const stage_mutex_;  ///< The forward state's lock for the forward channel.
  Stages stages_ ADAS_GUARDED_BY(*stage_mutex_);

  std::thread worker_;
  zq::osal::zq_semaphore wake_;
  std::atomic<bool> stop_requested_{false};

  // The worker's own.
  uint32_t frame_number_ = 0;  // The stages' index of the frame in hand, from 1 at the start.
  uint32_t start_marks_ = 0;
  SharedDetector* detector_ = nullptr;
  PoolFrame detector_frame_;  // Fisheye: its slot stays full size, to be shown.
  FisheyeOutput fisheye_output_;
  std::unique_ptr<DetectData> area_;
  EventTranslator translator_;
  _ObjectTrackEventResult last_result_{};
};

}  // namespace qm::pipeline
