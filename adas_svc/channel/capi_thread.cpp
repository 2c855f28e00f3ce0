#include "adas_svc/channel/capi_thread.h"

#include <utility>

#include "adas_svc/channel/alarm.h"
#include "adas_svc/channel/face_member.h"
#include "adas_svc/channel/param_member.h"
#include "adas_svc/params/param_store.h"
#include "platform/log.h"

namespace zq::rpc {

zq_svc_capi_thread::zq_svc_capi_thread(const std::string& url, bool watched)
    : zq_svc_base_thread(url, watched),
      m_spCapiParam(std::make_shared<zq_capi_param>()),
      m_spCapiFaceid(
          std::make_shared<zq_capi_faceid>(zq_svc_param_mgr::GetConfigPathRw(), "/zq_faceid.db")) {
  x_log_set_filter_level(X_LOG_DETAIL);
}

zq_svc_capi_thread::~zq_svc_capi_thread() = default;

void zq_svc_capi_thread::SetSvcThread(std::shared_ptr<CoreLink> core) {
  m_spCore = std::move(core);
  // The manager's loop already runs, but it sends nothing before the host's initialisation, which
  // this thread handles once it runs.
  m_Mediator.Register(kParamMember, m_spCapiParam);
  if (const auto manager = m_spCore ? m_spCore->GetAlgoManager() : nullptr) {
    m_Mediator.Register(kAlgoManagerMember, manager);
  } else {
    ZQ_LOG_DETAIL("Register m_adasdms_frame failed");
  }
  m_Mediator.Register(kFaceDbMember, m_spCapiFaceid);
}

void zq_svc_capi_thread::RaiseAlarm(WarnAudio id, uint8_t attribute, uint8_t flag,
                                    uint64_t raised_at_ms) {
  DeliverAlarm(this, {id, attribute, flag, raised_at_ms}, m_RealTimeInfo.Get());
}

void zq_svc_capi_thread::PostCommonInd(E_ASI_COMMON_API_ID id, SharedBytes payload) {
  if (id == ASI_CAPI_BSD_RESULT_IND && payload && !payload->empty()) {
    const uint8_t camera = payload->front();
    if (m_BlindSpotReports.Put(camera, std::move(payload))) QueueBlindSpotReport();
    return;
  }
  RunOnThisThread([this, id, payload] { SendCapiCommonInd(id, payload); });
}

// One report a turn, so that a request never waits behind more than one of them.
void zq_svc_capi_thread::QueueBlindSpotReport() {
  Post([this] {
    const SharedBytes report = m_BlindSpotReports.Take();
    if (!report) return;
    QueueBlindSpotReport();  // first, so that an exception below does not end the turns
    SendCapiCommonInd(ASI_CAPI_BSD_RESULT_IND, report);
  });
}

void zq_svc_capi_thread::PostFidRecogInd(SharedBytes result) {
  RunOnThisThread([this, result] { SendFidRecogInd(result); });
}

void zq_svc_capi_thread::PostLdwInfoInd(std::shared_ptr<const AsiLdwInfo> lanes,
                                        uint64_t timestamp) {
  RunOnThisThread([this, lanes, timestamp] { SendLdwInfoInd(*lanes, timestamp); });
}

void zq_svc_capi_thread::PostFcwInfoInd(std::shared_ptr<const tagAsiFcwInfo> targets,
                                        uint64_t timestamp) {
  RunOnThisThread([this, targets, timestamp] { SendFcwInfoInd(*targets, timestamp); });
}

void zq_svc_capi_thread::PostFaceFeatureInd(SharedPoints points, uint32_t point_count) {
  RunOnThisThread([this, points, point_count] { SendFaceFeatureInd(points, point_count); });
}

ParamLink& zq_svc_capi_thread::GetParamLink() { return GetCapiParam(); }

}  // namespace zq::rpc
