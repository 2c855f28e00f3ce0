#include "adas_svc/algo/face/face_sample.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "adas_svc/base/zq_tool.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

/// A fault costs quality with its square, up to its full share at the limit.
struct Penalty {
  double share;
  double limit;

  [[nodiscard]] double Of(double fault_squared) const {
    const double limit_squared = limit * limit;
    return fault_squared <= limit_squared ? share * fault_squared / limit_squared : share;
  }
};

constexpr Penalty kOffCentrePx{0.3, 200};
constexpr Penalty kPitchDeg{0.3, 15};
constexpr Penalty kYawDeg{0.4, 60};

// A box this near the border is probably cut off.
constexpr int kBorderPx = 5;

double Squared(double value) { return value * value; }

}  // namespace

tagAsiDsmFrontalEstimate CalibFaceFrontal(const _FACE_FEATURE_INFO& face) {
  tagAsiDsmFrontalEstimate estimate{};
  if (face.nErrorCode != kFaceOk) {
    ZQ_LOG_DETAIL("FaceId: ErrorCode: %d", face.nErrorCode);
    return estimate;
  }
  const auto [left, top, right, bottom] = face.bbox;
  estimate.fPitch = face.pitch;
  estimate.fYaw = face.yaw;
  estimate.uCenterX = static_cast<uint16_t>(left + (right - left) / 2);
  estimate.uCenterY = static_cast<uint16_t>(top + (bottom - top) / 2);
  estimate.uWidth = ASI_REFERENCE_WIDTH;
  estimate.uHeight = ASI_REFERENCE_HEIGHT;
  estimate.uQuality = 1;
  if (left <= kBorderPx || right >= ASI_REFERENCE_WIDTH - kBorderPx || top <= kBorderPx ||
      bottom >= ASI_REFERENCE_HEIGHT - kBorderPx) {
    ZQ_LOG_DETAIL("Faceid:out of side,xmin=%d,xmax=%d,ymin=%d,ymax=%d", left, right, top, bottom);
    return estimate;
  }

  const double off_centre_squared = Squared(estimate.uCenterX - ASI_REFERENCE_WIDTH / 2.0) +
                                    Squared(estimate.uCenterY - ASI_REFERENCE_HEIGHT / 2.0);
  const auto loss =
      static_cast<float>(kPitchDeg.Of(Squared(face.pitch)) + kYawDeg.Of(Squared(face.yaw)) +
                         kOffCentrePx.Of(off_centre_squared));
  const float quality = (1.0f - loss) * 255.0f;
  estimate.uQuality = static_cast<uint8_t>(std::max(quality, 1.0f));
  ZQ_LOG_DETAIL("Faceid:Center(%d,%d),FaceQuality=%d,Reciprocal=%f,Quality=%f", estimate.uCenterX,
                estimate.uCenterY, estimate.uQuality, loss, quality);
  return estimate;
}

void PrintFaceFeature(const _FACE_FEATURE_INFO* face) {
  if (face == nullptr) return;
  const auto [left, top, right, bottom] = face->bbox;
  ZQ_LOG_DETAIL(
      "Faceid: pFaceFeatureInfo nErrorCode:%d, nFaceNum %d, bbox(%d,%d,%d,%d), pitch:%f, yaw:%f",
      face->nErrorCode, face->nFaceNum, left, top, right, bottom, face->pitch, face->yaw);
  std::string values;
  for (const float value : face->fFaceFeature) values += ZqTool::Str_Format("%.3f,", value);
  ZQ_LOG_DETAIL("Faceid: fFaceFeature:[%s]", values.c_str());
}

}  // namespace zq::rpc
