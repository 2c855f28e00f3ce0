/*
 * Reads the state and switch counts of the process's threads from procfs, twice, to tell whether
 * the others are all blocked.
 */
#include "sim/desk/quiescence.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace sim {
namespace {

namespace fs = std::filesystem;

constexpr char kThreads[] = "/proc/self/task";

/// Each other thread's count of context switches; nothing when one is not asleep.
std::optional<std::string> SwitchCounts() {
  const std::string own_id = std::to_string(gettid());
  std::string counts;
  for (const fs::directory_entry& thread : fs::directory_iterator(kThreads)) {
    if (thread.path().filename() == own_id) continue;
    std::ifstream status(thread.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // Uninterruptible sleep reads "(disk sleep)" and so counts as not asleep.
      if (line.rfind("State:", 0) == 0 && line.find("(sleeping)") == std::string::npos) return {};
      if (line.find("ctxt_switches:") != std::string::npos) counts += line;
    }
  }
  return counts;
}

}  // namespace

bool AllOtherThreadsAreBlocked(std::chrono::microseconds watch) {
  const std::optional<std::string> before = SwitchCounts();
  if (!before) return false;
  if (watch.count() > 0) std::this_thread::sleep_for(watch);
  // A thread that ran and slept again in between has a higher count; one found awake now gives an
  // empty result, which also differs from before.
  return before == SwitchCounts();
}

int ThreadCount() {
  return static_cast<int>(
      std::distance(fs::directory_iterator(kThreads), fs::directory_iterator()));
}

}  // namespace sim
