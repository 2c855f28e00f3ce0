// Whole-file operations. Each resolves its paths with DevicePath; none throws for a file error.
// C++ only.

#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "adas/export.h"

namespace zq::platform {

/// True for a file of any kind, a directory too.
ADAS_API bool FileExists(std::string_view path);

/// Nothing unless `path` is a regular file.
ADAS_API std::optional<uint64_t> FileSize(std::string_view path);

/// The first `max_bytes` of a regular file; nothing when it is none or cannot be read.
ADAS_API std::optional<std::vector<uint8_t>> ReadFile(std::string_view path,
                                                      size_t max_bytes = SIZE_MAX);
ADAS_API std::optional<std::string> ReadTextFile(std::string_view path);

/// Creates or replaces a file so that a power cut, or a failure, leaves the old content or the
/// new: writes "PATH.tmp", syncs it and renames it.
[[nodiscard]] ADAS_API bool ReplaceFile(std::string_view path, const void* data, size_t size);
[[nodiscard]] inline bool ReplaceFile(std::string_view path, std::string_view text) {
  return ReplaceFile(path, text.data(), text.size());
}

/// Replaces `to` in the same way.
[[nodiscard]] ADAS_API bool CopyFile(std::string_view from, std::string_view to);

/// Removes a file, or a directory with all it holds. True when it is gone.
ADAS_API bool RemovePath(std::string_view path);

/// Creates a directory and its parents. True when it exists afterwards.
ADAS_API bool MakeDirectories(std::string_view path);

/// Bytes still free on the file system that holds `path`.
ADAS_API std::optional<uint64_t> FreeSpace(std::string_view path);

}  // namespace zq::platform
