#pragma once

#include <optional>

#include "adas/layer_types.h"
#include "adas_svc/base/host_records.h"

namespace zq::rpc {

/// What `_FACE_FEATURE_INFO::nErrorCode` says of a feature.
enum FaceError : int32_t {
  kFaceOk = 0,
  kFaceFailed = 1,
  kFaceMissing = 2,
  kFaceSlanted = 3,
};

/// A yaw this small is the 0 that stands for no measurement.
inline constexpr float kUnmeasuredYawDeg = 1e-8f;

/// Rates how squarely and how centrally the camera sees a face: 255 at best, 1 at worst or when
/// the face touches the image's border, 0 when the feature is not valid.
tagAsiDsmFrontalEstimate CalibFaceFrontal(const _FACE_FEATURE_INFO& face);

/// One feature from the algorithm layer, as it is offered to every activity in turn.
class FaceSample {
 public:
  explicit FaceSample(const _FACE_FEATURE_INFO& feature) : face(feature) {}

  /// Worked out when it is first asked for.
  const tagAsiDsmFrontalEstimate& Frontal() {
    if (!m_FrontalEstimate) m_FrontalEstimate = CalibFaceFrontal(face);
    return *m_FrontalEstimate;
  }

  _FACE_FEATURE_INFO face;

 private:
  std::optional<tagAsiDsmFrontalEstimate> m_FrontalEstimate;
};

/// Logs a feature with all its values; null does nothing.
void PrintFaceFeature(const _FACE_FEATURE_INFO* face);

}  // namespace zq::rpc
