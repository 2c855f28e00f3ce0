/*
 * Handles files as a whole through POSIX calls and std::filesystem. Reading checks and reads one
 * open descriptor, while writing and copying both end in ReplaceFile, which never touches the
 * target before its new content is complete on the side. Errors come back as false or an empty
 * optional, and the filesystem calls are given an error_code to keep them from throwing.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <mutex>

#include "platform/device.h"
#include "platform/internal/descriptor.h"
#include "platform/internal/faults.h"
#include "platform/internal/immortal.h"

namespace zq::platform {
namespace {

namespace fs = std::filesystem;

/// Two threads that replace the same file would otherwise share its temporary one.
struct ReplaceLock : std::mutex {};

// A write may take fewer bytes than offered, so this continues behind those taken. A count of 0 is
// a failure too, or the loop might never end.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t count = Uninterrupted([&] { return write(fd, data, size); });
    if (count <= 0) return false;
    data += count;
    size -= count;
  }
  return true;
}

bool WriteAndSync(const std::string& path, const uint8_t* data, size_t size) {
  // O_TRUNC discards what an interrupted replacement left here, and O_NOFOLLOW refuses a symbolic
  // link in the temporary file's place.
  Descriptor file(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644));
  if (!file) return false;
  if (ShouldFail(testing::Call::kFileWrite)) {
    // A simulated failure leaves a partial file, 5 bytes of 10 for instance, for ReplaceFile to
    // remove.
    WriteAll(file.get(), data, size / 2);
    return false;
  }
  // A write error may surface only at fsync or close, so both must succeed before the caller
  // renames the file.
  return WriteAll(file.get(), data, size) && fsync(file.get()) == 0 && file.Close();
}

/// Makes a rename durable.
void SyncDirectoryOf(const fs::path& path) {
  // A bare file name has no parent part; its directory is the current one.
  const fs::path parent = path.has_parent_path() ? path.parent_path() : ".";
  const Descriptor directory(open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) fsync(directory.get());
}

}  // namespace

bool FileExists(std::string_view path) { return access(DevicePath(path).c_str(), F_OK) == 0; }

std::optional<uint64_t> FileSize(std::string_view path) {
  struct stat status;
  if (stat(DevicePath(path).c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return status.st_size;
}

std::optional<std::vector<uint8_t>> ReadFile(std::string_view path, size_t max_bytes) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const Descriptor file(open(DevicePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat status;
  // Asks the open descriptor rather than the path, so the file checked is the file read, even if
  // the path is replaced in between.
  if (!file || fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};

  // Sized once: a file of 100 bytes with a limit of 16 gives 16, and bytes appended after this
  // point are not read.
  std::vector<uint8_t> bytes(std::min<uint64_t>(status.st_size, max_bytes));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t count =
        Uninterrupted([&] { return read(file.get(), &bytes[done], bytes.size() - done); });
    if (count < 0) return {};
    // The file became shorter since its size was taken; the resize below cuts the result to what
    // was read.
    if (count == 0) break;
    done += count;
  }
  bytes.resize(done);
  return bytes;
}

std::optional<std::string> ReadTextFile(std::string_view path) {
  const auto bytes = ReadFile(path);
  if (!bytes) return {};
  return std::string(bytes->begin(), bytes->end());
}

bool ReplaceFile(std::string_view path, const void* data, size_t size) {
  if (path.empty()) return false;
  const std::string target = DevicePath(path);
  const std::string temporary = target + ".tmp";
  // One lock serves all targets, so replacements in this process run one at a time.
  const std::lock_guard<std::mutex> lock(Immortal<ReplaceLock>());
  if (!WriteAndSync(temporary, static_cast<const uint8_t*>(data), size) ||
      std::rename(temporary.c_str(), target.c_str()) != 0) {
    // The target still has its old content here; only the temporary file has to go.
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectoryOf(target);
  return true;
}

// Reads the whole source into memory first, so an unreadable source leaves `to` as it was.
bool CopyFile(std::string_view from, std::string_view to) {
  const auto bytes = ReadFile(from);
  return bytes && ReplaceFile(to, bytes->data(), bytes->size());
}

bool RemovePath(std::string_view path) {
  std::error_code error;
  // A path that does not exist is no error for remove_all, so removing it again also gives true.
  fs::remove_all(DevicePath(path), error);
  return !error;
}

bool MakeDirectories(std::string_view path) {
  const std::string directory = DevicePath(path);
  std::error_code error;
  fs::create_directories(directory, error);
  // This check alone decides the result: an existing directory counts as success, and a file of
  // that name does not.
  return fs::is_directory(directory, error);
}

std::optional<uint64_t> FreeSpace(std::string_view path) {
  std::error_code error;
  const fs::space_info space = fs::space(DevicePath(path), error);
  if (error) return {};
  return space.available;
}

}  // namespace zq::platform
