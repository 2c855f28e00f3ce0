#include "platform/packet_channel.h"

#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace zq::asio {
namespace {

using ::asio::error_code;
using ::asio::ip::tcp;

constexpr size_t kPrefixBytes = 4;

// Room for the largest reply, a driver's record with its pictures, to a peer that reads slowly.
constexpr size_t kMaxQueuedBytes = 4 << 20;

// Out of descriptors, the listener stays readable; without a pause it would spin.
constexpr std::chrono::milliseconds kAcceptRetry{100};

std::atomic<int> g_last_channel_id{0};

constexpr std::string_view kLoopback = "tcp://127.0.0.1:";

std::optional<uint16_t> PortOf(std::string_view url) {
  if (url.substr(0, kLoopback.size()) != kLoopback) return {};
  const char* replacement = std::getenv("ADAS_CHANNEL_PORT");
  const std::string_view text = replacement != nullptr ? replacement : url.substr(kLoopback.size());
  uint16_t port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc() || end != text.data() + text.size() || port == 0) return {};
  return port;
}

/// One connection. Its pending operations keep it alive; once its socket is closed they do nothing.
struct Peer {
  explicit Peer(::asio::io_context& io) : socket(io) {}

  tcp::socket socket;
  uint32_t incoming_length = 0;  // both targets are little-endian, like the wire
  std::vector<uint8_t> incoming;
  std::vector<uint8_t> unsent;
  bool awaits_room = false;
};
using PeerPtr = std::shared_ptr<Peer>;

}  // namespace

class zq_pkt_ch_mgr::Channel : public std::enable_shared_from_this<Channel> {
 public:
  Channel(::asio::io_context& io, const zq_asio_simple_param_base& param)
      : io_(io), acceptor_(io), retry_(io), callbacks_(param) {
    callbacks_.executor = nullptr;
  }

  int id() const { return id_; }
  uint64_t PeerNumber() const { return peer_ ? peers_accepted_ : 0; }

  bool Listen(uint16_t port) {
    // Made by hand so that no program that the host starts meanwhile inherits it.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    error_code error;
    acceptor_.assign(tcp::v4(), fd, error);
    if (error) close(fd);
    if (!error) acceptor_.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) acceptor_.bind({::asio::ip::address_v4::loopback(), port}, error);
    if (!error) acceptor_.listen(tcp::acceptor::max_listen_connections, error);
    if (!error) AwaitPeer();
    return !error;
  }

  void Close() {
    error_code ignored;
    acceptor_.close(ignored);
    retry_.cancel(ignored);
    DropPeer();
  }

  int Write(const void* data, uint32_t length) {
    if (!peer_ || peer_->unsent.size() + kPrefixBytes + length > kMaxQueuedBytes) return 0;
    std::vector<uint8_t>& unsent = peer_->unsent;
    const size_t at = unsent.size();
    unsent.resize(at + kPrefixBytes + length);
    std::memcpy(&unsent[at], &length, kPrefixBytes);
    std::memcpy(&unsent[at + kPrefixBytes], data, length);
    return peer_->awaits_room || Flush(peer_) ? static_cast<int>(length) : 0;
  }

 private:
  void AwaitPeer() {
    acceptor_.async_wait(tcp::acceptor::wait_read, [self = shared_from_this()](error_code) {
      if (self->acceptor_.is_open()) self->Accept();
    });
  }

  void Accept() {
    const int fd =
        accept4(acceptor_.native_handle(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      retry_.expires_after(kAcceptRetry);
      retry_.async_wait([self = shared_from_this()](error_code) {
        if (self->acceptor_.is_open()) self->AwaitPeer();
      });
      return;
    }
    AwaitPeer();
    const auto peer = std::make_shared<Peer>(io_);
    error_code error;
    peer->socket.assign(tcp::v4(), fd, error);
    if (error) {
      close(fd);
      return;
    }
    peer->socket.set_option(tcp::no_delay(true), error);
    // The newest connection wins: a host that restarts gets the channel back even when its old
    // socket was left open. The old peer reads the end of the stream.
    const bool replaces = DropPeer();
    peer_ = peer;
    ++peers_accepted_;
    ReadLength(peer);
    if (replaces) ReportError("a new connection replaced the open one");
  }

  /// Fills `buffer`, then goes on with `next` unless the peer has gone.
  void Read(const PeerPtr& peer, ::asio::mutable_buffer buffer,
            void (Channel::*next)(const PeerPtr&)) {
    ::asio::async_read(peer->socket, buffer,
                       [self = shared_from_this(), peer, next](error_code error, size_t) {
                         if (self->peer_ != peer) return;
                         if (!error) return (*self.*next)(peer);
                         self->DropPeer();
                         self->ReportClosed();
                       });
  }

  void ReadLength(const PeerPtr& peer) {
    Read(peer, ::asio::buffer(&peer->incoming_length, kPrefixBytes), &Channel::ReadMessage);
  }

  void ReadMessage(const PeerPtr& peer) {
    if (peer->incoming_length == 0 || peer->incoming_length > kMaxPacketBytes) {
      DropPeer();
      ReportError("message length out of range");
      return;
    }
    peer->incoming.resize(peer->incoming_length);
    Read(peer, ::asio::buffer(peer->incoming), &Channel::Deliver);
  }

  void Deliver(const PeerPtr& peer) {
    // Asked for first, so that a callback that throws does not end the reading. Only the length
    // can arrive before the callback returns.
    ReadLength(peer);
    const auto length = static_cast<unsigned int>(peer->incoming.size());
    if (callbacks_.on_data) callbacks_.on_data(id_, peer->incoming.data(), length, nullptr);
  }

  /// Sends what the socket takes now and waits for room for the rest. False when the connection
  /// is broken, which the pending read then reports.
  bool Flush(const PeerPtr& peer) {
    std::vector<uint8_t>& unsent = peer->unsent;
    const ssize_t sent = send(peer->socket.native_handle(), unsent.data(), unsent.size(),
                              MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno != EAGAIN && errno != EINTR) {
      unsent.clear();
      return false;
    }
    if (sent > 0) unsent.erase(unsent.begin(), unsent.begin() + sent);
    if (unsent.empty()) return true;

    peer->awaits_room = true;
    peer->socket.async_wait(tcp::socket::wait_write, [self = shared_from_this(), peer](error_code) {
      peer->awaits_room = false;
      if (self->peer_ == peer) self->Flush(peer);
    });
    return true;
  }

  /// False when there was none.
  bool DropPeer() {
    if (!peer_) return false;
    error_code ignored;
    peer_->socket.close(ignored);
    peer_ = nullptr;
    return true;
  }

  void ReportClosed() {
    if (callbacks_.on_closed) callbacks_.on_closed(id_, nullptr);
  }

  /// For a peer that the channel dropped.
  void ReportError(const char* text) {
    if (callbacks_.on_error) callbacks_.on_error(id_, text, nullptr);
  }

  const int id_ = ++g_last_channel_id;
  ::asio::io_context& io_;
  tcp::acceptor acceptor_;
  ::asio::steady_timer retry_;
  zq_asio_simple_param_base callbacks_;
  PeerPtr peer_;
  uint64_t peers_accepted_ = 0;
};

zq_pkt_ch_mgr::zq_pkt_ch_mgr(unsigned int max_channels,
                             const std::shared_ptr<osal::zq_executor>& executor)
    : max_channels_(max_channels), io_(executor->GetIoContext()) {}

zq_pkt_ch_mgr::~zq_pkt_ch_mgr() {
  for (const auto& [id, channel] : channels_) channel->Close();
}

std::string ListeningUrl(const std::string& url) {
  const std::optional<uint16_t> port = PortOf(url);
  return port ? std::string(kLoopback) + std::to_string(*port) : url;
}

int zq_pkt_ch_mgr::Open(const std::string& url, bool listen,
                        const std::shared_ptr<zq_asio_pkt_ch_param>& param, E_PKT_TYPE /*type*/) {
  const std::optional<uint16_t> port = PortOf(url);
  if (!port || !listen || !param || channels_.size() >= max_channels_) return -1;
  const auto channel = std::make_shared<Channel>(io_, *param);
  if (!channel->Listen(*port)) return -1;
  channels_[channel->id()] = channel;
  return channel->id();
}

int zq_pkt_ch_mgr::Write(int channel, const void* data, unsigned int length, void* /*user*/) {
  const auto found = channels_.find(channel);
  if (found == channels_.end() || data == nullptr || length == 0 || length > kMaxPacketBytes) {
    return -1;
  }
  return found->second->Write(data, length);
}

uint64_t zq_pkt_ch_mgr::PeerNumber(int channel) const {
  const auto found = channels_.find(channel);
  return found == channels_.end() ? 0 : found->second->PeerNumber();
}

void zq_pkt_ch_mgr::Close(int channel) {
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return;
  found->second->Close();
  channels_.erase(found);
}

}  // namespace zq::asio
