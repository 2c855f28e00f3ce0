#include "src/pipeline/track/sign_hold.h"

#include <algorithm>

#include "src/common/print.h"
#include "src/common/tsr_codes.h"

namespace qm::pipeline {
namespace {

// Half a step of the pace's jitter, so that the last frame of the hold is not lost to it.
constexpr int64_t kHoldJitterMs = 60;
constexpr int16_t kTrafficSignType = 7;
constexpr float kHeldSignScore = 0.9f;

// A sign is shown at a fixed place, not where it stands.
void MoveToDisplayPoint(_AD_OBJECT_DETECT* sign) {
  sign->nTop = sign->nBottom = 100;
  sign->nLeft = sign->nRight = 320;
}

}  // namespace

void SpeedSignHold::QmTsrShowDelay(out_info* frame) {
  const int64_t time_ms = frame->tOutInfo.llTimeStamp;
  _AD_OBJECT_DETECT* const end = frame->tObject + frame->nObjectNum;
  _AD_OBJECT_DETECT* const sign = std::find_if(
      frame->tObject, end, [](const auto& object) { return IsSpeedSignCode(object.nClass); });
  if (sign != end) {
    m_nTsrTimeMs = time_ms;
    m_nTsrValue = sign->nClass;
    MoveToDisplayPoint(sign);
    return;
  }

  const int64_t age_ms = time_ms - m_nTsrTimeMs;
  if (m_nTsrValue == 0 || age_ms <= 0 || age_ms > kHoldMs + kHoldJitterMs) return;
  if (frame->nObjectNum == kMaxListObjects) return;
  _AD_OBJECT_DETECT& held = frame->tObject[frame->nObjectNum++] = {};
  held.nType = kTrafficSignType;
  held.nClass = m_nTsrValue;
  held.fScore = kHeldSignScore;
  MoveToDisplayPoint(&held);
  QM_DEBUG("nFrameIndex=%u,m_nTsrValue=%d\n", frame->tOutInfo.nFrameIndex, m_nTsrValue);
}

}  // namespace qm::pipeline
