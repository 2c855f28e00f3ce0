#include "platform/clock.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/clock_control.h"
#include "platform/internal/activity.h"
#include "platform/internal/immortal.h"

namespace zq::platform {
namespace {

using Lock = std::unique_lock<std::mutex>;
using std::chrono::microseconds;
using std::chrono::milliseconds;

constexpr uint64_t kNoDeadline = UINT64_MAX;

uint64_t RealUs() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<microseconds>(now).count();
}

/// A thread in a sleep or on a semaphore.
struct Waiter {
  const void* semaphore;
  uint64_t deadline_us;
  enum { kWaiting, kPosted, kTimedOut } state = kWaiting;
  std::condition_variable wake{};
};

void EndBusyThread(void* /*busy*/);

/// The time, and who waits for it. A thread counts as busy from the moment it is released, not
/// from the moment it runs, so an observer can never see a gap between the two.
struct Clock {
  Clock() {
    waiters.reserve(64);
    has_busy_key = pthread_key_create(&busy_key, EndBusyThread) == 0;
  }

  uint64_t NowUs() const {
    return base_us + static_cast<uint64_t>(static_cast<double>(RealUs() - base_real_us) * rate);
  }

  void Rebase(uint64_t tick_us, double new_rate) {
    base_us = tick_us;
    base_real_us = RealUs();
    rate = new_rate;
    for (Waiter* waiter : waiters) {
      if (waiter->state != Waiter::kWaiting || waiter->deadline_us == kNoDeadline) continue;
      if (waiter->deadline_us <= tick_us) {
        Release(*waiter, Waiter::kTimedOut);
      } else if (rate > 0) {
        waiter->wake.notify_one();  // to work out its real deadline anew
      }
    }
  }

  void Release(Waiter& waiter, decltype(Waiter::state) reason) {
    waiter.state = reason;
    if (has_busy_key) ++busy_threads;
    waiter.wake.notify_one();
  }

  std::mutex mutex;
  uint64_t base_us = 0;
  uint64_t base_real_us = 0;
  double rate = 1;
  std::vector<Waiter*> waiters;  // oldest first
  int busy_threads = 0;
  std::condition_variable activity_changed;
  // Set on a thread while it is among the busy ones; a key rather than a thread_local because the
  // first use of a thread_local with a destructor takes the loader's lock, which an unload holds
  // while it waits for the library's threads to end.
  // Without a key (the process has used up its keys) nobody is counted busy, and WaitUntilIdle
  // cannot tell, so it answers false.
  pthread_key_t busy_key{};
  bool has_busy_key = false;
};

Clock& TheClock() { return Immortal<Clock>(); }

/// Takes the key out of use when this library is unloaded, so that a thread which ends later
/// does not call into code that is gone.
struct BusyKeyOwner {
  ~BusyKeyOwner() {
    if (TheClock().has_busy_key) pthread_key_delete(TheClock().busy_key);
  }
} g_busy_key_owner;

// Any non-null value; the key's destructor runs only for those.
int g_busy_mark;

bool IsBusy(const Clock& clock) {
  return clock.has_busy_key && pthread_getspecific(clock.busy_key) != nullptr;
}

void SetBusy(const Clock& clock, bool busy) {
  if (clock.has_busy_key) pthread_setspecific(clock.busy_key, busy ? &g_busy_mark : nullptr);
}

void BecomeIdle(Clock& clock) {
  if (IsBusy(clock)) --clock.busy_threads;
  SetBusy(clock, false);
  clock.activity_changed.notify_all();
}

/// The end of a thread takes it out of the busy ones.
void EndBusyThread(void* /*busy*/) {
  Clock& clock = TheClock();
  const Lock lock(clock.mutex);
  --clock.busy_threads;
  clock.activity_changed.notify_all();
}

/// For a thread that finds a Post already waiting for it.
void BecomeBusy(Clock& clock) {
  if (!clock.has_busy_key) return;  // else the count would only grow, as nobody is seen busy
  if (!IsBusy(clock)) ++clock.busy_threads;
  SetBusy(clock, true);
}

/// True when released by a Post, false at the deadline.
bool Block(Clock& clock, Lock& lock, const void* semaphore, uint64_t deadline_us) {
  Waiter waiter{semaphore, deadline_us};
  clock.waiters.push_back(&waiter);
  BecomeIdle(clock);
  while (waiter.state == Waiter::kWaiting) {
    const uint64_t now_us = clock.NowUs();
    if (now_us >= deadline_us) {
      clock.Release(waiter, Waiter::kTimedOut);
    } else if (deadline_us == kNoDeadline || clock.rate == 0) {
      waiter.wake.wait(lock);
    } else {
      const double real_us = static_cast<double>(deadline_us - now_us) / clock.rate;
      waiter.wake.wait_for(lock, microseconds(static_cast<int64_t>(real_us) + 1));
    }
  }
  clock.waiters.erase(std::find(clock.waiters.begin(), clock.waiters.end(), &waiter));
  SetBusy(clock, true);
  return waiter.state == Waiter::kPosted;
}

uint64_t DeadlineIn(const Clock& clock, uint32_t ms) { return clock.NowUs() + uint64_t{ms} * 1000; }

}  // namespace

void MarkThreadIdle() {
  Clock& clock = TheClock();
  if (!IsBusy(clock)) return;
  const Lock lock(clock.mutex);
  BecomeIdle(clock);
}

void SetClock(uint64_t tick_us) {
  Clock& clock = TheClock();
  const Lock lock(clock.mutex);
  clock.Rebase(tick_us, clock.rate);
}

void SetClockRate(double rate) {
  Clock& clock = TheClock();
  const Lock lock(clock.mutex);
  clock.Rebase(clock.NowUs(), std::max(0.0, rate));
}

void AdvanceClock(uint64_t us) {
  Clock& clock = TheClock();
  const Lock lock(clock.mutex);
  clock.Rebase(clock.NowUs() + us, clock.rate);
}

bool WaitUntilIdle(uint32_t real_timeout_ms) {
  Clock& clock = TheClock();
  Lock lock(clock.mutex);
  if (!clock.has_busy_key) return false;
  BecomeIdle(clock);
  return clock.activity_changed.wait_for(lock, milliseconds(real_timeout_ms),
                                         [&] { return clock.busy_threads == 0; });
}

bool WaitForSleepers(int count, uint32_t real_timeout_ms) {
  const auto sleeps = [](const Waiter* waiter) {
    return waiter->state == Waiter::kWaiting && waiter->deadline_us != kNoDeadline;
  };
  Clock& clock = TheClock();
  Lock lock(clock.mutex);
  return clock.activity_changed.wait_for(lock, milliseconds(real_timeout_ms), [&] {
    return std::count_if(clock.waiters.begin(), clock.waiters.end(), sleeps) >= count;
  });
}

}  // namespace zq::platform

namespace zq::osal {

using platform::Block;
using platform::Clock;
using platform::Lock;
using platform::TheClock;
using platform::Waiter;

uint64_t get_tick_us64() {
  Clock& clock = TheClock();
  const Lock lock(clock.mutex);
  return clock.NowUs();
}

uint64_t get_tickcount64() { return get_tick_us64() / 1000; }
uint32_t get_tickcount32() { return static_cast<uint32_t>(get_tickcount64()); }

void sleep_ms(uint32_t ms) {
  if (ms == 0) return;
  Clock& clock = TheClock();
  Lock lock(clock.mutex);
  Block(clock, lock, nullptr, DeadlineIn(clock, ms));
}

uint32_t get_current_thread_id() { return static_cast<uint32_t>(gettid()); }

void zq_semaphore::Post() {
  Clock& clock = TheClock();
  const Lock lock(clock.mutex);
  for (Waiter* waiter : clock.waiters) {
    if (waiter->semaphore == this && waiter->state == Waiter::kWaiting) {
      return clock.Release(*waiter, Waiter::kPosted);
    }
  }
  if (count_ < UINT32_MAX) ++count_;
}

void zq_semaphore::Wait() {
  Clock& clock = TheClock();
  Lock lock(clock.mutex);
  if (count_ > 0) {
    --count_;
    platform::BecomeBusy(clock);
  } else {
    Block(clock, lock, this, platform::kNoDeadline);
  }
}

bool zq_semaphore::Wait(uint32_t timeout_ms) {
  Clock& clock = TheClock();
  Lock lock(clock.mutex);
  if (count_ == 0) return timeout_ms > 0 && Block(clock, lock, this, DeadlineIn(clock, timeout_ms));
  --count_;
  platform::BecomeBusy(clock);
  return true;
}

}  // namespace zq::osal
