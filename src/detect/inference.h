#pragma once

#include <array>

#include "src/detect/network/box_decoder.h"
#include "src/detect/network/network.h"

namespace qm::detect {

/// Which of a detector's five decoders reads a network.
enum DecoderSlot : int {
  kMainDecoder = 0,  ///< `m_ObjectDetect`, the driver's face, or the phone in the cabin.
  kDriverSmokeDecoder = 1,
  kDriverCallDecoder = 2,
  kDriverBeltDecoder = 4,
  kCabinWheelDecoder = 1,
  kCabinBeltDecoder = 2,
  kCabinHeadDecoder = 3,
  kDecoderSlots = 5,
};

/// The networks and decoders of one detector. Its channel type decides which of them are loaded.
struct Inference {
  /// Runs a detection network and decodes it. The results hold until the next call; they are empty
  /// when the network is not loaded or its run fails.
  PostDetectionSegmentResults& Detect(QmObjectDetectBase& network, DecoderSlot decoder,
                                      const _HD_VIDEO_FRAME& frame) {
    m_PostProcess[decoder].DaxPostAlgoProcess(network.Run(frame), &m_stPostResults);
    return m_stPostResults;
  }

  QmObjectDetectBase m_ObjectDetect;  ///< The main network of every type but driver and cabin.
  QmObjectDetectBase m_WaterDetect;
  QmObjectDetectBase m_TsrDetect;

  // Driver camera.
  QmObjectDetectBase m_DsmFaceDetect;
  QmObjectDetectBase m_DsmSmokeDetect;
  QmObjectDetectBase m_DsmCallDetect;
  QmObjectDetectBase m_DsmBeltDetect;
  QmObjectDetectBase m_DsmFaceLandMarksDetect;
  QmObjectDetectBase m_DsmEyeLandMarksDetect;
  QmObjectDetectBase m_DsmFaceVerificationDetect;

  // Cabin camera.
  QmObjectDetectBase m_PhoneDetect;
  QmObjectDetectBase m_WheelDetect;
  QmObjectDetectBase m_BeltDetect;
  QmObjectDetectBase m_HeadDetect;

  std::array<QmDaxPostProcess, kDecoderSlots> m_PostProcess;
  PostDetectionSegmentResults m_stPostResults;
};

}  // namespace qm::detect
