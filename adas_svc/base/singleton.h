#pragma once

namespace zq::rpc {

/// Base of a process-wide object: created on first use, from any thread, and destroyed at exit.
template <typename T>
class zq_singleton {
 public:
  static T* GetInstance() {
    static T instance;
    return &instance;
  }

  zq_singleton(const zq_singleton&) = delete;
  zq_singleton& operator=(const zq_singleton&) = delete;
  virtual ~zq_singleton() = default;

 protected:
  zq_singleton() = default;
};

}  // namespace zq::rpc
