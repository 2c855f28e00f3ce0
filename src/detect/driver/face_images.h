#pragma once

#include "adas/video_frame.h"
#include "src/detect/driver/driver_window.h"
#include "src/detect/driver/landmarks.h"

/// The pictures of a face that the networks after the face detector look at. Each function returns
/// 0, or -1 with the target untouched. Only the crop writes chroma.
namespace qm::detect {

constexpr ImageSize kAlignedFaceSize{128, 128};

/// Scales `face`, a rectangle of the driver window, into `target`. `source` is that window or the
/// whole camera picture; the rectangle must lie inside it.
int GetFaceLandMarksImage(const _HD_VIDEO_FRAME* source, _HD_VIDEO_FRAME* target, _QM_RECT face,
                          const DriverWindow& window);

/// Warps the face image so that the eyes lie level, 64 pixels apart, in the middle of the strip.
int AlignEyeLandMarksImage(const FaceLandmarks& face, const _HD_VIDEO_FRAME* source,
                           _HD_VIDEO_FRAME* strip);

/// Warps the face image so that eyes, nose and mouth lie where the feature network expects them.
int AlignLandMarksImage(const FaceLandmarks& face, const _HD_VIDEO_FRAME* source,
                        _HD_VIDEO_FRAME* target);

/// Scales a rectangle of `source` into `target`, on the CPU.
int GetMaskImage(const _HD_VIDEO_FRAME* source, _HD_VIDEO_FRAME* target, const _QM_RECT& rect);

}  // namespace qm::detect
