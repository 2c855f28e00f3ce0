#pragma once

#include <array>
#include <memory>

#include "adas/service.h"
#include "adas_svc/channel/core_link.h"
#include "adas_svc/core/algo_manager.h"
#include "adas_svc/core/debug_info.h"
#include "adas_svc/core/every_nth.h"
#include "adas_svc/core/frame_statistics.h"
#include "platform/executor.h"

namespace zq::rpc {

/// The frame-manager executor: owns the algorithm manager, and is the way to it for the host's
/// frames and for the host channel. Frames pass on the host's own threads; the executor's thread
/// only records process statuses.
class zq_svc_8953_thread : public osal::zq_executor, public CoreLink {
 public:
  zq_svc_8953_thread();
  ~zq_svc_8953_thread() override;

  /// Null once the algorithms have ended. Any thread.
  std::shared_ptr<zq_svc_adasdms_frame> Manager() const { return std::atomic_load(&m_spManager); }
  void StartManager(std::shared_ptr<const SharedRealTimeInfo> real_time);
  /// Stops the algorithms and lets go of the manager. A frame in flight keeps its own share.
  void EndManager();

  /// Returns when the objects have taken the frame.
  void WriteFrame(int camera_id, const _HD_VIDEO_FRAME& frame, unsigned size);
  /// Returns when this executor has recorded it, or has ended.
  void SetProcessStatus(int camera_id, int status);

  // CoreLink
  std::shared_ptr<zq_svc_member_base> GetAlgoManager() override { return Manager(); }
  void OnDebugRequest(const capi_GetVaritateDbgInfo& request) override;
  void OnCanData(ByteView records) override;

 private:
  void OnSignal(int signal) override;
  void Deliver(zq_svc_adasdms_frame& manager, int camera_id, const _HD_VIDEO_FRAME& frame,
               unsigned size);

  std::shared_ptr<zq_svc_adasdms_frame> m_spManager;
  std::array<FrameStatistics, ASI_CAMERA_ID_COUNT> m_Statistics;
  EveryNth m_EarlyFrames;
  Zq_SvcDebugInfo m_DebugInfo;
};

}  // namespace zq::rpc
