// The C functions that the host calls.

#include <atomic>
#include <string>

#include "adas/service.h"
#include "adas_svc/channel/capi_thread.h"
#include "adas_svc/core/frame_executor.h"
#include "adas_svc/core/server.h"
#include "platform/log.h"
#include "platform/packet_channel.h"

uint8_t gReopenPktCh = 0;

namespace zq::rpc {
namespace {

constexpr char kChannelUrl[] = "tcp://127.0.0.1:9999";

// Either one stands for all cameras.
constexpr int kAllCameras = 0;
constexpr int kAllCamerasToo = 31;

/// No exception reaches the host.
template <typename Work>
int Guarded(int failure, Work work) noexcept {
  try {
    return work();
  } catch (const std::exception& error) {
    ZQ_LOG_ERROR("adas_sdk: %s", error.what());
  } catch (...) {  // The host's monitor function may run inside ASI_WriteImageFrame.
    ZQ_LOG_ERROR("adas_sdk: failed");
  }
  return failure;
}

void StartService() {
  // The platform may listen on another port than the address names; the logs show the real one.
  const std::string url = asio::ListeningUrl(kChannelUrl);
  void* handle = nullptr;
  zx_server_start(&handle, std::make_shared<zq_svc_capi_thread>(url, false));
  ZQ_LOG_INFO("zx_server_start Done, vl_url %s", url.c_str());
}

void ReopenChannel() {
  if (const auto host = HostThread()) {
    host->ReopenPktChMgr();
  } else {
    ZQ_LOG_ERROR("server not started");
  }
}

void Control(zq_svc_8953_thread& executor, zq_svc_adasdms_frame& manager, int status) {
  if (status == ASI_ALGO_PAUSE) {
    manager.StopAlgo();
    ZQ_LOG_DETAIL("pause");
  } else if (status == ASI_ALGO_RESUME) {
    manager.ResumeAlgo();
    ZQ_LOG_DETAIL("resume");
  } else if (status == ASI_ALGO_EXIT) {
    executor.EndManager();
    ZQ_LOG_DETAIL("exit");
  }
}

int InitSvcInstance() {
  static std::atomic<int> calls{0};
  const int call = ++calls;
  ZQ_LOG_INFO("Init SVC %d", call);
  if (call == 1) {
    StartService();
  } else if (__atomic_exchange_n(&gReopenPktCh, 0, __ATOMIC_SEQ_CST) != 0) {
    ReopenChannel();
  } else {
    ZQ_LOG_ERROR("Already initialized");
  }
  return 0;
}

int WriteImageFrame(int status, int camera_id, const _HD_VIDEO_FRAME* frame, unsigned size) {
  const auto executor = FrameExecutor();
  if (!executor) {
    static EveryNth refusals;
    if (refusals.Due(1200)) ZQ_LOG_ERROR("adas_sdk:s_8953_svc_th is invalid!");
    return -1;
  }
  if (frame == nullptr) {
    executor->SetProcessStatus(camera_id, status);
    return 0;
  }
  if (size == 0) return -1;
  executor->WriteFrame(camera_id, *frame, size);
  return 0;
}

int ControlAlgoStatus(int camera_id, int status) {
  const auto executor = FrameExecutor();
  if (!executor) {
    ZQ_LOG_ERROR("adas_sdk:s_8953_svc_th is invalid!");
    return -1;
  }
  const auto manager = executor->Manager();
  if (!manager) {
    ZQ_LOG_ERROR("nullptr , not need control");
  } else if (camera_id == kAllCameras || camera_id == kAllCamerasToo) {
    Control(*executor, *manager, status);
  }
  return 0;
}

}  // namespace
}  // namespace zq::rpc

using namespace zq::rpc;

int ASI_InitSvcInstance() { return Guarded(0, InitSvcInstance); }

int ASI_WriteImageFrame(int status, int camera_id, _HD_VIDEO_FRAME* frame, unsigned size) {
  return Guarded(-1, [&] { return WriteImageFrame(status, camera_id, frame, size); });
}

int ASI_ControlAlgoStatus(void* context, int camera_id, int status) {
  ZQ_LOG_INFO("ControlAlgo vp_ctx %p, ve_CamId %d, status %d ", context, camera_id, status);
  return Guarded(-1, [&] { return ControlAlgoStatus(camera_id, status); });
}

int SetWriteMonitorFunc(ASI_MonitorFunc monitor) {
  ZQ_LOG_INFO("gAlgoWriteMonitorFunc %p", reinterpret_cast<void*>(InstallMonitorFunc(monitor)));
  return 0;
}

int ASI_SetRectify360Callback(const void* callable) {
  ZQ_LOG_DETAIL("SetRectify360Callback unsupported %p", callable);
  ZQ_LOG_DETAIL("%p", callable);
  return 0;
}

int ASI_SetFusion360Callback(const void* callable) {
  ZQ_LOG_DETAIL("SetFusion360Callback unsupported %p", callable);
  return 0;
}
