// The running service, as its entry points reach it. Each takes a share for as long as it works,
// so a stop on another thread cannot pull anything away from under it.

#pragma once

#include <memory>

#include "adas/server.h"

namespace zq::rpc {

class zq_svc_8953_thread;
class zq_svc_capi_thread;

// Null while the service does not run.
std::shared_ptr<zq_svc_capi_thread> HostThread();
std::shared_ptr<zq_svc_8953_thread> FrameExecutor();

struct t_SvcCmdData {};

/// The service takes no commands this way: always -1.
int zx_post_svc_cmd(const std::shared_ptr<t_SvcCmdData>& command);

}  // namespace zq::rpc
