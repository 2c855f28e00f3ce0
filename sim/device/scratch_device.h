#pragma once

#include <filesystem>

namespace sim {

/// An empty device for this process alone: a temporary folder as ADAS_ROOT and as the working
/// directory, and a free port as ADAS_CHANNEL_PORT. The folder goes when this does.
class ScratchDevice {
 public:
  ScratchDevice();
  ~ScratchDevice();
  ScratchDevice(const ScratchDevice&) = delete;
  ScratchDevice& operator=(const ScratchDevice&) = delete;

  [[nodiscard]] const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  int port_holder_;
};

}  // namespace sim
