#pragma once

#include <cstdint>

#include "adas_svc/base/mem_block.h"

namespace zq::rpc {

/// The two services that face identification's activities get from their object.
class FaceTools {
 public:
  /// Compares two features; 0 when `similarity` (0 to 1, larger is more alike) was written.
  virtual int OnGetFaceVerify(const float* a, const float* b, float* similarity) = 0;

  /// Makes a captioned JPEG of a luminance plane, which stays as it is. 1, or 0 on failure.
  virtual int OnYuvToJpg(const uint8_t* luma, uint16_t width, uint16_t height, CMemBlock& out) = 0;

 protected:
  ~FaceTools() = default;
};

}  // namespace zq::rpc
