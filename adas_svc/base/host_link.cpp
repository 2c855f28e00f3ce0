#include "adas_svc/base/host_link.h"

#include <atomic>
#include <utility>

#include "platform/clock.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Never destroyed: worker threads may still raise alarms while the process exits.
union PublishedLink {
  constexpr PublishedLink() : link() {}
  ~PublishedLink() {}
  std::shared_ptr<HostLink> link;
} g_published;

std::atomic<MonitorFunc> gAlgoWriteMonitorFunc{nullptr};

template <typename Post>
int Forward(Post post) {
  const std::shared_ptr<HostLink> link = GetHostLink();
  if (!link) {
    ZQ_LOG_ERROR("server not started");
    return -1;
  }
  post(*link);
  return 0;
}

}  // namespace

SharedBytes ShareBytes(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  return std::make_shared<std::vector<uint8_t>>(bytes, bytes + size);
}

void InstallHostLink(std::shared_ptr<HostLink> link) {
  std::atomic_store(&g_published.link, std::move(link));
}

std::shared_ptr<HostLink> GetHostLink() { return std::atomic_load(&g_published.link); }

void zq_play_audio(WarnAudio id, uint8_t attribute, uint8_t flag) {
  const uint64_t raised_at_ms = osal::get_tickcount64();
  const std::shared_ptr<HostLink> link = GetHostLink();
  if (!link) {
    ZQ_LOG_ERROR("Thread Error");
    return;
  }
  if (static_cast<int32_t>(id) >= 1) link->RaiseAlarm(id, attribute, flag, raised_at_ms);
}

int zx_server_send_capi_common_ind(E_ASI_COMMON_API_ID id, SharedBytes payload) {
  return Forward([&](HostLink& link) { link.PostCommonInd(id, std::move(payload)); });
}

int zx_server_ind_fidrecog_info(SharedBytes result) {
  return Forward([&](HostLink& link) { link.PostFidRecogInd(std::move(result)); });
}

int zx_server_ind_ldw_info(const LdwInfo& lanes, uint64_t timestamp) {
  return Forward(
      [&](HostLink& link) { link.PostLdwInfoInd(std::make_shared<AsiLdwInfo>(lanes), timestamp); });
}

int zx_server_ind_fcw_info(const tagFcwInfo& targets, uint64_t timestamp) {
  return Forward([&](HostLink& link) {
    link.PostFcwInfoInd(std::make_shared<tagAsiFcwInfo>(targets), timestamp);
  });
}

int zx_server_ind_face_feature(SharedPoints points, uint32_t point_count) {
  return Forward([&](HostLink& link) { link.PostFaceFeatureInd(std::move(points), point_count); });
}

int zx_server_ind_eventinfo(uint32_t, uint8_t, uint8_t, int) {
  return Forward([](HostLink&) {});
}

int zx_server_send_capi_ack(E_ASI_COMMON_API_ID, const SharedBytes&) {
  return Forward([](HostLink&) {});
}

MonitorFunc InstallMonitorFunc(MonitorFunc monitor) {
  if (monitor != nullptr) gAlgoWriteMonitorFunc = monitor;
  return gAlgoWriteMonitorFunc;
}

void ALGO_WRITEMONITORLOG(uint32_t code, uint32_t value, const char* text, bool flag) {
  if (const MonitorFunc monitor = gAlgoWriteMonitorFunc) monitor(code, value, text, flag);
}

}  // namespace zq::rpc
