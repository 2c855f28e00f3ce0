#include "adas_svc/algo/face/changed_face_capture.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "adas_svc/algo/host_reports.h"
#include "adas_svc/base/file_util.h"
#include "adas_svc/base/host_link.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kTickTimer = 1;
constexpr uint32_t kTickMs = 3000;
constexpr uint32_t kTicksPerAttempt = 10;
constexpr int kMaxUnansweredTicks = 3;
constexpr float kMaxYawDeg = 45.0f;
constexpr float kNoSimilarity = 1e-8f;

constexpr size_t kMaxPictureBytes = 512'000;
constexpr std::string_view kOldDriverPicture = "/var/run/change1.jpg";
constexpr std::string_view kNewDriverPicture = "/var/run/change2.jpg";

/// The two paths follow, without terminators.
constexpr CVemla_DriverChangeHead kDriverChangeHead = {
    {0, 1},
    2,
    {},
    {static_cast<uint32_t>(kOldDriverPicture.size()),
     static_cast<uint32_t>(kNewDriverPicture.size())}};

bool WritePicture(std::string_view device_path, const std::vector<uint8_t>& jpeg) {
  const std::string path(device_path);
  if (WriteFile(path, static_cast<int>(jpeg.size()), jpeg.data())) return true;
  ZQ_LOG_ERROR("FCH:Create %s failed", path.c_str());
  return false;
}

/// Six copies take turns, so that the last few drivers can still be looked up.
std::string NextBackupPath() {
  static std::atomic<unsigned> changes{0};
  return "/var/run/Changedface" + std::to_string(++changes % 6) + ".jpg";
}

}  // namespace

ChangedFaceCapture::ChangedFaceCapture(FaceTools& tools, const DriverFrame& frame,
                                       LogoutMonitor& logout, std::string directory)
    : m_Tools(tools),
      m_Frame(frame),
      m_Logout(logout),
      m_Directory(std::move(directory)),
      m_PrevDriver(ReadFacePic(m_Directory)) {
  m_TimeUp.SetDuration(kTickTimer, kTickMs);
}

void ChangedFaceCapture::ShouldJudgeChange() {
  if (std::exchange(m_FirstStart, false)) {
    StartCapture();
    ZQ_LOG_DETAIL("FCH:First start0");
  } else if (m_Logout.IsPending() && !m_ChgCapturing) {
    StartCapture();
    m_Logout.MarkHandled();
    ZQ_LOG_DETAIL("FCH:Start0");
  }
}

void ChangedFaceCapture::StartCapture() {
  m_CandCnt = 0;
  m_CandQuality = 0;
  m_ChgMaxSim = 0.0f;
  StartAttempt(0);
  m_ChgCapturing = true;
}

void ChangedFaceCapture::StartAttempt(int attempt) {
  m_Progress = {attempt, kTicksPerAttempt};
  m_ChgTickCnt = 0;
  m_ChgProcessed = false;
  m_ChgUsableFace = false;
}

bool ChangedFaceCapture::IsCacheChangedFace() {
  if (!m_ChgCapturing) return false;
  if (m_Progress.ticks_left > 0 && m_TimeUp.IsTimeUp(kTickTimer)) {
    --m_Progress.ticks_left;
    if (++m_ChgTickCnt % 3 == 0) {
      ZQ_LOG_DETAIL("FCH:Will cap%d_%u", m_Progress.attempt, m_Progress.ticks_left);
    }
    m_ChgProcRequest = true;
    return true;
  }
  if (!m_ChgProcessed && m_ChgTickCnt > kMaxUnansweredTicks) {
    m_ChgCapturing = false;
    ZQ_LOG_ERROR("FCH:Stop%d_%u,not callback", m_Progress.attempt, m_Progress.ticks_left);
  }
  return false;
}

void ChangedFaceCapture::CacheChangedFaceProc(FaceSample& sample, float threshold) {
  if (!std::exchange(m_ChgProcRequest, false) || !m_ChgCapturing) return;
  m_ChgProcessed = true;

  const Likeness likeness =
      IsUsable(sample.face) ? CompareWithRecord(sample.face, threshold) : Likeness::kUnknown;
  if (likeness == Likeness::kSameDriver) {
    m_ChgCapturing = false;
    return;
  }
  if (likeness == Likeness::kOtherDriver) KeepCandidate(sample);

  if (m_CandCnt == DriverRecord::kFeatureCount) {
    SaveChangedFace(threshold);
    m_ChgCapturing = false;
  } else if (m_Progress.ticks_left == 0) {
    EndAttempt();
  }
}

bool ChangedFaceCapture::IsUsable(const _FACE_FEATURE_INFO& face) const {
  const auto [attempt, ticks_left] = m_Progress;
  if (face.nErrorCode != kFaceOk) {
    ZQ_LOG_DETAIL("FCH:Wrong%d_%u feat code=%d", attempt, ticks_left, face.nErrorCode);
    return false;
  }
  const float yaw_deg = std::abs(face.yaw);
  if (yaw_deg > kUnmeasuredYawDeg && yaw_deg <= kMaxYawDeg) return true;
  ZQ_LOG_DETAIL("FCH:Bad%d_%u fYaw=%f", attempt, ticks_left, face.yaw);
  return false;
}

ChangedFaceCapture::Likeness ChangedFaceCapture::CompareWithRecord(const _FACE_FEATURE_INFO& face,
                                                                   float threshold) {
  if (!m_PrevDriver) return Likeness::kOtherDriver;
  const auto [attempt, ticks_left] = m_Progress;
  Likeness likeness = Likeness::kUnknown;
  int index = 0;
  for (const FaceFeature& stored : m_PrevDriver->features) {
    float similarity = 0.0f;
    if (const int error = m_Tools.OnGetFaceVerify(face.fFaceFeature, stored.data(), &similarity)) {
      ZQ_LOG_DETAIL("FCH:Bad%d_%u_%d verify ret %d,yaw=%f", attempt, ticks_left, index, error,
                    face.yaw);
    } else if (similarity <= kNoSimilarity) {
      ZQ_LOG_DETAIL("FCH:Bad%d_%u_%d sim=%f,yaw=%f", attempt, ticks_left, index, similarity,
                    face.yaw);
    } else if (similarity >= threshold) {
      ZQ_LOG_DETAIL("FCH:*****WARNING[faceid]:FACEID NOT_CHANGED !!!%d_%u_%d,%f>=%f,yaw=%f*****",
                    attempt, ticks_left, index, similarity, threshold, face.yaw);
      return Likeness::kSameDriver;
    } else {
      m_ChgMaxSim = std::max(m_ChgMaxSim, similarity);
      likeness = Likeness::kOtherDriver;
    }
    ++index;
  }
  return likeness;
}

void ChangedFaceCapture::KeepCandidate(FaceSample& sample) {
  m_ChgUsableFace = true;
  std::copy_n(sample.face.fFaceFeature, ASI_FACE_FEATURE_LENGTH,
              m_Candidate.features[m_CandCnt++].begin());
  const uint8_t quality = sample.Frontal().uQuality;
  if (quality < m_CandQuality) return;
  ZQ_LOG_DETAIL("FCH:Quality%d_%u:%u->%u,yaw=%f", m_Progress.attempt, m_Progress.ticks_left,
                m_CandQuality, quality, sample.face.yaw);
  m_CandQuality = quality;
  m_Frame.CopyTo(m_CandPicture);
}

void ChangedFaceCapture::EndAttempt() {
  const auto candidates = static_cast<int>(m_CandCnt);
  if (m_ChgUsableFace) {
    StartAttempt(m_Progress.attempt + 1);
    ZQ_LOG_DETAIL("FCH:Start%d,changedInd=%d", m_Progress.attempt, candidates);
  } else {
    m_ChgCapturing = false;
    ZQ_LOG_ERROR("FCH:Stop%d_%u,bad face. ChangedInd=%d", m_Progress.attempt, m_Progress.ticks_left,
                 candidates);
  }
}

void ChangedFaceCapture::SaveChangedFace(float threshold) {
  CMemBlock jpeg;
  m_Tools.OnYuvToJpg(m_CandPicture.pixels.data(), LumaPicture::kWidth, LumaPicture::kHeight, jpeg);
  m_Candidate.picture.assign(jpeg.View().begin(), jpeg.View().end());

  constexpr auto kFeatures = static_cast<unsigned>(DriverRecord::kFeatureCount);
  constexpr auto kLength = static_cast<unsigned>(ASI_FACE_FEATURE_LENGTH);
  const auto [attempt, ticks_left] = m_Progress;
  // A full or read-only disk must not hide a change: the record in memory serves until a restart.
  const bool saved = WriteDriverRecord(m_Directory, m_Candidate, m_Progress);
  if (!saved) {
    ZQ_LOG_ERROR("FCH:Stop%d_%u,save fea%u_%u failed", attempt, ticks_left, kFeatures, kLength);
  }
  if (m_PrevDriver) {
    ReportChange(m_PrevDriver->picture, threshold);
  } else if (saved) {
    ZQ_LOG_DETAIL("FCH:Stop%d_%u,create fea%u_%u success", attempt, ticks_left, kFeatures, kLength);
  }
  m_PrevDriver = m_Candidate;
}

void ChangedFaceCapture::ReportChange(const std::vector<uint8_t>& old_picture,
                                      float threshold) const {
  const std::vector<uint8_t>& new_picture = m_Candidate.picture;
  const auto [attempt, ticks_left] = m_Progress;
  const auto old_size = static_cast<unsigned>(old_picture.size());
  const auto new_size = static_cast<unsigned>(new_picture.size());
  if (std::min(old_size, new_size) == 0 || std::max(old_size, new_size) > kMaxPictureBytes) {
    ZQ_LOG_DETAIL("FCH:*****WARNING[faceid]:FACEID CHANGED !!!%d_%u, Bad size=%u_%u, %f<%f*****",
                  attempt, ticks_left, old_size, new_size, m_ChgMaxSim, threshold);
    return;
  }
  if (!WritePicture(kOldDriverPicture, old_picture)) {
    ZQ_LOG_DETAIL(
        "FCH:*****WARNING[faceid]:FACEID CHANGED !!!%d_%u, Bad temp. Size=%u_%u,%f<%f*****",
        attempt, ticks_left, old_size, new_size, m_ChgMaxSim, threshold);
    return;
  }
  ZQ_LOG_DETAIL("FCH:*****WARNING[faceid]:FACEID CHANGED !!!%d_%u,size=%u_%u,%f<%f*****", attempt,
                ticks_left, old_size, new_size, m_ChgMaxSim, threshold);
  WritePicture(kNewDriverPicture, new_picture);
  zx_server_send_capi_common_ind(ASI_CAPI_DRIVER_CHANGE_IND,
                                 JoinBytes({BytesOf(kDriverChangeHead),
                                            {kOldDriverPicture.data(), kOldDriverPicture.size()},
                                            {kNewDriverPicture.data(), kNewDriverPicture.size()}}));
  WritePicture(NextBackupPath(), old_picture);
}

}  // namespace zq::rpc
