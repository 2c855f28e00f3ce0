#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "adas_svc/base/byte_view.h"
#include "adas_svc/base/host_link.h"
#include "platform/executor.h"

namespace google::protobuf {
class MessageLite;
}
namespace base::service {
class Header;
}
namespace zq::asio {
class zq_pkt_ch_mgr;
}

namespace zq::rpc {

using base::service::Header;

/// The executor that owns the packet channel to the host, and everything that is sent over it.
/// The channel is open from the thread's start to its end. Unless an operation says otherwise it
/// runs on this thread only: the senders share one staging buffer and one sequence counter.
///
/// A common-API payload holds the thread for 20 ms per package, which gives the host time to read.
class zq_svc_base_thread : public osal::zq_executor {
 public:
  zq_svc_base_thread(std::string url, bool watched);
  ~zq_svc_base_thread() override;

  /// Closes the channel and opens it again; true when it is open. Any thread: the caller waits.
  bool ReopenPktChMgr();

  /// Writes one message and returns the channel's count. From another thread it queues a copy and
  /// returns 0.
  int Send(const void* data, int length);

  /// Writes a payload as bare packages, without framing. Returns its length, or -1 without one.
  /// From another thread it queues a copy of the whole payload.
  int MultiSend(const void* data, int length);

  /// The local time as "YYYY-MM-DD hh:mm:ss". Any thread.
  static std::string GetSystemTime();

  // ---- Headers and replies (base_thread_senders.cpp). An `int` result is 0, or -6 when the
  // channel did not take the packet, unless it is said to be a length.

  /// The next `requestSeq`: the application in the top byte, a counter, the flag in bit 0.
  uint32_t GetSeq(bool flag, uint32_t app_id);
  /// Makes `header` a request of this service; `context`, if any, becomes a four-byte token.
  void SetupHdr(Header& header, uint32_t api_id, bool flag, const void* context, uint32_t app_id);

  int Send(const Header& header);
  /// Each of these turns the request's header into the response's and sends it.
  int SendRsp(Header& header, int result);
  void SendRsp(Header& header, int result, const google::protobuf::MessageLite& body);
  void SendCapiAckResult(Header& header, E_ASI_COMMON_API_ID id, int result);
  /// Returns the length of `data`.
  int SendCapiAckData(Header& header, E_ASI_COMMON_API_ID id, int result, ByteView data);
  /// Sends every package behind the same header, and returns the length of `payload`.
  int SendCapiMultiWithHead(const Header& header, E_ASI_COMMON_API_ID id, ByteView payload);

  /// Sends the `count` packages of one message, each by `send_package` (its number, from 1; it
  /// returns what the channel took), to one connection: it stops at a package that the channel
  /// does not take, or when the host's connection has changed since the first. The rest could
  /// only make a message with a hole, or give a new host the tail of a message that it never
  /// asked for. True when all went.
  bool SendPackages(uint32_t count, const std::function<int(uint32_t number)>& send_package);

  // ---- Indications (base_thread_senders.cpp).

  /// A header alone, with `value` in its `p1`.
  int SendInd(uint32_t api_id, uint32_t value);
  void SendCapiCommonInd(E_ASI_COMMON_API_ID id, const SharedBytes& payload);
  void SendFidRecogInd(const SharedBytes& result);
  void SendLdwInfoInd(const AsiLdwInfo& lanes, uint64_t timestamp);
  void SendFcwInfoInd(const tagAsiFcwInfo& targets, uint64_t timestamp);
  void SendFaceFeatureInd(const SharedPoints& points, uint32_t point_count);

 protected:
  bool OnThreadInit() override;
  void OnThreadExit() override;
  int OnException(const std::exception& error) override;

  virtual int OnRpcData(int channel, const void* data, unsigned int length, void* user);
  virtual int OnRpcChClosed(int channel, void* user);
  virtual int OnRpcChError(int channel, const char* text, void* user);
  /// Handles one message of the host. The bytes are valid during the call only.
  virtual int ProcRpcData(ByteView message) = 0;
  /// The host's connection has ended: it left, a newer host replaced it, or the channel was
  /// reopened. Nothing it sent is still to come, so nothing of it may join the next host's.
  virtual void OnPeerGone() {}

  /// Runs `work` at once on this thread, and queues it from any other. Any thread.
  void RunOnThisThread(std::function<void()> work);

 private:
  bool OpenChannel();
  void CloseChannel();
  int Write(int channel, ByteView message);
  /// The host's connection that a write reaches now (zq_pkt_ch_mgr::PeerNumber).
  uint64_t PeerNumber() const;
  /// Returns the packet's byte count, or 0 when it was not framed or the channel did not take it.
  int SendPacket(const Header& header, const google::protobuf::MessageLite& body);
  Header IndicationHeader(uint32_t api_id);
  static void PauseAfterPackage();

  const std::string m_Url;
  std::unique_ptr<asio::zq_pkt_ch_mgr> m_spChannels;
  std::atomic<int> m_ChId{0};  ///< Above 0 while the channel is open.
  uint32_t m_Seq = 0;
  std::vector<uint8_t> m_Staging;
};

}  // namespace zq::rpc
