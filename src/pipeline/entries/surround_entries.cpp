// The exported entries for the bird view and for the fisheye channels' corrected picture.

#include <algorithm>

#include "adas/layer.h"
#include "src/common/no_throw.h"
#include "src/common/print.h"
#include "src/pipeline/fisheye_output.h"
#include "src/pipeline/layer.h"

using qm::pipeline::Layer;

int QmSetImageFusionResolutionType(int type) {
  return Layer::Instance().surround_view().SetResolutionType(type);
}

// Each missing argument gives -1 before the layer is touched. car_info is required but not passed
// on to Compose.
int QmImageFusion(_HD_VIDEO_FRAME* const frames[4], _HD_VIDEO_FRAME* out,
                  const _CarInfoInput* car_info) {
  if (out == nullptr) {
    QM_PRINT("pOutImageDataInfo == NULL\n");
    return -1;
  }
  // All four cameras are needed; a single null frame refuses the whole picture.
  if (frames == nullptr || std::count(frames, frames + 4, nullptr) != 0) return -1;
  if (car_info == nullptr) {
    QM_PRINT("pCarInfo == NULL\n");
    return -1;
  }
  return qm::NoThrow(__func__,
                     [&] { return Layer::Instance().surround_view().Compose(frames, out); });
}

int QmGetDynamicAuxiliaryLine(int mode, _QmAuxiliaryLines* out, float steering_deg) {
  // A null out skips the tracing, so the geometry is not read either.
  if (out != nullptr) {
    TraceWheelPaths(Layer::Instance().surround_view().geometry(), mode, steering_deg, out);
  }
  return -1;
}

int QmFishUndistortEnable(uint8_t gate, int32_t hold_ms) {
  // Widened to 64 bits before multiplying: a hold of 3,000,000 becomes 3,000,000,000, which would
  // overflow int32_t.
  qm::pipeline::SetUndistortionGate(gate != 0, int64_t{hold_ms} * 1000);
  return 0;
}
