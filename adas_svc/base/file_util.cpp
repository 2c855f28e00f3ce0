#include "adas_svc/base/file_util.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <optional>

#include "platform/device.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

namespace fs = std::filesystem;

std::optional<struct stat> Examine(const std::string& path) {
  struct stat status {};
  if (stat(platform::DevicePath(path).c_str(), &status) != 0) return std::nullopt;
  return status;
}

}  // namespace

FileHandle OpenFile(const std::string& path, const char* mode) {
  return FileHandle(std::fopen(platform::DevicePath(path).c_str(), mode));
}

bool IsFileExisted(const std::string& path, bool need_content) {
  const auto status = Examine(path);
  return status && (!need_content || status->st_size != 0);
}

bool IsDir(const std::string& path) {
  const auto status = Examine(path);
  return status && S_ISDIR(status->st_mode);
}

int GetFileSize(const std::string& path) {
  const auto status = Examine(path);
  return status ? static_cast<int>(std::min<int64_t>(status->st_size, INT_MAX)) : 0;
}

int ReadFile(const std::string& path, void* buffer, int length) {
  if (buffer == nullptr || length <= 0) return -1;
  const FileHandle file = OpenFile(path, "rb");
  if (file == nullptr) return -1;
  return static_cast<int>(std::fread(buffer, static_cast<size_t>(length), 1, file.get()));
}

bool WriteFile(const std::string& path, int length, const void* data) {
  if (length < 0 || (data == nullptr && length > 0)) return false;
  const FileHandle file = OpenFile(path, "wb");
  if (file == nullptr) return false;
  if (length == 0) return true;
  // A full disk shows only when the buffer is flushed.
  return std::fwrite(data, static_cast<size_t>(length), 1, file.get()) == 1 &&
         std::fflush(file.get()) == 0;
}

bool CopyFile(const std::string& source, const std::string& target) {
  const FileHandle in = OpenFile(source, "r");
  if (in == nullptr) {
    ZQ_LOG_ERROR("Open file %s failed...", source.c_str());
    return false;
  }
  const FileHandle out = OpenFile(target, "w");
  if (out == nullptr) {
    ZQ_LOG_ERROR("Create file %s failed...", target.c_str());
    return false;
  }
  // Unbuffered, so that a full disk shows in the write that meets it.
  std::setvbuf(out.get(), nullptr, _IONBF, 0);
  uint8_t piece[4096];
  while (const size_t length = std::fread(piece, 1, sizeof piece, in.get())) {
    const size_t written = std::fwrite(piece, 1, length, out.get());
    if (written != length) {
      ZQ_LOG_ERROR("fwrite file %s failed... len:%u,writeLen:%u", target.c_str(),
                   static_cast<unsigned>(length), static_cast<unsigned>(written));
      return false;
    }
  }
  return std::ferror(in.get()) == 0;
}

bool CopyFolder(const std::string& source, const std::string& target) {
  const fs::path to = platform::DevicePath(target);
  if (!IsDir(to) && mkdir(to.c_str(), ACCESSPERMS) != 0) {
    ZQ_LOG_ERROR("Create dir %s failed...", target.c_str());
  }
  std::error_code error;
  fs::directory_iterator entry(platform::DevicePath(source), error);
  if (error) {
    ZQ_LOG_ERROR("Open dir %s failed...", source.c_str());
    return false;
  }
  bool all_copied = true;
  for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
    const std::string name = entry->path().filename();
    if (!IsDir(entry->path())) {
      all_copied &= CopyFile(entry->path(), to / name);
    } else if (name.front() != '.') {
      all_copied &= CopyFolder(entry->path(), to / name);
    }
  }
  return all_copied && !error;
}

}  // namespace zq::rpc
