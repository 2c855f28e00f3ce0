// A channel's side that runs on the host's frame thread.

#include "src/common/camera_crops.h"
#include "src/common/print.h"
#include "src/pipeline/channel.h"
#include "src/pipeline/face_features.h"

namespace qm::pipeline {
namespace {

_QM_RECT WindowIn(const _HD_VIDEO_FRAME& frame, Window window) {
  constexpr _QM_RECT kBoxSide = {400, 0, 480, 720};
  _QM_RECT rect = {0, 0, static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height)};
  switch (window) {
    case Window::kWhole:
      break;
    case Window::kRightOfFlank:
      QmGetBsdCropPos(&rect.x, &rect.y, &rect.width, &rect.height);
      break;
    case Window::kLeftOfFlank:
      QmGetRightFrontBackBsdCropPos(&rect.x, &rect.y, &rect.width, &rect.height);
      break;
    case Window::kBoxSide:
      rect = kBoxSide;
      break;
    case Window::kDriver:
      if (QmGetDsmMode() != 0) break;
      rect = {0, 0, kDsmCropWidth, kDsmCropHeight};
      QmGetDsmCropPos(&rect.x, &rect.y);
      break;
  }
  return rect;
}

}  // namespace

int Channel::Intake(const _HD_VIDEO_FRAME* frame, const _CarInfoInput* car_info) {
  const std::lock_guard lock(intake_mutex_);
  if (const char* reason = Refusal(frame, car_info)) {
    QM_PRINT("%s", reason);
    return -1;
  }
  // Every frame offered counts, so that the hold of a speed lasts as long on every channel.
  const float speed_kmh = host_speed_.Take(car_info->fVelocity);
  if (frames_offered_++ % info_->keep_one_in != 0) return 0;

  _InputDataBufInfo* slot = ring_.GetDetectImageDataBuf();
  if (slot == nullptr) {
    QM_DEBUG("g_tDetectImageDataBufQueue is full nDataChannel=%d,nSize=%d!\n", info_->channel,
             ring_.size());
    QM_DEBUG("skip delete nDataChannel=%d index=%lld\n", info_->channel,
             static_cast<long long>(frame->count));
    return 0;
  }
  if (info_->channel == DATA_CHANNEL_DSM && IsFaceRegisterMode()) return 0;

  if (!FillSlot(*frame, slot->frame.get())) return -1;
  slot->car_info = *car_info;
  slot->car_info.fVelocity = speed_kmh;
  ring_.EnqueueDetectImageDataBuf();
  wake_.Post();
  return 0;
}

const char* Channel::Refusal(const _HD_VIDEO_FRAME* frame, const _CarInfoInput* car_info) const {
  const State state = state_;
  if (state == State::kStopped) return "g_bEndObjectEventDetect == NULL\n";
  if (state == State::kIdle) return "g_bInitSdk == NULL\n";
  if (calibrating_) return "g_bCalibrationStatus = true\n";
  if (frame == nullptr) return "pImageDataInfo == NULL\n";
  if (car_info == nullptr) return "pCarInfo == NULL\n";
  return nullptr;
}

bool Channel::FillSlot(const _HD_VIDEO_FRAME& frame, _HD_VIDEO_FRAME* slot) {
  if (halfway_frame_.allocated()) {
    return QmVideoProcess::QmResizeImage(&frame, halfway_frame_.get()) == 0 &&
           QmVideoProcess::QmResizeImage(halfway_frame_.get(), slot) == 0;
  }
  const _QM_RECT rect = WindowIn(frame, info_->window);
  return QmVideoProcess::QmCropImage(&frame, slot, rect.x, rect.y, rect.width, rect.height) == 0;
}

}  // namespace qm::pipeline
