#include "adas_svc/channel/base_thread.h"

#include <ctime>
#include <future>
#include <utility>

#include "adas_svc/channel/capi_package.h"
#include "adas_svc/channel/framing.h"
#include "adas_svc/channel/wire_bytes.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/packet_channel.h"

namespace zq::rpc {

zq_svc_base_thread::zq_svc_base_thread(std::string url, bool watched)
    : zq_executor("zq_svc_base", watched), m_Url(std::move(url)), m_Staging(kMaxPacketSize) {}

zq_svc_base_thread::~zq_svc_base_thread() = default;

bool zq_svc_base_thread::OpenChannel() {
  const auto param = std::make_shared<asio::zq_asio_pkt_ch_param>();
  param->executor = shared_from_this();
  param->on_data = [this](int channel, const void* data, unsigned int length, void* user) {
    return OnRpcData(channel, data, length, user);
  };
  param->on_closed = [this](int channel, void* user) { return OnRpcChClosed(channel, user); };
  param->on_error = [this](int channel, const char* text, void* user) {
    return OnRpcChError(channel, text, user);
  };
  m_spChannels = std::make_unique<asio::zq_pkt_ch_mgr>(1, param->executor);
  m_ChId = m_spChannels->Open(m_Url, /*listen=*/true, param, asio::PKT_TYPE_LENGTH_PREFIXED);
  return m_ChId > 0;
}

void zq_svc_base_thread::CloseChannel() {
  if (m_ChId > 0) m_spChannels->Close(m_ChId);
  m_ChId = 0;
  m_spChannels.reset();
}

bool zq_svc_base_thread::OnThreadInit() {
  ZQ_LOG_DETAIL("zq_svc_base_thread OnThreadInit...");
  if (!OpenChannel()) {
    ZQ_LOG_ERROR("Open pkt ch svc failed:ChId %x m_Url=%s", m_ChId.load(), m_Url.c_str());
    return false;
  }
  ZQ_LOG_INFO("Open pkt ch svc ChId %x m_Url=%s", m_ChId.load(), m_Url.c_str());
  return true;
}

void zq_svc_base_thread::OnThreadExit() { CloseChannel(); }

bool zq_svc_base_thread::ReopenPktChMgr() {
  if (!IsThisThread()) {
    auto task = std::make_shared<std::packaged_task<bool()>>([this] { return ReopenPktChMgr(); });
    std::future<bool> reopened = task->get_future();
    Post([task = std::move(task)] { (*task)(); });
    try {
      return reopened.get();
    } catch (const std::future_error&) {
      return false;  // The thread has quit and dropped the task.
    }
  }

  ZQ_LOG_DETAIL("Reopen svc pkt mgr");
  CloseChannel();
  OnPeerGone();
  if (!OpenChannel()) {
    ZQ_LOG_ERROR("reopen pkt ch svc failed:ChId %x m_Url=%s", m_ChId.load(), m_Url.c_str());
    return false;
  }
  ZQ_LOG_INFO("reopen pkt ch svc ChId %x m_Url=%s", m_ChId.load(), m_Url.c_str());
  return true;
}

int zq_svc_base_thread::OnException(const std::exception& error) {
  ZQ_LOG_ERROR("thread exception %s", error.what());
  return 1;
}

int zq_svc_base_thread::OnRpcData(int channel, const void* data, unsigned int length, void*) {
  if (m_ChId <= 0 || channel != m_ChId) {
    ZQ_LOG_ERROR("OnRpcData svc base: ID invalid %08X vs %08X ", m_ChId.load(), channel);
    return -1;
  }
  return ProcRpcData({data, length});
}

int zq_svc_base_thread::OnRpcChClosed(int channel, void*) {
  ZQ_LOG_INFO("%d ", channel);
  OnPeerGone();
  return 0;
}

// The channel reports only the peers that it drops, so the peer has gone here too.
int zq_svc_base_thread::OnRpcChError(int channel, const char* text, void*) {
  ZQ_LOG_ERROR("ch %d, %s", channel, text);
  OnPeerGone();
  return 0;
}

void zq_svc_base_thread::RunOnThisThread(std::function<void()> work) {
  if (IsThisThread()) {
    work();
  } else {
    Post([keep_alive = shared_from_this(), work = std::move(work)] { work(); });
  }
}

int zq_svc_base_thread::Write(int channel, ByteView message) {
  if (!m_spChannels) return -1;
  return m_spChannels->Write(channel, message.data, static_cast<unsigned>(message.size), nullptr);
}

int zq_svc_base_thread::Send(const void* data, int length) {
  const ByteView message(data, static_cast<size_t>(std::max(length, 0)));
  if (!IsThisThread()) {
    ZQ_LOG_ERROR("NOT THIS THREAD %d vs %lu", osal::get_current_thread_id(),
                 static_cast<unsigned long>(GetThreadId()));
    RunOnThisThread([this, channel = m_ChId.load(), copy = ShareBytes(message.data, message.size)] {
      Write(channel, ViewOf(*copy));
    });
    return 0;
  }
  const int written = Write(m_ChId, message);
  if (written != length) ZQ_LOG_ERROR("TX %d %d", length, written);
  return written;
}

int zq_svc_base_thread::MultiSend(const void* data, int length) {
  ZQ_LOG_DETAIL("TX %p %d", data, length);
  if (data == nullptr || length <= 0) {
    ZQ_LOG_ERROR("pp_data is %p ,vp_len is %d ", data, length);
    return -1;
  }
  if (!IsThisThread()) {
    RunOnThisThread([this, copy = ShareBytes(data, static_cast<size_t>(length))] {
      MultiSend(copy->data(), static_cast<int>(copy->size()));
    });
    return length;
  }
  const ByteView payload(data, static_cast<size_t>(length));
  SendPackages(PackageCount(payload.size), [&](uint32_t number) {
    const std::string package = MakePackage(payload, number);
    return Send(package.data(), static_cast<int>(package.size()));
  });
  return length;
}

bool zq_svc_base_thread::SendPackages(uint32_t count,
                                      const std::function<int(uint32_t number)>& send_package) {
  const uint64_t peer = PeerNumber();
  for (uint32_t number = 1; number <= count; ++number) {
    if (number > 1 && PeerNumber() != peer) {
      ZQ_LOG_ERROR("the host changed after package %u of %u; the rest is dropped", number - 1,
                   count);
      return false;
    }
    if (send_package(number) <= 0) {
      if (number < count) {
        ZQ_LOG_ERROR("package %u of %u not sent; the rest is dropped", number, count);
      }
      return false;
    }
    PauseAfterPackage();
  }
  return true;
}

uint64_t zq_svc_base_thread::PeerNumber() const {
  return m_spChannels ? m_spChannels->PeerNumber(m_ChId) : 0;
}

void zq_svc_base_thread::PauseAfterPackage() {
  constexpr uint32_t kPackagePauseMs = 20;
  osal::sleep_ms(kPackagePauseMs);
}

std::string zq_svc_base_thread::GetSystemTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  return {text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)};
}

}  // namespace zq::rpc
