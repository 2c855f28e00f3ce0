#pragma once

#include <memory>
#include <string>

#include "adas_svc/base/host_link.h"
#include "adas_svc/base/mediator.h"
#include "adas_svc/base/real_time_info.h"
#include "adas_svc/channel/base_thread.h"
#include "adas_svc/channel/capi_package.h"
#include "adas_svc/channel/core_link.h"
#include "adas_svc/channel/newest_reports.h"

namespace adas::service {
class CAPI_Request;
}

namespace zq::rpc {

class zq_capi_faceid;
class zq_capi_param;

/// The host-API thread: answers the host's requests and carries alarms and indications to it.
///
/// To start it: `make_shared`, `InstallHostLink`, `SetSvcThread`, `Run`. To stop it: `Quit`,
/// `Join`, `InstallHostLink(nullptr)`. It must outlive the algorithm manager, which uses its
/// mediator and its real-time record.
class zq_svc_capi_thread : public zq_svc_base_thread, public HostLink {
 public:
  zq_svc_capi_thread(const std::string& url, bool watched);
  ~zq_svc_capi_thread() override;

  /// Keeps the core and registers the mediator's members. Once, before `Run`.
  void SetSvcThread(std::shared_ptr<CoreLink> core);

  const SharedRealTimeInfo* GetRealTimeInfo() const { return &m_RealTimeInfo; }
  zq_capi_param& GetCapiParam() { return *m_spCapiParam; }

  // HostLink: any thread.
  void RaiseAlarm(WarnAudio id, uint8_t attribute, uint8_t flag, uint64_t raised_at_ms) override;
  void PostCommonInd(E_ASI_COMMON_API_ID id, SharedBytes payload) override;
  void PostFidRecogInd(SharedBytes result) override;
  void PostLdwInfoInd(std::shared_ptr<const AsiLdwInfo> lanes, uint64_t timestamp) override;
  void PostFcwInfoInd(std::shared_ptr<const tagAsiFcwInfo> targets, uint64_t timestamp) override;
  void PostFaceFeatureInd(SharedPoints points, uint32_t point_count) override;
  ParamLink& GetParamLink() override;

 private:
  void QueueBlindSpotReport();

  // request_dispatch.cpp
  struct Request;
  int ProcRpcData(ByteView message) override;
  /// Drops the half of a request that its host left unfinished.
  void OnPeerGone() override;
  int CheckAndDispatch(ByteView message);
  int Dispatch(Request& request);
  int OnInit(Request& request);
  int OnUninit(Request& request);
  int OnRealTimeInfo(Request& request);
  int OnCapiRequest(Request& request);
  int Acknowledge(Request& request);
  template <typename Body>
  int Echo(Request& request);
  template <typename Body, uint32_t kCapMode>
  int AnswerQuery(Request& request);
  int AlgoManagerStatus() const;
  /// Joins a common-API request's packages, then serves and answers it.
  int ASI_CAPI_Request_Svc(Header& header, const adas::service::CAPI_Request& package);

  SharedRealTimeInfo m_RealTimeInfo;
  zq_svc_mediator m_Mediator;
  const std::shared_ptr<zq_capi_param> m_spCapiParam;
  const std::shared_ptr<zq_capi_faceid> m_spCapiFaceid;
  PackageAssembler m_Assembler;  ///< Of the connected host only; this thread's own.
  /// Six cameras can report 150 times a second, and this thread sends 50 indications at most.
  NewestReports m_BlindSpotReports;
  std::shared_ptr<CoreLink> m_spCore;  ///< Last, so that it goes before everything it may use.
};

}  // namespace zq::rpc
