#include "adas_svc/core/frame_executor.h"

#include "adas_svc/core/frame_router.h"
#include "platform/log.h"

namespace zq::rpc {
namespace {

// Eight seconds after an uncalibrated camera starts, the driver is taken to look at the road.
constexpr uint64_t kFramesBeforeDmsCalibration = 200;

}  // namespace

zq_svc_8953_thread::zq_svc_8953_thread() : zq_executor("zq_svc_8953_thread", false) {}

zq_svc_8953_thread::~zq_svc_8953_thread() {
  Quit();
  Join();
  EndManager();
}

void zq_svc_8953_thread::StartManager(std::shared_ptr<const SharedRealTimeInfo> real_time) {
  std::atomic_store(&m_spManager,
                    std::make_shared<zq_svc_adasdms_frame>(this, std::move(real_time)));
}

void zq_svc_8953_thread::EndManager() {
  // Shut down before it is withdrawn, so that a second caller waits for the end too.
  if (const auto manager = Manager()) manager->Shutdown();
  std::atomic_store(&m_spManager, {});
}

void zq_svc_8953_thread::WriteFrame(int camera_id, const _HD_VIDEO_FRAME& frame, unsigned size) {
  const std::shared_ptr<zq_svc_adasdms_frame> manager = Manager();
  if (!manager) return;
  const bool is_counted = camera_id >= 0 && camera_id < ASI_CAMERA_ID_COUNT;
  const uint64_t entry_ms = osal::get_tickcount64();
  if (is_counted) manager->CountFrame(camera_id);
  Deliver(*manager, camera_id, frame, size);
  if (is_counted) m_Statistics[camera_id].Add(camera_id, entry_ms, osal::get_tickcount64());
}

void zq_svc_8953_thread::Deliver(zq_svc_adasdms_frame& manager, int camera_id,
                                 const _HD_VIDEO_FRAME& frame, unsigned size) {
  const bool is_ready = manager.IsInitFinished();
  const std::optional<FunctionChoice> choice = manager.Choice();
  if (!is_ready || !choice) {
    if (m_EarlyFrames.Due(600)) {
      ZQ_LOG_ERROR("%s",
                   is_ready ? "AlgoMng: Algo switch null" : "AlgoMng: Algo init not finished");
    }
    return;
  }
  const AlgoObjects& objects = manager.objects();
  for (th_zq_algo* object : RouteFrame(camera_id, *choice, objects)) {
    if (object == nullptr) break;
    object->OnYuvFrame(frame.timestamp, &frame, size);
    // The calibration waits for a further frame, so it cannot run on the thread that brings them.
    if (camera_id == ASI_CAMERA_DRIVER && object == objects.m_spThDms.get() &&
        object->fed_total() == kFramesBeforeDmsCalibration) {
      manager.RequestFirstDmsCalibration();
    }
  }
}

void zq_svc_8953_thread::SetProcessStatus(int camera_id, int status) {
  osal::zq_semaphore done;
  // Posts when the work is destroyed, whether it has run or was dropped.
  std::shared_ptr<osal::zq_semaphore> release(&done,
                                              [](osal::zq_semaphore* waiter) { waiter->Post(); });
  Post([this, camera_id, status, release = std::move(release)] {
    if (const auto manager = Manager()) manager->SetProcessStatus(camera_id, status);
  });
  done.Wait();
}

void zq_svc_8953_thread::OnDebugRequest(const capi_GetVaritateDbgInfo& request) {
  m_DebugInfo.SetParam(request);
}

void zq_svc_8953_thread::OnCanData(ByteView records) {
  th_adas::ProcCanRecvData(static_cast<unsigned>(records.size), records.data);
}

void zq_svc_8953_thread::OnSignal(int signal) { ZQ_LOG_ERROR("Signal : %d", signal); }

}  // namespace zq::rpc
