#include "adas_svc/channel/newest_reports.h"

#include <algorithm>
#include <utility>

namespace zq::rpc {

bool NewestReports::Put(uint8_t source, SharedBytes report) {
  const std::lock_guard lock(m_Mutex);
  const auto older = std::find_if(m_Waiting.begin(), m_Waiting.end(),
                                  [source](const Waiting& one) { return one.source == source; });
  if (older != m_Waiting.end()) {
    older->report = std::move(report);
  } else {
    m_Waiting.push_back({source, std::move(report)});
  }
  return !std::exchange(m_HasSender, true);
}

SharedBytes NewestReports::Take() {
  const std::lock_guard lock(m_Mutex);
  m_HasSender = !m_Waiting.empty();
  if (!m_HasSender) return nullptr;
  SharedBytes report = std::move(m_Waiting.front().report);
  m_Waiting.erase(m_Waiting.begin());
  return report;
}

}  // namespace zq::rpc
