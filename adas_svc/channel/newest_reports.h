#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "adas_svc/base/host_link.h"

namespace zq::rpc {

/// Reports that wait to be sent, of which only each source's newest matters. Sources take turns.
/// One sender at a time works them off: `Put` says when to start one, and it calls `Take` until
/// that gives null. Any thread.
class NewestReports {
 public:
  /// Replaces the source's waiting report, if any. True when no sender is at work.
  [[nodiscard]] bool Put(uint8_t source, SharedBytes report);

  /// The report whose source has waited longest.
  [[nodiscard]] SharedBytes Take();

 private:
  struct Waiting {
    uint8_t source;
    SharedBytes report;
  };

  std::mutex m_Mutex;
  std::vector<Waiting> m_Waiting;
  bool m_HasSender = false;
};

}  // namespace zq::rpc
