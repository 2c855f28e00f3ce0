#pragma once

#include <cstdint>
#include <mutex>

namespace zq::rpc {

/// How regularly one camera's frames arrive and how long they hold the host's thread, logged
/// every 2000 frames. Any thread.
class FrameStatistics {
 public:
  void Add(int camera_id, uint64_t entry_ms, uint64_t exit_ms);

 private:
  /// Since the last report; in ms.
  struct Period {
    uint64_t longest_interval = 0;
    uint64_t interval_sum = 0;
    uint64_t longest_cost = 0;
    uint64_t cost_sum = 0;
    int overtime_count = 0;
  };

  std::mutex m_Mutex;
  uint64_t m_Frames = 0;
  uint64_t m_PreviousEntryMs = 0;
  Period m_Period;
};

}  // namespace zq::rpc
