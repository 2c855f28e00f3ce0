// Start and stop of the service, below ASI_InitSvcInstance. C++ only.

#pragma once

#include <memory>

#include "adas/export.h"

namespace zq::rpc {

class zq_svc_base_thread;

/// Starts the service around a host-API thread. 0 and a handle; -1 and null while it runs, or for
/// a thread that is not the service's own host-API thread; -1 for a null `handle`. The handle of a
/// process's first start, which is ASI_InitSvcInstance's, is 1.
ADAS_API int zx_server_start(void** handle, std::shared_ptr<zq_svc_base_thread> host_thread);

/// Ends every thread of the service and frees its port. 0; -1 for a wrong handle; -2 when the
/// service does not run.
ADAS_API int zx_server_stop(void* handle);

}  // namespace zq::rpc
