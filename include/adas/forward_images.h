/* The grey images of the forward point tracking, as a host would feed them. */

#pragma once

#include <stdint.h>

#include "adas/export.h"

/* The frame record in C: the layout of qm::_QM_PARAS ("adas/detections.h", C++ only), with its
 * detections as bytes, since only the image pointer is read here. */
typedef struct QmGreyImageFrame {
  uint32_t nFrameIndex;
  int64_t llTimeStamp; /* ms */
  int32_t nObjectNum;
  uint8_t mDetectArrObj[80 * 44];
  const uint8_t* pGrayImage; /* 640 x 360 bytes, or null */
} QmGreyImageFrame;

#ifdef __cplusplus
#include <cstddef>

#include "adas/detections.h"

#define ADAS_SAME_MEMBER(member)                                            \
  (offsetof(QmGreyImageFrame, member) == offsetof(qm::_QM_PARAS, member) && \
   sizeof(QmGreyImageFrame::member) == sizeof(qm::_QM_PARAS::member))
static_assert(sizeof(QmGreyImageFrame) == sizeof(qm::_QM_PARAS) && ADAS_SAME_MEMBER(nFrameIndex) &&
                  ADAS_SAME_MEMBER(llTimeStamp) && ADAS_SAME_MEMBER(nObjectNum) &&
                  ADAS_SAME_MEMBER(mDetectArrObj) && ADAS_SAME_MEMBER(pGrayImage),
              "QmGreyImageFrame has the layout of qm::_QM_PARAS");
#undef ADAS_SAME_MEMBER
#define ADAS_GREY_IMAGE_FRAME qm::_QM_PARAS
#else
#define ADAS_GREY_IMAGE_FRAME QmGreyImageFrame
#endif

ADAS_BEGIN_C

/* Stores the frame's grey working image, 640 x 360 bytes (230,400) at `frame->pGrayImage`, as the
 * point tracking's current image; the current one becomes the previous one and the image count
 * grows by one. Read them back through QmGetKLTCurImagePtr and QmGetKLTPreImagePtr. The library
 * itself never reads them. C++ passes a qm::_QM_PARAS, C a QmGreyImageFrame: one layout.
 * Does nothing for a null frame or a frame without an image, nor while the images are released:
 * they exist only while the forward tracking runs, from the forward channel's start (without a
 * settings file, from its first calibration) to its stop or to QmUnInitalTracker
 * ("adas/forward_steps.h"). It waits for the frame that the forward channel's worker has in hand,
 * so any thread may call it. */
ADAS_API void QmUpDateImage(const ADAS_GREY_IMAGE_FRAME* frame);

ADAS_END_C

#undef ADAS_GREY_IMAGE_FRAME
