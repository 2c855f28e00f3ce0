#include "adas_svc/algo/face/driver_change.h"

#include <cinttypes>
#include <cmath>

#include "adas_svc/algo/face/face_sample.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// A result without a face has no angles.
constexpr float kNoAngleDeg = 0.0001f;
// One or two stray detections in an empty cab are not a driver.
constexpr int kFeaturesToConfirmReturn = 6;
constexpr uint64_t kShortAbsenceMs = 10'000;

// What the layer answers for an empty feature, with a margin.
constexpr float kNoSimilarity = 0.001f;

bool LooksAhead(const _FACE_FEATURE_INFO& face) {
  constexpr float kLookingAheadDeg = 10.0f;
  const float yaw_deg = std::abs(face.yaw);
  return yaw_deg > kUnmeasuredYawDeg && yaw_deg < kLookingAheadDeg;
}

}  // namespace

void LogoutMonitor::CheckLogout(const _FACE_FEATURE_INFO& face) {
  const uint64_t now_ms = osal::get_tickcount64();
  if (std::abs(face.yaw) < kNoAngleDeg && std::abs(face.pitch) < kNoAngleDeg) {
    if (m_LossFaceCnt++ == 0) m_LossFaceTime = now_ms;
    m_FaceBackCnt = 0;
    ZQ_LOG_DETAIL("Faceid:LossFaceCnt=%d,LossFaceTime=%" PRIu64, m_LossFaceCnt, m_LossFaceTime);
    return;
  }
  if (m_LossFaceCnt <= 0) {
    ZQ_LOG_DETAIL("Faceid:LossFaceCnt<=0");
    return;
  }
  if (++m_FaceBackCnt < kFeaturesToConfirmReturn) return;

  m_LossFaceCnt = 0;
  const uint64_t away_ms = now_ms - m_LossFaceTime;
  const bool logged_out = away_ms > kShortAbsenceMs;
  if (logged_out) m_LogoutStatus = kReturned;
  ZQ_LOG_DETAIL("Faceid:LossFaceDiff=%" PRIu64 "ms%c10s,LogoutStatus=%d", away_ms,
                logged_out ? '>' : '<', m_LogoutStatus);
}

bool FirstDriverComparison::CacheFaceInfo(const _FACE_FEATURE_INFO& face, uint32_t drive_count) {
  if (m_CallCnt++ % 9 == 0) {
    ZQ_LOG_DETAIL("Fea(%d,%d,%f,%f)", face.nErrorCode, face.nFaceNum, face.pitch, face.yaw);
  }
  if (face.nErrorCode != kFaceOk || !LooksAhead(face)) return false;
  if (!m_FirstFeatureCached && drive_count == 1) {
    m_FacefeatureFirst = face;
    m_FirstFeatureCached = true;
    ZQ_LOG_DETAIL("Faceid: Info[faceid]:Save m_FacefeatureFirst");
    return false;
  }
  if (!m_Logout.IsPending() || drive_count <= 1) return false;
  m_FacefeatureSecond = face;
  m_Logout.MarkHandled();
  ZQ_LOG_DETAIL("Faceid: m_LogoutStatus %d. Save m_FacefeatureSecond", m_Logout.status());
  return true;
}

bool FirstDriverComparison::IsFaceChanged(float threshold) const {
  if (!LooksAhead(m_FacefeatureSecond)) {
    ZQ_LOG_DETAIL("Faceid: fYaw %f", m_FacefeatureSecond.yaw);
    return false;
  }
  float similarity = 0.0f;
  if (const int error = m_Tools.OnGetFaceVerify(m_FacefeatureFirst.fFaceFeature,
                                                m_FacefeatureSecond.fFaceFeature, &similarity)) {
    ZQ_LOG_ERROR("Faceid:Faceverify ret %d", error);
    return false;
  }
  ZQ_LOG_DETAIL("Faceid: fSimilarity: %f,m_SimilarityThdDown: %f", similarity, threshold);
  return similarity < threshold && similarity > kNoSimilarity;
}

}  // namespace zq::rpc
