#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "adas/service.h"

namespace sim {

/// libadas_svc.so, loaded as a terminal's main application loads it. One per process.
class ServiceLibrary {
 public:
  /// Takes it from the folder of the platform library. Throws when it does not load.
  ServiceLibrary();
  ~ServiceLibrary();
  ServiceLibrary(const ServiceLibrary&) = delete;
  ServiceLibrary& operator=(const ServiceLibrary&) = delete;

  /// An exported function or variable, as SERVICE_SYMBOL names it. Throws when there is none.
  void* Find(const char* name) const;

  /// The alarms raised since the last call. Any thread.
  static std::vector<ASI_AlarmEvent> TakeAlarms();
  /// In real time, when the latest alarm came. Any thread.
  static std::chrono::steady_clock::time_point LastAlarmAt();

 private:
  void* handle_;
};

/// The address of a declared name with C linkage, in its declared type.
#define SERVICE_SYMBOL(library, name) (reinterpret_cast<decltype(&(name))>((library).Find(#name)))

}  // namespace sim
