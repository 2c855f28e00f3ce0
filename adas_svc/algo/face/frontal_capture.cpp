#include "adas_svc/algo/face/frontal_capture.h"

#include <cinttypes>
#include <utility>

#include "adas_svc/algo/host_reports.h"
#include "adas_svc/base/host_link.h"
#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint32_t kTickTimer = 0;
constexpr uint32_t kTickMs = 1000;
constexpr uint8_t kHighQuality = 210;

// Long captures end this much early, so that the picture arrives within the time asked for.
constexpr int kAnswerMarginS = 5;
constexpr int kLongCaptureS = 15;

}  // namespace

FrontalCapture::FrontalCapture(FaceTools& tools, DriverFrame& frame)
    : m_Tools(tools), m_Frame(frame) {
  m_TimeUp.SetDuration(kTickTimer, kTickMs);
}

void FrontalCapture::Start(uint8_t duration_s) {
  const Request request{duration_s, osal::get_tickcount64()};
  m_Frame.BeginWatch();
  m_Request.Post(request);
  ZQ_LOG_DETAIL("Faceid:uTime=%u,start=%" PRIu64, duration_s, request.start_ms);
}

void FrontalCapture::TakeRequest() {
  const std::optional<Request> request = m_Request.Take();
  if (!request) return;
  m_FrontalCapturing = true;
  m_Running = *request;
  m_TimeUp.FindObj(kTickTimer).stamp_ms = static_cast<uint32_t>(request->start_ms);
  m_SecondsLeft = request->duration_s;
  m_CaptureTickCnt = 0;
  m_TimerExpiries = 0;
  m_CaptureResponded = false;
  m_BestQuality = 0;
  if (!m_Best) m_Best.emplace();
  m_HasBest = false;
}

bool FrontalCapture::IsProccessFrontalCapture() {
  m_MayGiveUp = false;
  TakeRequest();
  if (!m_FrontalCapturing) return false;
  if (m_TimeUp.IsTimeUp(kTickTimer)) {
    ++m_TimerExpiries;
    if (m_SecondsLeft > 0) {
      --m_SecondsLeft;
      if (++m_CaptureTickCnt % 3 == 0) ZQ_LOG_DETAIL("Faceid: Will cap");
      return true;
    }
  }
  m_MayGiveUp = true;
  if (m_IdleCalls++ % 18 == 0) ZQ_LOG_DETAIL("Faceid: Will not cap");
  return false;
}

void FrontalCapture::GiveUpIfUnanswered() {
  if (!std::exchange(m_MayGiveUp, false) || !m_FrontalCapturing) return;
  if (m_CaptureResponded ? !IsLastRequestOverdue() : !HasWaitedInVain()) return;
  ZQ_LOG_DETAIL("Faceid:No res, response...");
  // Without any answer, the newest frame is as good as any.
  if (!m_CaptureResponded && m_Frame.HasPictureSince(m_Running.start_ms)) KeepFrame();
  Finish();
}

bool FrontalCapture::IsLastRequestOverdue() const {
  return m_SecondsLeft == 0 && m_TimerExpiries > m_CaptureTickCnt;
}

bool FrontalCapture::HasWaitedInVain() const {
  const int duration_s = m_Running.duration_s;
  const int limit = duration_s > kAnswerMarginS ? duration_s - kAnswerMarginS : duration_s;
  // The first request is given until the second is due, however soon the limit comes.
  const bool first_had_its_tick = m_CaptureTickCnt == 0 || m_TimerExpiries > 1;
  return !m_CaptureResponded && m_CaptureTickCnt >= limit && first_had_its_tick;
}

void FrontalCapture::CompareFaceFrontalLevel(FaceSample& sample) {
  if (!m_FrontalCapturing || !m_Frame.HasPictureSince(m_Running.start_ms)) return;
  m_CaptureResponded = true;
  const uint8_t quality = sample.Frontal().uQuality;
  if (m_SecondsLeft > 0) {
    const bool is_better = quality > m_BestQuality;
    if (m_SecondsLeft % 3 == 0) {
      if (is_better) {
        ZQ_LOG_DETAIL("Faceid: Update quality:%u->%u", m_BestQuality, quality);
      } else {
        ZQ_LOG_DETAIL("Faceid: Unchanged quality:%u", m_BestQuality);
      }
    }
    if (is_better) m_BestQuality = quality;
    // Until there is a face, the newest frame is as good as any.
    if (is_better || m_BestQuality == 0) KeepFrame();
    if (!IsGoodEnough()) return;
  } else if (!m_HasBest) {
    // A feature after the last tick answers the last request, so it belongs to this capture. When
    // no earlier one kept a frame, this one's frame is sent with its own quality (byte 3 = 1 when
    // it holds a face): the host asked for a picture, and a layer that answers the only or last
    // request late would otherwise leave it with none. A frame kept earlier is not replaced.
    m_BestQuality = quality;
    KeepFrame();
  }
  Finish();
}

bool FrontalCapture::IsGoodEnough() const {
  if (m_BestQuality >= kHighQuality) {
    ZQ_LOG_DETAIL("Faceid: High quality %u", m_BestQuality);
    return true;
  }
  const uint64_t elapsed_ms = osal::get_tickcount64() - m_Running.start_ms;
  if (m_Running.duration_s > kLongCaptureS &&
      elapsed_ms / 1000 + kAnswerMarginS >= m_Running.duration_s) {
    ZQ_LOG_DETAIL("Faceid: Ealy end %" PRIu64, elapsed_ms);
    return true;
  }
  return false;
}

void FrontalCapture::KeepFrame() {
  m_Frame.CopyTo(*m_Best);
  m_HasBest = true;
}

void FrontalCapture::Finish() {
  m_FrontalCapturing = false;
  if (!m_Frame.HasArrived()) {
    ZQ_LOG_DETAIL("Faceid:up face imge not received");
  } else if (!m_Frame.WasStored()) {
    ZQ_LOG_DETAIL("Faceid:up face imge not copied");
  }
  ReportAlive(Activity::kCaptureFinished);
  if (!m_HasBest) {
    ZQ_LOG_ERROR("Faceid:up face imge not updated:cpyT=%" PRIu64 ",quality=%u,rqstT=%" PRIu64
                 ",respT=%" PRIu64,
                 m_Best->received_ms, m_BestQuality, m_Running.start_ms, osal::get_tickcount64());
    return;
  }

  CMemBlock jpeg;
  m_Tools.OnYuvToJpg(m_Best->pixels.data(), LumaPicture::kWidth, LumaPicture::kHeight, jpeg);
  const CVemla_PhotoInfoHead head{
      {1, 1, 1}, static_cast<uint8_t>(m_BestQuality != 0 ? 1 : 0), jpeg.GetLen()};
  ZQ_LOG_DETAIL("Faceid:up face imge info uSize=%u,cpyT=%" PRIu64 ",quality=%u,rqstT=%" PRIu64
                ",respT=%" PRIu64,
                head.uJpegSize, m_Best->received_ms, m_BestQuality, m_Running.start_ms,
                osal::get_tickcount64());
  zx_server_send_capi_common_ind(ASI_CAPI_PHOTO_IND, JoinBytes({BytesOf(head), jpeg.View()}));
}

}  // namespace zq::rpc
