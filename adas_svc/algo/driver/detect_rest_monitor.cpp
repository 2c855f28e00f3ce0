#include "adas_svc/algo/driver/detect_rest_monitor.h"

#include <utility>

namespace zq::rpc {
namespace {

// Made at load, so that it outlives the exit handler that stops the worker.
MonitorAlgoDetectRest g_Monitor;

}  // namespace

MonitorAlgoDetectRest& MonitorAlgoDetectRest::getInstance() { return g_Monitor; }

void MonitorAlgoDetectRest::AddSample(uint32_t id, bool flag) {
  Window& window = m_Windows[id];
  if (window.length < window.samples.size()) window.samples[window.length++] = flag;
}

bool MonitorAlgoDetectRest::TakeVerdict(uint32_t id) {
  const auto entry = m_Windows.find(id);
  if (entry == m_Windows.end() || entry->second.length == 0) return false;
  const Window window = std::exchange(entry->second, {});
  const double ratio =
      static_cast<double>(window.samples.count()) / static_cast<double>(window.length);
  return ratio >= double{m_RatioThreshold} || window.HasRunOfThree();
}

// A run that ends on the newest sample is not counted.
bool MonitorAlgoDetectRest::Window::HasRunOfThree() const {
  for (size_t i = 0; i + 3 < length; ++i) {
    if (samples[i] && samples[i + 1] && samples[i + 2]) return true;
  }
  return false;
}

}  // namespace zq::rpc
