// Whole messages over TCP on loopback. The library listens and the host connects; each message is
// preceded by its length as a little-endian u32. There is one peer at a time, and the newest wins:
// a new one replaces the old under the same channel id, the old one is closed at once, and what was
// queued for it is dropped. C++ only.

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "adas/export.h"
#include "platform/executor.h"

namespace zq::asio {

/// A longer message, like an empty one, is an error that drops the peer.
inline constexpr uint32_t kMaxPacketBytes = 131080;

enum E_PKT_TYPE { PKT_TYPE_LENGTH_PREFIXED = 0 };

/// The callbacks run on the executor's thread. Their user pointer is null, their results ignored.
/// `on_closed` follows a peer that left, `on_error` one that the channel dropped: for a message
/// length out of range, or for a newer peer.
struct zq_asio_simple_param_base {
  std::shared_ptr<osal::zq_executor> executor;
  std::function<int(int channel, const void* data, unsigned int length, void* user)> on_data;
  std::function<int(int channel, void* user)> on_closed;
  std::function<int(int channel, const char* text, void* user)> on_error;
};
struct zq_asio_param_base : zq_asio_simple_param_base {};
struct zq_asio_pkt_ch_param : zq_asio_param_base {};

/// The address at which `zq_pkt_ch_mgr::Open` listens for `url`: with the port that
/// ADAS_CHANNEL_PORT sets. `url` itself when Open refuses it.
ADAS_API std::string ListeningUrl(const std::string& url);

/// Used and destroyed on its executor's thread, or while that does not run. It holds no share of
/// the executor, so the executor may own it.
class ADAS_API zq_pkt_ch_mgr {
 public:
  zq_pkt_ch_mgr(unsigned int max_channels, const std::shared_ptr<osal::zq_executor>& executor);
  ~zq_pkt_ch_mgr();
  zq_pkt_ch_mgr(const zq_pkt_ch_mgr&) = delete;
  zq_pkt_ch_mgr& operator=(const zq_pkt_ch_mgr&) = delete;

  /// Listens at "tcp://127.0.0.1:PORT"; ADAS_CHANNEL_PORT in the environment replaces the port.
  /// Returns an id above 0 that no other channel of the process has had, or -1.
  int Open(const std::string& url, bool listen, const std::shared_ptr<zq_asio_pkt_ch_param>& param,
           E_PKT_TYPE type);

  /// Sends one message without blocking. Returns `length`; 0 without a peer, or when the peer has
  /// left too much unread; -1 for an unknown channel or a length out of range.
  int Write(int channel, const void* data, unsigned int length, void* user);

  /// Which connection `Write` would reach now: a number that each new peer of the channel
  /// raises, so that a sender of several messages that belong together can see that the peer it
  /// began with has gone. 0 without a peer or for an unknown channel.
  uint64_t PeerNumber(int channel) const;

  /// Frees the port. No callback follows.
  void Close(int channel);

 private:
  class Channel;

  unsigned int max_channels_;
  ::asio::io_context& io_;
  std::map<int, std::shared_ptr<Channel>> channels_;
};

}  // namespace zq::asio
