#include "adas_svc/algo/face/face_identifier.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <iterator>

#include "adas_svc/algo/face/face_sample.h"
#include "adas_svc/algo/host_reports.h"
#include "adas_svc/base/file_util.h"
#include "adas_svc/base/host_link.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint64_t kTimeoutMs = 10'000;
// Beyond this head angle a feature no longer resembles the registered, frontal ones.
constexpr float kMaxHeadAngleDeg = 30.0f;
// Below this, another look at the same face will not make it match.
constexpr float kHopelessSimilarity = 0.65f;

void LogFeaturePair(int index, const float* registered, const float* current) {
  ZQ_LOG_DETAIL("Faceid:FaceFeatureList[%d].fFaceFeature[%f,%f,%f,%f,%f]", index, registered[0],
                registered[1], registered[2], registered[3], registered[4]);
  ZQ_LOG_DETAIL("Faceid:FacefeatureCur.fFaceFeature[%f,%f,%f,%f,%f]", current[0], current[1],
                current[2], current[3], current[4]);
}

}  // namespace

void FaceIdentifier::SetDrivers(const fid_All_FEATURELIST& list) {
  m_FaceFeatureList.clear();
  ZQ_LOG_DETAIL("Faceid: UpdateAllFeatureList uDriverNum %d, pdata:%p, PerListSize %d",
                static_cast<int>(list.drivers.size()),
                static_cast<const void*>(list.drivers.data()),
                static_cast<int>(sizeof(fid_FEATURELIST)));
  for (const fid_FEATURELIST& driver : list.drivers) UpdateFeatureList(driver);
}

void FaceIdentifier::UpdateFeatureList(const fid_FEATURELIST& driver) {
  const size_t length = driver.uFeatureLen;
  ZQ_LOG_DETAIL("Faceid: UpdateAllFeatureList DriverId %d, featureNum %d, pdata:%p, len %d",
                static_cast<int>(driver.uDriverId), static_cast<int>(driver.featureNum),
                static_cast<const void*>(driver.pFeatureData),
                static_cast<int>(length * sizeof(float)));
  const size_t room = length == 0 ? 0 : std::size(driver.pFeatureData) / length;
  for (size_t i = 0; i < std::min<size_t>(driver.featureNum, room); ++i) {
    AddFacefeature(static_cast<int>(driver.uDriverId), driver.pFeatureData + i * length, length);
  }
  ZQ_LOG_DETAIL("Faceid: UpdateFeatureList done");
}

void FaceIdentifier::AddFacefeature(int driver_id, const float* values, size_t length) {
  Registered& entry = m_FaceFeatureList.emplace_back(Registered{driver_id, {}});
  std::copy_n(values, std::min<size_t>(length, ASI_FACE_FEATURE_LENGTH), entry.feature);
  ZQ_LOG(kLogTrace, "Faceid: fFaceFeature[%f,%f,%f,%f,%f]", entry.feature[0], entry.feature[1],
         entry.feature[2], entry.feature[3], entry.feature[4]);
}

void FaceIdentifier::Start() {
  if (IsRunning()) ZQ_LOG_ERROR("Not finished");
  m_StartRequestMs.Post(osal::get_tickcount64());
}

void FaceIdentifier::Stop() {
  m_StartRequestMs.Take();
  m_Identifying = false;
}

void FaceIdentifier::TakeStartRequest() {
  const std::optional<uint64_t> start_ms = m_StartRequestMs.Take();
  if (!start_ms) return;
  m_Identifying = true;
  m_IdentifyStartTime = *start_ms;
  m_DetectReported = false;
  m_TryCnt = 0;
}

int FaceIdentifier::RunFaceid(_FACE_FEATURE_INFO& face, float threshold, uint32_t frame_count) {
  TakeStartRequest();
  if (!m_Identifying || !m_Frame.HasPictureSince(m_IdentifyStartTime)) return 0;

  Match best;
  const int verdict = IsInFaceDb(face, threshold, frame_count, best);
  ++m_TryCnt;
  const uint64_t elapsed_ms = osal::get_tickcount64() - m_IdentifyStartTime;
  if (face.nFaceNum > 0 && !m_DetectReported) {
    LogOutcome(X_LOG_DETAIL, "FACEID DETECTED ", best, threshold, elapsed_ms);
    IndRecongData(kFaceDetected, best, false);
    m_DetectReported = true;
  }
  return ActOn(verdict, best, threshold, elapsed_ms);
}

int FaceIdentifier::IsInFaceDb(_FACE_FEATURE_INFO& face, float threshold, uint32_t frame_count,
                               Match& best) {
  if (std::abs(face.pitch) > kMaxHeadAngleDeg || std::abs(face.yaw) > kMaxHeadAngleDeg) {
    face.nErrorCode = kFaceSlanted;
  }
  if (m_FaceFeatureList.empty()) return kListEmpty;
  switch (face.nErrorCode) {
    case kFaceOk:
      break;
    case kFaceFailed:
      return kFeatureFailed;
    case kFaceMissing:
      return kNoFace;
    case kFaceSlanted:
      return kSlanted;
    default:
      return kFeatureUnusable;
  }
  if (face.nFaceNum == 0) return kNoFace;

  int verdict = kNotFound;
  for (size_t i = 0; i < m_FaceFeatureList.size(); ++i) {
    const Registered& entry = m_FaceFeatureList[i];
    float similarity = 0.0f;
    if (const int error = m_Tools.OnGetFaceVerify(entry.feature, face.fFaceFeature, &similarity)) {
      ZQ_LOG_ERROR("Faceid: GetFaceVerify ret: %d", error);
      verdict = error;
      continue;
    }
    ZQ_LOG(kLogTrace, "Faceid:Similarity=%f", similarity);
    if (similarity > best.similarity) best = {entry.driver_id, similarity};
    if (similarity >= threshold) {
      ZQ_LOG_DETAIL("Faceid:Similarity=%f > SimilarityThdUp:%f", similarity, threshold);
      return kFound;
    }
    if (frame_count % 210 == 0) {
      LogFeaturePair(static_cast<int>(i), entry.feature, face.fFaceFeature);
    }
  }
  return verdict;
}

int FaceIdentifier::ActOn(int verdict, const Match& best, float threshold, uint64_t elapsed_ms) {
  const bool timed_out = elapsed_ms >= kTimeoutMs;
  const uint64_t elapsed_s = elapsed_ms / 1000;
  const auto list_size = static_cast<int>(m_FaceFeatureList.size());

  if (verdict == kFound) {
    LogOutcome(X_LOG_DETAIL, "FACEID FOUND ", best, threshold, elapsed_ms);
    Finish(kFound, best);
  } else if (verdict == kListEmpty) {
    ZQ_LOG_INFO("Faceid:*****WARNING[faceid]:Driver list empty!!! TryCnt=%d,t=%" PRIu64 "s",
                m_TryCnt, elapsed_s);
    Finish(kNotFound, best);
  } else if (verdict == kSlanted && !timed_out) {
    ZQ_LOG_INFO("Faceid:*****WARNING[faceid]:FACE SLANT !!!  ReTryCnt=%d,t=%" PRIu64 "s", m_TryCnt,
                elapsed_s);
  } else if (verdict == kSlanted) {
    ZQ_LOG_INFO("Faceid:*****WARNING[faceid]:FACE SLANT !!! Listsize=%d,TryCnt=%d,t=%" PRIu64 "s",
                list_size, m_TryCnt, elapsed_s);
    Finish(kSlanted, best);
  } else if (!timed_out) {
    if (verdict != kNoFace && best.similarity < kHopelessSimilarity) {
      LogOutcome(X_LOG_ERROR, " wrong -2", best, threshold, elapsed_ms);
      Finish(kNotFound, {});
    }
    ZQ_LOG_DETAIL("Faceid:error=%d,Try=%d", verdict, m_TryCnt);
    return -1;
  } else if (verdict == kNoFace) {
    ZQ_LOG_INFO("Faceid:*****WARNING[faceid]:NO FACE !!! Listsize=%d,TryCnt=%d,t=%" PRIu64 "s",
                list_size, m_TryCnt, elapsed_s);
    Finish(kNoFace, {});
  } else {
    LogOutcome(X_LOG_ERROR, " wrong -3", best, threshold, elapsed_ms);
    Finish(kNotFound, {});
  }
  return 0;
}

void FaceIdentifier::LogOutcome(int severity, const char* outcome, const Match& best,
                                float threshold, uint64_t elapsed_ms) const {
  ZQ_LOG(
      severity,
      "Faceid:*****WARNING[faceid]:%s!!! Listsize=%d,Id=%d,Sim=%f,SimThdUp=%f,TryCnt=%d,t=%" PRIu64
      "s",
      outcome, static_cast<int>(m_FaceFeatureList.size()), best.driver_id, best.similarity,
      threshold, m_TryCnt, elapsed_ms / 1000);
}

// A start that arrives meanwhile stays in the mailbox and gets an answer of its own.
void FaceIdentifier::Finish(Verdict verdict, const Match& match) {
  m_Identifying = false;
  IndRecongData(verdict, match, true);
}

void FaceIdentifier::IndRecongData(Verdict verdict, const Match& match, bool with_picture) {
  ReportAlive(Activity::kRecognitionSent);
  LumaPicture picture;
  m_Frame.CopyTo(picture);
  CMemBlock jpeg;
  m_Tools.OnYuvToJpg(picture.pixels.data(), LumaPicture::kWidth, LumaPicture::kHeight, jpeg);
  if (jpeg.GetLen() > 0) {
    WriteFile("/tmp/faceid.jpg", static_cast<int>(jpeg.GetLen()), jpeg.Get());
  }

  FidRecogResult head{};
  head.isMatched = static_cast<uint32_t>(verdict);
  head.similarity = match.similarity;
  head.uMatchedId = static_cast<uint32_t>(match.driver_id);
  head.imgDataSize = with_picture ? jpeg.GetLen() : 0;
  const SharedBytes record = JoinBytes({BytesOf(head), jpeg.View().Sub(0, head.imgDataSize)});
  ZQ_LOG_DETAIL(
      "Faceid: pRecogResult->isMatched %d, pRecogResult->uMatchedId %d,pRecogResult->similarity "
      "%f, imgDataSize:%d,datalen=%u",
      verdict, match.driver_id, match.similarity, static_cast<int>(head.imgDataSize),
      static_cast<unsigned>(record->size()));
  zx_server_ind_fidrecog_info(record);
}

}  // namespace zq::rpc
