#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sim/host_channel/packet_socket.h"
#include "sim/host_channel/wire.h"

namespace sim {

/// A response or an indication of the service; a common-API one with its packages joined.
struct Message {
  PacketHeader header;
  std::optional<Bytes> body;   ///< Of the last packet.
  uint32_t common_id = 0;      ///< Common API only.
  Bytes payload;               ///< Common API only.
  std::vector<Bytes> packets;  ///< As they arrived.
};

/// The host's end of the channel. A thread of its own receives, and messages wait in an inbox until
/// they are taken. Any thread may call.
///
/// Waits count real time. The service pauses 20 ms of *its* clock after every common-API package,
/// so a host that holds that clock must not block here: it sends, and polls with a time-out of 0.
class HostChannel {
 public:
  using Timeout = std::chrono::milliseconds;
  using Filter = std::function<bool(const Message&)>;
  /// Long enough for an emulator on a loaded machine.
  static constexpr Timeout kPatience{60'000};

  /// Connects; throws when no service listens within `kPatience`.
  explicit HostChannel(uint16_t port = ChannelPort());
  ~HostChannel();

  // Send a request and wait for its response. They throw when none comes.
  Message Request(uint32_t api_id, const std::optional<Bytes>& body = {});
  Message Common(uint32_t common_id, const Bytes& payload = {});

  // Send a request and return its sequence number.
  uint32_t Send(uint32_t api_id, const std::optional<Bytes>& body = {});
  uint32_t SendCommon(uint32_t common_id, const Bytes& payload = {});
  /// Sends the bytes as they are, as one message.
  void SendPacket(const Bytes& packet);

  // Take the oldest such message from the inbox. Nothing after `timeout`, or once the connection
  // has ended. They throw when the service has broken the wire format.
  std::optional<Message> Await(const Filter& wanted, Timeout timeout = kPatience);
  std::optional<Message> AwaitResponse(uint32_t sequence, Timeout timeout = kPatience);
  std::optional<Message> AwaitCommonIndication(uint32_t common_id, Timeout timeout = kPatience);

  /// Empties the inbox.
  std::list<Message> TakeMessages();

  /// Waits until the service has ended the connection; false when it is still open at `timeout`.
  bool AwaitEnd(Timeout timeout = kPatience);

  /// While off, no further packet is taken from the socket, as in a host that hangs.
  void SetReading(bool on);

  /// From now on plays the terminal's EEPROM, which starts with `image`: answers the service's
  /// request for the image, and takes and confirms its write-backs. Both still reach the inbox.
  void KeepEeprom(Bytes image = BlankEeprom());
  Bytes Eeprom() const;
  static Bytes BlankEeprom();

 private:
  uint32_t SendBodies(uint32_t api_id, const std::vector<std::optional<Bytes>>& bodies);
  Message ResponseTo(uint32_t sequence);
  void ReceiveLoop();
  std::optional<Bytes> NextPacket();
  void Deliver(Message message);
  void ServeEeprom(const Message& indication);

  PacketSocket socket_;
  std::mutex send_mutex_;  ///< Keeps the packages of one request together.
  uint32_t last_sequence_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::list<Message> inbox_;
  std::optional<Bytes> eeprom_;
  bool reading_ = true;
  std::condition_variable reading_changed_;
  bool ended_ = false;
  std::string format_error_;

  std::set<uint32_t> own_requests_;  ///< Whose responses nobody awaits. Receiving thread only.
  std::thread receiver_;
};

}  // namespace sim
