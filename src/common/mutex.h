#pragma once

#include <mutex>

#include "src/common/thread_annotations.h"

namespace qm {

/// A mutex that clang's thread-safety analysis knows as a lock. Not recursive.
class ADAS_CAPABILITY("mutex") Mutex {
 public:
  constexpr Mutex() noexcept = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ADAS_ACQUIRE() { mutex_.lock(); }
  void unlock() ADAS_RELEASE() { mutex_.unlock(); }
  [[nodiscard]] bool try_lock() ADAS_TRY_ACQUIRE(true) { return mutex_.try_lock(); }

  /// Tells the analysis that the caller holds this lock, where it was taken out of its view: by a
  /// caller that reaches the code through a pointer to the lock or a callback. Checks nothing.
  void AssertHeld() const ADAS_ASSERT_CAPABILITY(this) {}

 private:
  std::mutex mutex_;
};

/// Holds a `Mutex` for its lifetime.
class ADAS_SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ADAS_ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() ADAS_RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace qm
