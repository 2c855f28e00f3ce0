#include "adas_svc/core/frame_statistics.h"

#include <algorithm>

#include "platform/log.h"

namespace zq::rpc {
namespace {

constexpr uint64_t kReportPeriod = 2000;
constexpr uint64_t kFirstReportAt = 6;  // early, to show that the camera is there
constexpr uint64_t kFrameTimeMs = 40;

}  // namespace

void FrameStatistics::Add(int camera_id, uint64_t entry_ms, uint64_t exit_ms) {
  const std::lock_guard lock(m_Mutex);
  Period& period = m_Period;
  if (m_PreviousEntryMs != 0 && entry_ms >= m_PreviousEntryMs) {
    const uint64_t interval = entry_ms - m_PreviousEntryMs;
    period.interval_sum += interval;
    period.longest_interval = std::max(period.longest_interval, interval);
  }
  m_PreviousEntryMs = entry_ms;

  const uint64_t cost = exit_ms - entry_ms;
  period.cost_sum += cost;
  period.longest_cost = std::max(period.longest_cost, cost);
  if (cost > kFrameTimeMs) ++period.overtime_count;

  if (++m_Frames % kReportPeriod != kFirstReportAt) return;
  using Printed = unsigned long long;
  const auto fps = static_cast<float>(
      period.interval_sum == 0 ? 0 : kReportPeriod * 1000.0 / period.interval_sum);
  ZQ_LOG_DETAIL(
      "cam[%d] Input info Avg Fps %f Max %llu, Avg Cost %f ms Max %llu ms overtime cnt %d, "
      "timestamp t0: %llu t1: %llu",
      camera_id, fps, Printed{period.longest_interval},
      static_cast<double>(period.cost_sum) / kReportPeriod, Printed{period.longest_cost},
      period.overtime_count, Printed{entry_ms}, Printed{exit_ms});
  period = {};
}

}  // namespace zq::rpc
