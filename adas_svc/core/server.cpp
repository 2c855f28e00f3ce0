#include "adas_svc/core/server.h"

#include <mutex>

#include "adas_svc/algo/face/face_picture.h"
#include "adas_svc/base/common_data.h"
#include "adas_svc/channel/capi_thread.h"
#include "adas_svc/core/frame_executor.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

struct Server {
  std::mutex start_stop;
  uint32_t handle = 0;  // changes with every start and stop

  // Read from any thread with std::atomic_load.
  std::shared_ptr<zq_svc_capi_thread> s_host_th;
  std::shared_ptr<zq_svc_8953_thread> s_8953_svc_th;
};

Server g_server;

void* CurrentHandle() { return reinterpret_cast<void*>(uintptr_t{g_server.handle}); }

/// Requests end first, since one may be inside the algorithm layer. Alarms can be raised until the
/// workers have stopped, so their link goes last.
void Stop() {
  const auto host = std::atomic_exchange(&g_server.s_host_th, {});
  const auto executor = std::atomic_exchange(&g_server.s_8953_svc_th, {});
  if (!host) return;
  executor->Quit();
  executor->Join();
  host->Quit();
  host->Join();
  executor->EndManager();
  InstallHostLink(nullptr);
  ++g_server.handle;
}

/// Makes the singletons and loads the picture codecs, before `start_stop` is taken. Their first use
/// takes locks of their own, of the image library and possibly of the loader, which an unload holds
/// while the stopper below waits for `start_stop`: made under `start_stop`, they would order those
/// locks both after it and before it. Under `start_stop` only the service's own objects' locks are
/// taken, and none of them is held by anyone who waits for it.
void MakeSharedStatics() {
  zq_svc_param_mgr::GetInstance();
  zq_Algo_Feed_Switch::GetInstance();
  Zq_Svc_OnCommParamSet::GetInstance();
  LoadPictureCodecs();
}

/// A host is never given the stop handle, so the service stops when the process exits or the
/// library is unloaded. Statics are destroyed in reverse order, so every one that the threads use
/// must exist before this does: the singletons are made by `MakeSharedStatics`, and all others at
/// load. An unload runs this under the loader's lock, so nothing that the threads do may take that
/// lock: no thread_local with a destructor, no loading of libraries.
void StopAtExit() {
  static const struct Stopper {
    ~Stopper() {
      const std::lock_guard lock(g_server.start_stop);
      Stop();
    }
  } stopper;
}

}  // namespace

std::shared_ptr<zq_svc_capi_thread> HostThread() { return std::atomic_load(&g_server.s_host_th); }

std::shared_ptr<zq_svc_8953_thread> FrameExecutor() {
  return std::atomic_load(&g_server.s_8953_svc_th);
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): hosts link against this signature.
int zx_server_start(void** handle, std::shared_ptr<zq_svc_base_thread> host_thread) try {
  MakeSharedStatics();
  const std::lock_guard lock(g_server.start_stop);
  const auto host = std::dynamic_pointer_cast<zq_svc_capi_thread>(host_thread);
  if (handle == nullptr) return -1;
  *handle = nullptr;
  if (HostThread()) {
    ZQ_LOG_ERROR("server already started");
    return -1;
  }
  if (!host) return -1;

  const auto executor = std::make_shared<zq_svc_8953_thread>();
  // The manager's share of the real-time record keeps the mediator alive too.
  executor->StartManager({host, host->GetRealTimeInfo()});
  host->SetSvcThread(executor);
  InstallHostLink(host);
  std::atomic_store(&g_server.s_host_th, host);
  std::atomic_store(&g_server.s_8953_svc_th, executor);
  if (++g_server.handle == 0) ++g_server.handle;
  StopAtExit();

  if (!host->Run() || !executor->Run()) {
    Stop();
    return -1;
  }
  *handle = CurrentHandle();
  return 0;
} catch (const std::exception& error) {
  ZQ_LOG_ERROR("zx_server_start: %s", error.what());
  return -1;
}

int zx_server_stop(void* handle) try {
  const std::lock_guard lock(g_server.start_stop);
  if (handle != CurrentHandle()) {
    ZQ_LOG_ERROR("Invalid handle");
    return -1;
  }
  if (!HostThread()) {
    ZQ_LOG_ERROR("server not started");
    return -2;
  }
  Stop();
  return 0;
} catch (const std::exception& error) {
  // A thread that cannot be joined; what could be stopped is.
  ZQ_LOG_ERROR("zx_server_stop: %s", error.what());
  return -1;
}

int zx_post_svc_cmd(const std::shared_ptr<t_SvcCmdData>& /*command*/) { return -1; }

}  // namespace zq::rpc
