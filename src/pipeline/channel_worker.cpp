// A channel's side that runs on its worker thread.

#include <cstring>

#include "src/common/no_throw.h"
#include "src/common/print.h"
#include "src/pipeline/channel.h"
#include "src/pipeline/face_features.h"
#include "src/pipeline/lane_output.h"
#include "src/pipeline/result_objects.h"

namespace qm::pipeline {
namespace {

constexpr uint64_t kMicrosecondsPerMs = 1000;

thread_local bool t_is_worker = false;

void ClearFrameRecord(out_info* frame) { std::memset(frame, 0, sizeof *frame); }

// Into this worker's own records: the frame is judged by its own camera's speed.
void PublishSpeed(float speed_kmh) {
  *qmGetCanInfo() = {};
  qmGetCanInfo()->fVelocity = speed_kmh;
  _QM_CAN_INFO_512 can{};
  can.fVelocity = speed_kmh;
  QmSetCanInfo(&can);
}

}  // namespace

bool Channel::OnWorkerThread() { return t_is_worker; }

void Channel::DetectProcess(std::promise<void> up) {
  t_is_worker = true;
  UseOwnVehicleRecord();
  QM_PRINT("nDataChannel=%d,nDetectSkipNum=%d,nTrackSkipNum=%d\n", info_->channel, 1, 1);
  const auto marked = [this](int channel) { return static_cast<int>(start_marks_ >> channel & 1); };
  QM_PRINT(
      "g_nStartChannel[0]=%d,g_nStartChannel[1]=%d,g_nStartChannel[2]=%d,g_nStartChannel[3]=%d\n",
      marked(0), marked(1), marked(2), marked(3));
  QM_PRINT("nDataChannel=%d,nDataChannelType=%d\n", info_->channel, info_->type);
  wake_.Wait();
  up.set_value();

  // Every frame, stop request and registration posts one wake-up.
  for (wake_.Wait(); !stop_requested_; wake_.Wait()) {
    if (info_->channel == DATA_CHANNEL_DSM) AcknowledgeFaceRegisterMode();
    _InputDataBufInfo* slot = ring_.DequeueDetectImageDataBuf();
    if (slot == nullptr) continue;
    NoThrow(info_->worker_name, [&] {
      ProcessFrame(*slot);
      return 0;
    });
    ring_.FreeDetectImageDataBufQueue();
  }
}

void Channel::ProcessFrame(_InputDataBufInfo& slot) {
  _HD_VIDEO_FRAME frame = *slot.frame.get();  // A copy, since a callback may write to it.
  const uint64_t start_ms = zq::osal::get_tickcount64();
  const uint64_t time_us = slot.time_us;
  slot.car_info.fVelocity =
      slot.speed_judged ? JudgedFrameSpeed(slot.car_info.fVelocity)
                        : TakeFrameSpeed(slot.car_info.fVelocity, time_us / kMicrosecondsPerMs);
  ClearFrameRecord(area_.get());
  area_->fSpeed = slot.car_info.fVelocity;

  if (!MustSkipStages()) {
    area_->bValid = 1;
    if (!QmObjectDetect(frame, time_us)) return;
    area_->bValid = TrackAndDecide(slot.car_info);
  }
  QM_DEBUG("QmObjectDetect nDataChannel=%d,uFrameIndex=%d,lTimeStamp=%llu,time=%lld\n",
           info_->channel, static_cast<int>(frame.count),
           static_cast<unsigned long long>(frame.timestamp),
           static_cast<long long>(zq::osal::get_tickcount64() - start_ms));
  Deliver(&frame, time_us);
}

bool Channel::MustSkipStages() const {
  switch (info_->channel) {
    case DATA_CHANNEL_ADAS:
    case DATA_CHANNEL_BSD_RIGHT_REAR:
    case DATA_CHANNEL_FISHEYE_FRONT:
      return calibrating_;
    case DATA_CHANNEL_DSM:
      return IsFaceRegisterMode();
    default:
      return false;
  }
}

// False for a frame that must give no result: without a face in it, a driver frame that the engine
// failed on would pass for an empty seat.
bool Channel::QmObjectDetect(const _HD_VIDEO_FRAME& frame, uint64_t time_us) {
  _HD_VIDEO_FRAME input = frame;
  if (detector_frame_.allocated()) {
    if (QmVideoProcess::QmResizeImage(&frame, detector_frame_.get()) != 0) return true;
    input = *detector_frame_.get();
  }
  // From here on, in the detector and in every stage, time counts in milliseconds of the channel's
  // time, and frames in the channel's own numbers: the host's count may stand still, restart or
  // leap, and serves only to tell a frame offered again.
  input.timestamp = time_us / kMicrosecondsPerMs;
  input.count = NextFrameNumber();
  const int status = detector_->Run(
      [&](auto& detector) { return detector.QmProcessObjectDetectData(&input, area_.get()); });
  return status != detect::kNetworkError;
}

// 0 is left out, which the stages take for "no frame yet".
uint32_t Channel::NextFrameNumber() {
  if (++frame_number_ == 0) frame_number_ = 1;
  return frame_number_;
}

// False when a calibration has begun during the detection.
bool Channel::TrackAndDecide(const _CarInfoInput& car_info) {
  const MutexLock lock(*stage_mutex_);
  if (info_->channel == DATA_CHANNEL_ADAS && calibrating_) return false;

  last_result_ = {};
  QmObjectTrack(car_info);
  QmObjectEventWarn();
  return true;
}

// The objects are reported as tracked: the event stage goes on to edit them for its own ends.
void Channel::QmObjectTrack(const _CarInfoInput& car_info) {
  PublishSpeed(car_info.fVelocity);
  stages_.track.QmProcessObjectTrackData(area_.get());
  FillObjects(info_->type, *area_, &last_result_);
}

void Channel::QmObjectEventWarn() {
  _DataFrameInfo header{};
  header.nWidth = kCameraWidth;
  header.nHeight = kCameraHeight;
  header.pDetectData = area_.get();
  stages_.events.QmGetEventWarnResult(&header);
  translator_.FillEvents(info_->type, *area_, &last_result_);
}

// A skipped frame repeats the last result under its own number. The host gets its own stamp back,
// by which it knows the frame.
void Channel::Deliver(_HD_VIDEO_FRAME* frame, uint64_t time_us) {
  _ObjectTrackEventResult result = last_result_;
  result.nFrameId = static_cast<uint32_t>(frame->count);
  result.nTimeStamp = static_cast<uint32_t>(frame->timestamp);
  if (IsFisheye(info_->type)) {
    fisheye_output_.QmFisheyeBsdImageUndistortRectify(frame, time_us, info_->channel, &result,
                                                      output_);
  } else {
    output_.AlgOutPutResultProcess(info_->channel, &result);
  }

  if (info_->channel == DATA_CHANNEL_ADAS) AlgOutPutLaneLine(*area_);
  if (info_->channel == DATA_CHANNEL_DSM && detector_->settings().GetFaceVerify()) {
    AlgOutPutFaceFeature(*area_, *detector_);
  }
}

}  // namespace qm::pipeline
