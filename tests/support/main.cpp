// Gives each test process a device root and a channel port of its own.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <opencv2/core/utility.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;

/// An empty device, which is also the working directory.
class DeviceRoot {
 public:
  DeviceRoot() {
    std::string pattern = fs::temp_directory_path() / "adas-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    path_ = pattern;
    for (const char* folder : {"tmp", "var/run", "appset", "usr_data"}) {
      fs::create_directories(path_ / folder);
    }
    fs::current_path(path_);
    setenv("ADAS_ROOT", path_.c_str(), 1);
  }
  ~DeviceRoot() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
};

/// The socket stays bound but never listens: no other process is handed the port, and the
/// library can still listen on it.
void ReserveChannelPort() {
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
}

}  // namespace

/// Read by the thread sanitizer. OpenCV's image decoder starts GDAL, which takes two of its own
/// locks in both orders.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
  return "deadlock:libgdal.so\n";
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const DeviceRoot root;
  ReserveChannelPort();
  // The thread sanitizer cannot see the locks of OpenCV's thread pool.
  cv::setNumThreads(0);
  return RUN_ALL_TESTS();
}
