#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "sim/host_channel/wire.h"

namespace sim {

/// A TCP connection to the service on loopback that carries whole messages, each preceded by its
/// length. One thread may send while another receives.
class PacketSocket {
 public:
  /// Keeps trying until the service listens. Throws after `timeout` of real time.
  PacketSocket(uint16_t port, std::chrono::milliseconds timeout);
  ~PacketSocket();
  PacketSocket(const PacketSocket&) = delete;
  PacketSocket& operator=(const PacketSocket&) = delete;

  /// False when the connection has ended.
  bool Send(const Bytes& message) const;
  /// Waits for the next message; nothing when the connection has ended.
  std::optional<Bytes> Receive() const;
  /// Ends the connection, and with it a waiting `Receive`.
  void Shutdown() const;

 private:
  bool Fill(Bytes& buffer) const;

  int fd_ = -1;
};

/// ADAS_CHANNEL_PORT from the environment, or the service's own port.
uint16_t ChannelPort();

}  // namespace sim
