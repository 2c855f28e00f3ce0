#pragma once

#include <mutex>
#include <optional>
#include <utility>

namespace zq::rpc {

/// Hands the newest value from any thread to the one thread that acts on it.
template <typename Value>
class Mailbox {
 public:
  /// Replaces a value that has not been taken yet.
  void Post(const Value& value) {
    const std::lock_guard lock(m_Mutex);
    m_Value = value;
  }

  [[nodiscard]] bool HasValue() const {
    const std::lock_guard lock(m_Mutex);
    return m_Value.has_value();
  }

  std::optional<Value> Take() {
    const std::lock_guard lock(m_Mutex);
    return std::exchange(m_Value, std::nullopt);
  }

 private:
  mutable std::mutex m_Mutex;
  std::optional<Value> m_Value;
};

}  // namespace zq::rpc
