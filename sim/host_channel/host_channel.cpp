/*
 * Runs the host's end of the channel with one receiving thread beside the callers. Senders number
 * their requests and write them under `send_mutex_`. The receiving thread joins packets into
 * messages, answers EEPROM indications if an image is kept, and puts messages in the inbox, where
 * Await looks for a match. `mutex_` guards the inbox, the image and the state flags. When the
 * stream ends or a packet cannot be read, the thread marks the end and wakes the waiters.
 */
#include "sim/host_channel/host_channel.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace sim {
namespace {

constexpr uint32_t kReadEeprom = 142;
constexpr uint32_t kWriteEeprom = 143;
constexpr size_t kEepromSize = 2048;
constexpr size_t kPackageHeadSize = 20;
constexpr uint32_t kSequenceMask =
    0xFFFFFF;  // The top byte names the application: 0, the main one.

bool IsCommonApi(uint32_t api_id) {
  return api_id == kApiCommonRequest || api_id == kApiCommonIndication || api_id == kApiRecognition;
}

/// Adds a packet to the message under way. True when that completes it.
bool AddPacket(const Bytes& bytes, Message& message) {
  Packet packet = DecodePacket(bytes);
  message.packets.push_back(bytes);
  message.header = std::move(packet.header);
  message.body = std::move(packet.body);
  // Without a body, or outside the common API, a packet is a whole message by itself.
  if (!IsCommonApi(message.header.api_id) || !message.body) return true;

  const FieldReader envelope(*message.body);
  message.common_id = static_cast<uint32_t>(envelope.Number(1));
  const Bytes package = envelope.Blob(3);
  if (package.empty()) return true;

  const uint32_t total_size = ReadU32(package, 4);
  const uint32_t chunk_size = ReadU32(package, 8);
  const uint32_t count = ReadU32(package, 12);
  const uint32_t number = ReadU32(package, 16);
  message.payload.insert(message.payload.end(), package.begin() + kPackageHeadSize, package.end());
  // Numbers start at 1, and `packets` already holds this packet. For a payload of 50 bytes in
  // packages of 30 and 20, the second must say number 2, chunk size 20, and the joined payload
  // must then match the total of 50.
  if (number != message.packets.size() || chunk_size != package.size() - kPackageHeadSize ||
      (number == count && message.payload.size() != total_size)) {
    throw std::runtime_error("packages do not add up");
  }
  return number == count;
}

}  // namespace

// The thread starts in the initializer of the last member, so all that ReceiveLoop uses exists by
// then.
HostChannel::HostChannel(uint16_t port)
    : socket_(port, kPatience), receiver_([this] { ReceiveLoop(); }) {}

HostChannel::~HostChannel() {
  // The thread may be blocked in Receive or waiting for reading to be switched on. Shutdown ends
  // the first wait and SetReading the second; without both, join could hang. The socket itself
  // closes only after the join.
  socket_.Shutdown();
  SetReading(true);
  receiver_.join();
}

Message HostChannel::Request(uint32_t api_id, const std::optional<Bytes>& body) {
  return ResponseTo(Send(api_id, body));
}

Message HostChannel::Common(uint32_t common_id, const Bytes& payload) {
  return ResponseTo(SendCommon(common_id, payload));
}

Message HostChannel::ResponseTo(uint32_t sequence) {
  std::optional<Message> response = AwaitResponse(sequence);
  if (!response) throw std::runtime_error("no response to request " + std::to_string(sequence));
  return std::move(*response);
}

uint32_t HostChannel::Send(uint32_t api_id, const std::optional<Bytes>& body) {
  return SendBodies(api_id, {body});
}

uint32_t HostChannel::SendCommon(uint32_t common_id, const Bytes& payload) {
  std::vector<std::optional<Bytes>> bodies;
  for (const Bytes& package : SplitIntoPackages(payload)) {
    bodies.emplace_back(EncodeEnvelope(common_id, package));
  }
  return SendBodies(kApiCommonRequest, bodies);
}

uint32_t HostChannel::SendBodies(uint32_t api_id, const std::vector<std::optional<Bytes>>& bodies) {
  const std::lock_guard lock(send_mutex_);
  PacketHeader header;
  header.api_id = api_id;
  // All packages of a request share this number, by which its response is found. The first is 1,
  // and after 0xFFFFFF the mask wraps it to 0.
  header.sequence = ++last_sequence_ & kSequenceMask;
  for (const std::optional<Bytes>& body : bodies) socket_.Send(EncodePacket({header, body}));
  return header.sequence;
}

// Leaves `last_sequence_` alone: any sequence number in the packet is the caller's choice.
void HostChannel::SendPacket(const Bytes& packet) {
  const std::lock_guard lock(send_mutex_);
  socket_.Send(packet);
}

std::optional<Message> HostChannel::Await(const Filter& wanted, Timeout timeout) {
  std::unique_lock lock(mutex_);
  auto found = inbox_.end();
  // The filter runs with `mutex_` held, so it must not call back into the channel. A timeout of 0
  // still looks through the inbox once.
  arrived_.wait_for(lock, timeout, [&] {
    found = std::find_if(inbox_.begin(), inbox_.end(), wanted);
    return found != inbox_.end() || ended_;
  });
  // A format error outranks a match: once it is set, even messages already in the inbox can be had
  // only through TakeMessages. After a plain end they can still be awaited.
  if (!format_error_.empty()) throw std::runtime_error("bad packet: " + format_error_);
  if (found == inbox_.end()) return std::nullopt;
  std::list<Message> taken;
  taken.splice(taken.end(), inbox_, found);
  return std::move(taken.front());
}

std::optional<Message> HostChannel::AwaitResponse(uint32_t sequence, Timeout timeout) {
  return Await(
      [sequence](const Message& message) {
        return message.header.type == kResponse && message.header.sequence == sequence;
      },
      timeout);
}

std::optional<Message> HostChannel::AwaitCommonIndication(uint32_t common_id, Timeout timeout) {
  return Await(
      [common_id](const Message& message) {
        return message.header.type == kIndication && IsCommonApi(message.header.api_id) &&
               message.common_id == common_id;
      },
      timeout);
}

std::list<Message> HostChannel::TakeMessages() {
  const std::lock_guard lock(mutex_);
  return std::exchange(inbox_, {});
}

bool HostChannel::AwaitEnd(Timeout timeout) {
  std::unique_lock lock(mutex_);
  return arrived_.wait_for(lock, timeout, [this] { return ended_; });
}

void HostChannel::SetReading(bool on) {
  const std::lock_guard lock(mutex_);
  reading_ = on;
  reading_changed_.notify_all();
}

void HostChannel::KeepEeprom(Bytes image) {
  const std::lock_guard lock(mutex_);
  eeprom_ = std::move(image);
}

Bytes HostChannel::Eeprom() const {
  const std::lock_guard lock(mutex_);
  return eeprom_.value_or(Bytes());
}

Bytes HostChannel::BlankEeprom() { return Bytes(kEepromSize, 0xFF); }

void HostChannel::ReceiveLoop() {
  std::string error;
  try {
    Message message;
    while (const std::optional<Bytes> packet = NextPacket()) {
      // The exchange leaves an empty message, so the next one starts with no packets or payload of
      // this one.
      if (AddPacket(*packet, message)) Deliver(std::exchange(message, {}));
    }
  } catch (const std::exception& broken) {
    error = broken.what();
  }
  // Both fields change under one lock, so a woken waiter never sees the end without its error.
  const std::lock_guard lock(mutex_);
  ended_ = true;
  format_error_ = error;
  arrived_.notify_all();
}

std::optional<Bytes> HostChannel::NextPacket() {
  std::unique_lock lock(mutex_);
  reading_changed_.wait(lock, [this] { return reading_; });
  // Receive can block for long, and holding the lock would stop Await and SetReading meanwhile. A
  // thread already past this point still takes one packet after reading is switched off.
  lock.unlock();
  return socket_.Receive();
}

void HostChannel::Deliver(Message message) {
  if (message.header.type == kResponse && own_requests_.erase(message.header.sequence) > 0) return;
  // Must come before the lock, since ServeEeprom takes `mutex_` itself and would deadlock. It also
  // means that whoever finds a write-back in the inbox already gets the new image from Eeprom.
  if (message.header.api_id == kApiCommonIndication) ServeEeprom(message);
  const std::lock_guard lock(mutex_);
  inbox_.push_back(std::move(message));
  arrived_.notify_all();
}

void HostChannel::ServeEeprom(const Message& indication) {
  // An empty image means that no EEPROM is played, and the indication is merely delivered.
  if (Eeprom().empty()) return;
  if (indication.common_id == kReadEeprom) SendCommon(kReadEeprom, Eeprom());
  if (indication.common_id == kWriteEeprom) {
    KeepEeprom(indication.payload);
    // Recording the number after sending is soon enough: this same thread reads the response, and
    // Deliver then drops it.
    own_requests_.insert(SendCommon(kWriteEeprom));
  }
}

}  // namespace sim
