// A channel's side that runs on the host's frame thread.

#include "platform/media.h"
#include "src/common/camera_crops.h"
#include "src/common/geometry_types.h"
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

// A field that the host leaves 0 says nothing, and the layout is taken as the one the layer reads.
bool IsUnsetOr(uint32_t field, uint32_t value) { return field == 0 || field == value; }

/// Every channel's windows and every coordinate that the layer hands back are laid out for the
/// camera's whole picture: 1280 x 720 NV12, each row `width` bytes and the chroma plane right
/// after the luma plane, all inside one block of the pool, where the 2-D engine reads it.
bool IsCameraFrame(const _HD_VIDEO_FRAME& frame) {
  constexpr uint32_t kWidth = kCameraWidth;
  constexpr uint32_t kHeight = kCameraHeight;
  if (frame.width != kWidth || frame.height != kHeight ||
      !IsUnsetOr(frame.pxlfmt, HD_VIDEO_PXLFMT_YUV420) || !IsUnsetOr(frame.loff[0], kWidth) ||
      !IsUnsetOr(frame.loff[1], kWidth) ||
      !IsUnsetOr(frame.phy_addr[1], frame.phy_addr[0] + kWidth * kHeight)) {
    return false;
  }
  constexpr uint32_t kBytes = kWidth * kHeight * 3 / 2;
  void* const pixels = hd_common_mem_mmap(HD_COMMON_MEM_MEM_TYPE_CACHE, frame.phy_addr[0], kBytes);
  if (pixels == nullptr) return false;
  hd_common_mem_munmap(pixels, kBytes);
  return true;
}

}  // namespace

int Channel::Intake(const _HD_VIDEO_FRAME* frame, const _CarInfoInput* car_info,
                    bool speed_judged) {
  const MutexLock lock(intake_mutex_);
  if (const char* reason = Refusal(frame, car_info)) {
    QM_PRINT("%s", reason);
    return -1;
  }
  if (!IsCameraFrame(*frame)) {
    QM_PRINT("frame %ux%u loff %u,%u is no 1280x720 NV12 frame of the pool nDataChannel=%d\n",
             frame->width, frame->height, frame->loff[0], frame->loff[1], info_->channel);
    return -1;
  }
  // The host offered this capture before: the stages see it once, and its time once.
  if (identity_.IsOfferedAgain(frame->timestamp, frame->count)) return 0;

  // Every frame offered carries the host's speed and moves the clock, so that a channel that looks
  // at one frame in n judges its clock by the host's own steps.
  const float speed_kmh = host_speed_.Take(car_info->fVelocity);
  // A frame dropped for a recount that proves to have been new came in its time, under this stamp.
  if (identity_.RecountWasNew()) clock_.Advance(frame->timestamp);
  const uint64_t time_us = clock_.Advance(frame->timestamp);
  if (frames_offered_++ % info_->keep_one_in != 0) return 0;
  // Stamps that have never told the host's pace (0, standing still, coarser than 1 ms) leave the
  // host to pace the channel itself.
  if (clock_.knows_pace() && !pace_.IsDue(time_us)) return 0;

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
  slot->time_us = time_us;
  slot->speed_judged = speed_judged;
  ring_.EnqueueDetectImageDataBuf();
  pace_.Taken(time_us);  // Only now: a frame dropped for a full ring leaves the next one due.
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
