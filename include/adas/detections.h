// What the networks found in one frame. Working pixels are those of a 640 x 360 image. C++ only.

#pragma once

#include <cstdint>

namespace qm {

inline constexpr int kMaxDetections = 80;

/// One detection, its box in working pixels. The driver and cabin channels use fixed slots whose
/// fWeight is a measurement.
struct _QM_ALGINPUTOBJECT {
  int16_t nReserved;  // the blind-spot tracker's track type
  int16_t nClass;
  float fTop, fLeft, fRight, fBottom;
  float fWeight;
  int32_t nSkip;  // 1: takes no part in forward tracking; the blind-spot tracker's match word
  int32_t reserved28[2];
  uint8_t nCameraPos;
  uint8_t reserved37[3];
  uint32_t nLastWord;
};
static_assert(sizeof(_QM_ALGINPUTOBJECT) == 44);

/// A frame's detections, as the detector writes them and the trackers read them.
struct _QM_PARAS {
  uint32_t nFrameIndex;  // the channel's own number of the frame, from 1 at its start
  int64_t llTimeStamp;   // ms
  int32_t nObjectNum;
  _QM_ALGINPUTOBJECT mDetectArrObj[kMaxDetections];
  const uint8_t* pGrayImage;  // the working image, or null
};

/// The segmentation planes of one frame, by meaning. Null where a channel has none.
struct _DaxSegDataPointer {
  enum Slot {
    kLane = 0,
    kFreeSpace = 1,
    kCurb = 2,
    kPeople = 3,
    kCar = 4,
    kBike = 5,
    kZebra = kBike,  // the forward network's use of that slot
    kSpare6 = 6,
    kWheels = 7,
    kWhiteBroken = 8,
    kSpare9 = 9,
    kWhiteLine = 10,
    kLineColour = 11,
    kSlots = 12
  };
  uint8_t* pPlane[kSlots];
};

}  // namespace qm
