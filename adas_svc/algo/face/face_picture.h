// The driver's picture as the host gets it: a grey JPEG, captioned as evidence.
#pragma once

#include <cstdint>
#include <string>

#include "adas_svc/base/mem_block.h"
#include "adas_svc/base/real_time_info.h"

namespace zq::rpc {

struct PictureCaption {
  std::string time;
  std::string plate_and_channel;  ///< GB2312.
  std::string position;
  std::string speed;
  std::string driver;  ///< GB2312.
};

/// The caption for this moment. Takes the parameter lock.
PictureCaption MakeCaption(const tagAsiRealTimeInfo& vehicle);

/// OpenCV makes its table of codecs on first use and destroys it at exit. Call this before
/// registering the exit handler that stops the threads which encode or decode pictures.
void LoadPictureCodecs();

/// Encodes a copy of the luminance plane with the caption drawn in; false when that fails.
[[nodiscard]] bool EncodePicture(const uint8_t* luma, int width, int height,
                                 const PictureCaption& caption, CMemBlock& jpeg);

}  // namespace zq::rpc
