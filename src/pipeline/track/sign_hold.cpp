#include "src/pipeline/track/sign_hold.h"

#include <algorithm>

#include "src/common/print.h"
#include "src/common/tsr_codes.h"

namespace qm::pipeline {
namespace {

constexpr uint32_t kHoldFrames = 25;
constexpr int16_t kTrafficSignType = 7;
constexpr float kHeldSignScore = 0.9f;

// A sign is shown at a fixed place, not where it stands.
void MoveToDisplayPoint(_AD_OBJECT_DETECT* sign) {
  sign->nTop = sign->nBottom = 100;
  sign->nLeft = sign->nRight = 320;
}

}  // namespace

void SpeedSignHold::QmTsrShowDelay(out_info* frame) {
  const uint32_t frame_index = frame->tOutInfo.nFrameIndex;
  _AD_OBJECT_DETECT* const end = frame->tObject + frame->nObjectNum;
  _AD_OBJECT_DETECT* const sign = std::find_if(
      frame->tObject, end, [](const auto& object) { return IsSpeedSignCode(object.nClass); });
  if (sign != end) {
    m_nTsrFrameIndex = frame_index;
    m_nTsrValue = sign->nClass;
    MoveToDisplayPoint(sign);
    return;
  }

  const uint32_t age = frame_index - m_nTsrFrameIndex;
  if (m_nTsrValue == 0 || age == 0 || age > kHoldFrames) return;
  if (frame->nObjectNum == kMaxListObjects) return;
  _AD_OBJECT_DETECT& held = frame->tObject[frame->nObjectNum++] = {};
  held.nType = kTrafficSignType;
  held.nClass = m_nTsrValue;
  held.fScore = kHeldSignScore;
  MoveToDisplayPoint(&held);
  QM_DEBUG("nFrameIndex=%d,m_nTsrValue=%d\n", frame_index, m_nTsrValue);
}

}  // namespace qm::pipeline
