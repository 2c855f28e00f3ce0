/*
 * Holds the current face's feature vector beside a registered one and compares them by cosine. A
 * layer that is too short clears the current vector, so that a later match cannot score the
 * previous face in its place.
 */
#include "src/detect/driver/face_feature.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "src/common/print.h"

namespace qm::detect {

bool FaceFeatures::GetFaceVerificationFeature(const Tensor& layer) {
  if (layer.size() < kFaceFeatureSize) {
    ForgetFace();
    return false;
  }
  std::copy_n(layer.data, kFaceFeatureSize, m_fFaceFeature.begin());
  return true;
}

int FaceFeatures::GetFaceFeature(float* feature) const {
  if (feature == nullptr) return -1;
  std::copy(m_fFaceFeature.begin(), m_fFaceFeature.end(), feature);
  return 0;
}

int FaceFeatures::SaveRegisterFaceFeature(const float* feature) {
  if (feature == nullptr) return -1;
  std::copy_n(feature, kFaceFeatureSize, m_fRegisterFaceFeature.begin());
  return 0;
}

int FaceFeatures::SetRegisterFaceID(int32_t id) {
  // A refused id leaves the earlier one in force.
  if (id <= 0) return -1;
  m_nRegisterFaceID = id;
  QM_PRINT("SetRegisterFaceID m_nRegisterFaceID=%d\n", m_nRegisterFaceID);
  return 0;
}

float FaceFeatures::MatchFaceFeature() const {
  const auto dot = [](const Feature& a, const Feature& b) {
    return std::inner_product(a.begin(), a.end(), b.begin(), 0.0f);
  };
  // The cosine needs no normalised input: doubling either vector doubles both the dot product and
  // this divisor. Before both vectors are filled the divisor is 0, and dividing would give NaN.
  const float lengths = std::sqrt(dot(m_fFaceFeature, m_fFaceFeature)) *
                        std::sqrt(dot(m_fRegisterFaceFeature, m_fRegisterFaceFeature));
  return lengths > 0.0f ? dot(m_fFaceFeature, m_fRegisterFaceFeature) / lengths : 0.0f;
}

}  // namespace qm::detect
