/*
 * Loads the service library and collects its alarms. The service raises them by calling
 * ASI_OnEventInd, which queues them in g_inbox under its mutex until Terminal::Step takes them
 * through TakeAlarms.
 */
#include "sim/desk/service_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

struct Inbox {
  std::mutex mutex;
  std::vector<ASI_AlarmEvent> alarms;
  std::chrono::steady_clock::time_point last_alarm_at;
};

/// Constructed before the library is loaded, and so destroyed after it has stopped.
Inbox g_inbox;

std::string LibraryPath() {
  Dl_info platform{};
  // A symbol of the platform library tells which file it came from; without one, the bare name
  // leaves the search to dlopen.
  if (dladdr(dlsym(RTLD_DEFAULT, "x_log_entry"), &platform) == 0) return "libadas_svc.so";
  return std::filesystem::path(platform.dli_fname).replace_filename("libadas_svc.so");
}

}  // namespace

ServiceLibrary::ServiceLibrary() : handle_(dlopen(LibraryPath().c_str(), RTLD_NOW)) {
  if (handle_ == nullptr) throw std::runtime_error(dlerror());
}

ServiceLibrary::~ServiceLibrary() { dlclose(handle_); }

void* ServiceLibrary::Find(const char* name) const {
  void* address = dlsym(handle_, name);
  if (address == nullptr) throw std::runtime_error(dlerror());
  return address;
}

std::vector<ASI_AlarmEvent> ServiceLibrary::TakeAlarms() {
  const std::lock_guard lock(g_inbox.mutex);
  // Leaves an empty list behind, so each alarm is handed out once.
  return std::exchange(g_inbox.alarms, {});
}

std::chrono::steady_clock::time_point ServiceLibrary::LastAlarmAt() {
  const std::lock_guard lock(g_inbox.mutex);
  return g_inbox.last_alarm_at;
}

}  // namespace sim

int ASI_OnEventInd(void* /*context*/, uint32_t /*tick_ms*/, const ASI_AlarmEvent* event) {
  const std::lock_guard lock(sim::g_inbox.mutex);
  sim::g_inbox.last_alarm_at = std::chrono::steady_clock::now();
  // Copied, so the caller's event need not outlive the call.
  sim::g_inbox.alarms.push_back(*event);
  return 0;
}
