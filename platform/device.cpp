#include "platform/device.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include "platform/internal/descriptor.h"
#include "platform/internal/faults.h"

namespace zq::platform {
namespace {

/// Empty on a real device.
std::string_view Root() {
  const char* value = std::getenv("ADAS_ROOT");
  std::string_view root = value == nullptr ? "" : value;
  while (!root.empty() && root.back() == '/') root.remove_suffix(1);
  return root;
}

bool IsBelow(std::string_view path, std::string_view root) {
  return path.substr(0, root.size()) == root &&
         (path.size() == root.size() || path[root.size()] == '/');
}

/// The child's process id, or -1.
pid_t Spawn(const std::vector<std::string>& argv, int output_fd) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output_fd, STDOUT_FILENO);
  pid_t child = -1;
  const int error = posix_spawnp(&child, pointers[0], &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? child : -1;
}

}  // namespace

std::string DevicePath(std::string_view path) {
  const std::string_view root = Root();
  if (root.empty() || path.empty() || path.front() != '/') return std::string(path);
  if (IsBelow(path, root)) path.remove_prefix(root.size());
  if (path.find("..") == std::string_view::npos) return std::string(root).append(path);
  // As on a real device, ".." leads no higher than the root: the host may name any path.
  return std::string(root).append(std::filesystem::path(path).lexically_normal().string());
}

bool Remount(std::string_view mount_point, bool writable) {
  if (!Root().empty()) return true;
  const unsigned long flags = MS_REMOUNT | (writable ? 0 : MS_RDONLY);
  return mount(nullptr, std::string(mount_point).c_str(), nullptr, flags, nullptr) == 0;
}

bool SetSystemTime(int64_t seconds) {
  if (ShouldFail(testing::Call::kSetSystemTime)) return false;
  if (seconds < 0 || seconds > std::numeric_limits<time_t>::max()) return false;
  if (!Root().empty()) return true;
  const timespec time{static_cast<time_t>(seconds), 0};
  return clock_settime(CLOCK_REALTIME, &time) == 0;
}

void SyncFileSystems() {
  if (Root().empty()) sync();
}

int RunProgram(const std::vector<std::string>& argv, std::string* output) {
  int ends[2];
  if (argv.empty() || pipe2(ends, O_CLOEXEC) != 0) return -1;
  const Descriptor reader(ends[0]);
  Descriptor writer(ends[1]);
  const pid_t child = Spawn(argv, writer.get());
  if (child < 0) return -1;
  writer.Close();

  // Read to the end even when nobody wants the text: a closed pipe would kill the program.
  char chunk[4096];
  for (;;) {
    const ssize_t count = Uninterrupted([&] { return read(reader.get(), chunk, sizeof chunk); });
    if (count <= 0) break;
    if (output != nullptr) output->append(chunk, count);
  }

  int status = 0;
  if (Uninterrupted([&] { return waitpid(child, &status, 0); }) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace zq::platform
