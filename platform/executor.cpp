/*
 * Runs queued functions one after another on a single named thread. Post stores the function in
 * the State queue and posts a small handler to the io_context; Loop runs that handler, which takes
 * out whatever function is oldest by then. One mutex guards the queue, the quit flag and the
 * starting of the thread, while the thread id is atomic so that it can be read without the lock.
 */
#include "platform/executor.h"

#include <pthread.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/internal/activity.h"
#include "platform/log.h"

namespace zq::osal {
namespace {

// Linux allows 16 bytes for a thread name, the closing zero included; pthread_setname_np refuses a
// longer one.
constexpr size_t kMaxThreadName = 15;

}  // namespace

struct zq_executor::State {
  std::string name;
  ::asio::io_context io;
  std::thread thread;
  std::atomic<uint32_t> thread_id{0};

  // Work is queued here rather than in asio, which can let go of it only by being destroyed, and
  // work usually holds a share of the executor.
  std::mutex mutex;
  std::deque<std::function<void()>> queue;
  bool quit = false;

  // A handler may find the queue empty: those left in the io_context when Join dropped the queue
  // still run after a later Run.
  void RunOldest() {
    std::unique_lock lock(mutex);
    if (queue.empty()) return;
    const std::function<void()> work = std::move(queue.front());
    queue.pop_front();
    // The lock must go before the call, since the work may itself call Post or Quit, which take
    // the same mutex.
    lock.unlock();
    work();
  }

  // `dropped` is declared before the lock and so destroyed after it is released. The destructors
  // of the work can therefore use the executor without a deadlock.
  void DropQueue() {
    std::deque<std::function<void()>> dropped;
    const std::lock_guard lock(mutex);
    dropped.swap(queue);
  }
};

zq_executor::zq_executor(const char* name, bool /*watched*/) : state_(std::make_unique<State>()) {
  state_->name = std::string(name).substr(0, kMaxThreadName);
}

zq_executor::~zq_executor() {
  Quit();
  Join();
}

bool zq_executor::Run() {
  const std::lock_guard lock(state_->mutex);
  // The thread stays joinable after its loop has ended, so a second Run succeeds only after Join.
  if (state_->thread.joinable()) return false;
  state_->quit = false;
  // Clears the stopped state that Quit leaves behind; without this the new loop would end at once.
  state_->io.restart();
  try {
    state_->thread = std::thread([this] { Loop(); });
  } catch (const std::system_error& error) {
    ZQ_LOG_ERROR("cannot start thread %s: %s", state_->name.c_str(), error.what());
    return false;
  }
  return true;
}

void zq_executor::Quit() {
  const std::lock_guard lock(state_->mutex);
  state_->quit = true;
  state_->io.stop();
}

void zq_executor::Join() {
  // A thread cannot wait for its own end, so on the executor's thread this does nothing and the
  // queue stays.
  if (IsThisThread()) return;
  if (state_->thread.joinable()) state_->thread.join();
  state_->DropQueue();
}

bool zq_executor::Post(std::function<void()> work) {
  const std::lock_guard lock(state_->mutex);
  // Tested under the lock that Quit takes to set the flag, so nothing enters the queue once Quit
  // has returned.
  if (state_->quit) return false;
  state_->queue.push_back(std::move(work));
  ::asio::post(state_->io, [state = state_.get()] { state->RunOldest(); });
  return true;
}

bool zq_executor::IsThisThread() const { return state_->thread_id == get_current_thread_id(); }
uint32_t zq_executor::GetThreadId() const { return state_->thread_id; }
::asio::io_context& zq_executor::GetIoContext() { return state_->io; }

int zq_executor::OnException(const std::exception& error) {
  ZQ_LOG_ERROR("thread %s: %s", state_->name.c_str(), error.what());
  return 1;
}

void zq_executor::Loop() {
  state_->thread_id = get_current_thread_id();
  pthread_setname_np(pthread_self(), state_->name.c_str());
  // Without this guard the io_context would stop itself as soon as it ran out of handlers, and the
  // loop would end while merely idle.
  const auto keep_running = ::asio::make_work_guard(state_->io);

  Guarded([this] { OnThreadInit(); });
  while (!state_->io.stopped()) Guarded([this] { state_->io.run_one(); });
  Guarded([this] { OnThreadExit(); });
  // Cleared last, so that IsThisThread still holds inside OnThreadExit.
  state_->thread_id = 0;
}

// Hands an exception to OnException instead of letting it end the thread, and marks the thread
// idle whether the work returned or threw.
void zq_executor::Guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const std::exception& error) {
    OnException(error);
  } catch (...) {
    OnException(std::runtime_error("unknown exception"));
  }
  platform::MarkThreadIdle();
}

}  // namespace zq::osal
