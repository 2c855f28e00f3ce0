/*
 * Gives detectors a pool frame as network input and lets OpenCV work on a frame's luma in place.
 */
#include "src/detect/work_frame.h"

#include <algorithm>
#include <opencv2/core.hpp>

namespace qm::detect {

ImageSize SizeOf(const _HD_VIDEO_FRAME& frame) {
  return {static_cast<int32_t>(frame.width), static_cast<int32_t>(frame.height)};
}

cv::Mat LumaOf(const _HD_VIDEO_FRAME& frame) {
  const ImageSize size = SizeOf(frame);
  // Rows come before columns here. No stride is passed, so the rows must be packed at exactly the
  // frame's width, and the memory must outlive the view.
  return {size.height, size.width, CV_8UC1, frame.vir_addr};
}

bool WorkFrame::Allocate(ImageSize size) {
  if (!frame_.Allocate(size.width, size.height)) return false;
  ClearLuma();
  QmVideoProcess::QmSetImageData(frame_.get());
  return true;
}

bool WorkFrame::Resize(const _HD_VIDEO_FRAME& source) {
  return QmVideoProcess::QmResizeImage(&source, frame_.get()) == 0;
}

bool WorkFrame::Crop(const _HD_VIDEO_FRAME& source, int32_t x, int32_t y) {
  return QmVideoProcess::QmCropImage(&source, frame_.get(), x, y) == 0;
}

void WorkFrame::ClearLuma() {
  if (allocated()) std::fill_n(luma(), size().width * size().height, 0);
}

}  // namespace qm::detect
