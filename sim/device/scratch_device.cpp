#include "sim/device/scratch_device.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

/// Read by the thread sanitizer. OpenCV's image decoder starts GDAL, which takes two of its own
/// locks in both orders. And a host that exits on the spot never joins its channel's reader.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "deadlock:libgdal.so\nthread:sim::HostChannel\n";
}

namespace sim {
namespace {

namespace fs = std::filesystem;

fs::path MakeRoot() {
  std::string root = fs::temp_directory_path() / "adas-device-XXXXXX";
  if (mkdtemp(root.data()) == nullptr) throw std::runtime_error("no temporary directory");
  for (const char* folder : {"tmp", "var/run", "appset", "usr_data"}) {
    fs::create_directories(fs::path(root) / folder);
  }
  fs::current_path(root);
  setenv("ADAS_ROOT", root.c_str(), 1);
  return root;
}

/// The socket stays bound but never listens: no other process is handed the port, and the
/// library can still listen on it.
int ReservePort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  const int on = 1;
  if (bind(fd, generic, length) != 0 || getsockname(fd, generic, &length) != 0 ||
      setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
    throw std::runtime_error("no free port");
  }
  setenv("ADAS_CHANNEL_PORT", std::to_string(ntohs(address.sin_port)).c_str(), 1);
  return fd;
}

}  // namespace

ScratchDevice::ScratchDevice() : root_(MakeRoot()), port_holder_(ReservePort()) {}

ScratchDevice::~ScratchDevice() {
  close(port_holder_);
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

}  // namespace sim
