// The forward camera's calibration result, as the host may hand it in.

#include "adas/service.h"
#include "adas_svc/algo/forward/th_adas.h"
#include "adas_svc/channel/capi_thread.h"
#include "adas_svc/core/server.h"
#include "platform/log.h"

void ProcessAdasAutoCalibResult(const _CalibrationPoint* point, void* user) {
  if (point == nullptr) return;
  try {
    // The parameter configuration is the channel thread's; without that thread nothing else
    // touches it.
    const _CalibrationPoint copy = *point;
    const auto store = [copy, user] { zq::rpc::th_adas::ProcessAdasAutoCalibResult(&copy, user); };
    const auto host = zq::rpc::HostThread();
    if (host == nullptr || host->IsThisThread()) {
      store();
    } else if (!host->Post([host, store] { store(); })) {
      ZQ_LOG_ERROR("Store adas calib: service stopping");
    }
  } catch (const std::exception& error) {
    ZQ_LOG_ERROR("adas_sdk: %s", error.what());
  } catch (...) {
    ZQ_LOG_ERROR("adas_sdk: store adas calib failed");
  }
}
