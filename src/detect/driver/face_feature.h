#pragma once

#include <array>
#include <cstdint>

#include "src/detect/network/tensor.h"

namespace qm::detect {

constexpr size_t kFaceFeatureSize = 512;

/// The feature vector of the face last seen, and that of a registered face to compare it with.
/// One thread at a time.
class FaceFeatures {
 public:
  void Reset() { *this = FaceFeatures(); }
  void ForgetFace() { m_fFaceFeature.fill(0.0f); }

  /// Takes the feature network's output. A layer that is too short leaves a zero vector, which
  /// matches nobody, and gives false.
  bool GetFaceVerificationFeature(const Tensor& layer);

  /// Both take `kFaceFeatureSize` values, and give -1 for a null pointer.
  int GetFaceFeature(float* feature) const;
  int SaveRegisterFaceFeature(const float* feature);

  /// Ids are positive; -1 for another.
  int SetRegisterFaceID(int32_t id);

  /// The cosine between the two vectors; 0 when either is zero.
  [[nodiscard]] float MatchFaceFeature() const;

 private:
  using Feature = std::array<float, kFaceFeatureSize>;

  Feature m_fFaceFeature{};
  Feature m_fRegisterFaceFeature{};
  int32_t m_nRegisterFaceID = 0;
};

}  // namespace qm::detect
