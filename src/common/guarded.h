#pragma once

#include <mutex>

namespace qm {

/// A record that several threads read and replace. Nobody ever sees it half written.
template <typename T>
class Guarded {
 public:
  constexpr Guarded() = default;
  constexpr explicit Guarded(const T& value) : value_(value) {}

  [[nodiscard]] T Get() const {
    const std::lock_guard lock(mutex_);
    return value_;
  }

  void Set(const T& value) {
    const std::lock_guard lock(mutex_);
    value_ = value;
  }

  /// Runs `change(T&)` under the lock and returns what it returns.
  template <typename Change>
  auto Update(Change change) {
    const std::lock_guard lock(mutex_);
    return change(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace qm
