// The device's file system and the few things done to the machine as a whole. With ADAS_ROOT set
// in the environment, the device is that folder and the machine itself is left alone. C++ only.

#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adas/export.h"

namespace zq::platform {

/// Where the device's `path` is on this machine. Call it wherever a file is opened: a relative
/// path, and one that is already below the root, come back as they are.
ADAS_API std::string DevicePath(std::string_view path);

/// Makes the file system at `mount_point` writable or read-only.
ADAS_API bool Remount(std::string_view mount_point, bool writable);

/// Sets the calendar clock, in seconds since 1970.
ADAS_API bool SetSystemTime(int64_t seconds);

/// Writes every file system's cached data out.
ADAS_API void SyncFileSystems();

/// Runs a program found on PATH, without a shell, and waits for its end. Its standard output goes
/// to `output` when given. Returns its exit status, 128 + the signal that ended it, or -1 when it
/// could not be started. Paths among the arguments are the caller's to resolve.
ADAS_API int RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

}  // namespace zq::platform
