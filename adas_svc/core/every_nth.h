#pragma once

#include <atomic>
#include <cstdint>

namespace zq::rpc {

/// Thins a log line that could come with every frame. Any thread.
class EveryNth {
 public:
  /// True on the first call and then on every `n`th.
  bool Due(uint32_t n) { return m_Count++ % n == 0; }

 private:
  std::atomic<uint32_t> m_Count{0};
};

}  // namespace zq::rpc
