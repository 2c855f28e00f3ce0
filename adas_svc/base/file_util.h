#pragma once

#include <cstdio>
#include <memory>
#include <string>

// Whole-file operations on paths of the device. A file that must survive a power cut is written
// with `platform::ReplaceFile` instead.

namespace zq::rpc {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Null when the file cannot be opened. `mode` is that of `fopen`.
FileHandle OpenFile(const std::string& path, const char* mode);

/// Whether the file exists and, with `need_content`, is not empty.
bool IsFileExisted(const std::string& path, bool need_content);
bool IsDir(const std::string& path);

/// The size in bytes; 0 when the file cannot be examined.
int GetFileSize(const std::string& path);

/// 1 when all `length` bytes were read, 0 when the file is shorter, -1 when it cannot be opened or
/// there is no room to read into.
int ReadFile(const std::string& path, void* buffer, int length);

/// Creates or truncates the file. True when every byte was written.
bool WriteFile(const std::string& path, int length, const void* data);

bool CopyFile(const std::string& source, const std::string& target);

/// Copies a tree, without its hidden directories. Goes on after a failure and then returns false.
bool CopyFolder(const std::string& source, const std::string& target);

/// The service keeps no disk statistics, so there is nothing to collect.
inline void DiskFileInfo() {}

}  // namespace zq::rpc
