#include "adas_svc/base/multi_time_up.h"

#include "platform/clock.h"

namespace zq::rpc {

void CMultiTimeUp::SetDuration(uint32_t id, uint32_t duration_ms) {
  FindObj(id).duration_ms = duration_ms;
  if (m_DefaultDurationMs == 0) m_DefaultDurationMs = duration_ms;
}

void CMultiTimeUp::SetDurationAll(uint32_t duration_ms) {
  m_DefaultDurationMs = duration_ms;
  for (auto& [id, timer] : m_Timers) timer.duration_ms = duration_ms;
}

uint32_t CMultiTimeUp::GetDuration(uint32_t id) { return FindObj(id).duration_ms; }

void CMultiTimeUp::UpdateTime(uint32_t id) { FindObj(id).stamp_ms = osal::get_tickcount32(); }

void CMultiTimeUp::UpdateTimeAll() {
  const uint32_t now_ms = osal::get_tickcount32();
  for (auto& [id, timer] : m_Timers) timer.stamp_ms = now_ms;
}

void CMultiTimeUp::Clear(uint32_t id) { FindObj(id).stamp_ms = 0; }

void CMultiTimeUp::ClearAll() {
  for (auto& [id, timer] : m_Timers) timer.stamp_ms = 0;
}

bool CMultiTimeUp::IsTimeUp(uint32_t id) {
  Timer& timer = FindObj(id);
  const uint32_t now_ms = osal::get_tickcount32();
  if (timer.duration_ms == 0) {
    timer.duration_ms = m_DefaultDurationMs;
  } else if (now_ms - timer.stamp_ms < timer.duration_ms) {
    return false;
  }
  timer.stamp_ms = now_ms;
  return true;
}

CMultiTimeUp::Timer& CMultiTimeUp::FindObj(uint32_t id) { return m_Timers[id]; }

}  // namespace zq::rpc
