// A named thread with an event loop, on which the service runs its work. C++ only.

#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include "adas/export.h"

namespace asio {
class io_context;
}

namespace zq::osal {

/// A named thread with an event loop, held by shared pointer. Its owner calls Run, then Quit and
/// Join, before letting go of it.
class ADAS_API zq_executor : public std::enable_shared_from_this<zq_executor> {
 public:
  /// The name is cut to 15 characters. `watched` asks for a watchdog, which this platform lacks.
  zq_executor(const char* name, bool watched);
  virtual ~zq_executor();

  /// Starts the thread and returns. False when it runs already or cannot be started.
  bool Run();
  /// Ends the loop after the work in hand. Any thread.
  void Quit();
  /// Waits for the thread's end, then destroys the work that was still queued.
  void Join();

  /// Queues `work`, also before Run. Once the executor has quit, `work` is destroyed unrun and
  /// the result is false. Any thread.
  bool Post(std::function<void()> work);

  bool IsThisThread() const;
  /// As get_current_thread_id gives it on that thread; 0 while it does not run.
  uint32_t GetThreadId() const;
  ::asio::io_context& GetIoContext();

 protected:
  // All on the executor's thread. The loop goes on whatever they return.
  virtual void OnSignal(int /*signal*/) {}
  virtual bool OnThreadInit() { return true; }
  virtual void OnThreadExit() {}
  virtual int OnException(const std::exception& error);
  virtual void OnTimer(const void* /*timer*/, void* /*user*/) {}
  virtual void OnDeadLocked() {}

 private:
  struct State;

  void Loop();
  void Guarded(const std::function<void()>& work);

  std::unique_ptr<State> state_;
};

}  // namespace zq::osal
