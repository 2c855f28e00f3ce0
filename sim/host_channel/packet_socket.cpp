/*
 * Carries messages over a loopback TCP connection, each as a 32-bit length followed by its bytes.
 * The constructor retries until a service listens, and Send and Receive share one loop that copes
 * with partial transfers. There is no lock here, so callers must keep concurrent senders apart, or
 * their frames would mix.
 */
#include "sim/host_channel/packet_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace sim {
namespace {

constexpr uint16_t kDefaultPort = 9999;
constexpr uint32_t kLargestMessage = 131080;
constexpr std::chrono::milliseconds kRetryPause{2};

/// The connected socket, or -1.
int TryConnect(uint16_t port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  const int on = 1;
  // Sends small packets at once instead of holding them back to be merged.
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

/// Repeats `transfer(offset)` until `size` bytes have moved.
template <typename Transfer>
bool TransferAll(size_t size, Transfer transfer) {
  for (size_t done = 0; done < size;) {
    // A call may move only a part: if 60 of 104 bytes go, the next starts at offset 60 with 44
    // left. A size of 0 succeeds without a call.
    const ssize_t count = transfer(done);
    if (count < 0 && errno == EINTR) continue;
    // For recv, 0 means that the peer has closed its end.
    if (count <= 0) return false;
    done += static_cast<size_t>(count);
  }
  return true;
}

}  // namespace

uint16_t ChannelPort() {
  const char* text = std::getenv("ADAS_CHANNEL_PORT");
  return text != nullptr ? static_cast<uint16_t>(std::stoi(text)) : kDefaultPort;
}

PacketSocket::PacketSocket(uint16_t port, std::chrono::milliseconds timeout) {
  // The deadline is checked after a failed try, so even a timeout of 0 tries once.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while ((fd_ = TryConnect(port)) < 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      throw std::runtime_error("no service listens on port " + std::to_string(port));
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

PacketSocket::~PacketSocket() { close(fd_); }

bool PacketSocket::Send(const Bytes& message) const {
  Bytes framed;
  AppendU32(framed, static_cast<uint32_t>(message.size()));
  framed.insert(framed.end(), message.begin(), message.end());
  return TransferAll(framed.size(), [&](size_t done) {
    // With MSG_NOSIGNAL a broken connection makes send fail; otherwise SIGPIPE could kill the
    // process.
    return send(fd_, framed.data() + done, framed.size() - done, MSG_NOSIGNAL);
  });
}

bool PacketSocket::Fill(Bytes& buffer) const {
  return TransferAll(buffer.size(), [&](size_t done) {
    return recv(fd_, buffer.data() + done, buffer.size() - done, 0);
  });
}

std::optional<Bytes> PacketSocket::Receive() const {
  Bytes length(sizeof(uint32_t));
  // The length is checked before the buffer is allocated. An oversized one looks to the caller
  // just like a closed connection.
  if (!Fill(length) || ReadU32(length, 0) > kLargestMessage) return std::nullopt;
  Bytes message(ReadU32(length, 0));
  if (!Fill(message)) return std::nullopt;
  return message;
}

// Wakes a thread blocked in recv while the descriptor stays valid for it; the destructor closes
// it.
void PacketSocket::Shutdown() const { shutdown(fd_, SHUT_RDWR); }

}  // namespace sim
