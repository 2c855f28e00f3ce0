/*
 * Makes chosen platform calls fail on request. Fail stores a plan for one kind of call, and
 * ShouldFail uses it up as calls of that kind come in.
 */
#include "platform/internal/faults.h"

#include <array>
#include <atomic>
#include <mutex>

namespace zq::platform {
namespace {

struct Plan {
  int after = 0;
  int times = 0;
};

struct Faults {
  std::atomic<bool> armed{false};  // keeps the lock off the frame path
  std::mutex mutex;
  std::array<Plan, static_cast<size_t>(testing::Call::kCount)> plans;
};

Faults g_faults;

}  // namespace

// With `after` 2 and `times` 1, two calls pass, the third fails and later ones pass again. A plan
// of kForever is not counted down.
bool ShouldFail(testing::Call call) {
  if (!g_faults.armed.load(std::memory_order_relaxed)) return false;
  const std::lock_guard lock(g_faults.mutex);
  Plan& plan = g_faults.plans[static_cast<size_t>(call)];
  if (plan.times == 0) return false;
  if (plan.after > 0) {
    --plan.after;
    return false;
  }
  if (plan.times != testing::kForever) --plan.times;
  return true;
}

void testing::Fail(Call call, int after, int times) {
  const std::lock_guard lock(g_faults.mutex);
  g_faults.plans[static_cast<size_t>(call)] = {after, times};
  g_faults.armed = true;
}

void testing::ClearFailures() {
  const std::lock_guard lock(g_faults.mutex);
  g_faults.plans = {};
  g_faults.armed = false;
}

}  // namespace zq::platform
