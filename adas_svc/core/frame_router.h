#pragma once

#include <array>

#include "adas_svc/core/algo_objects.h"

namespace zq::rpc {

/// The objects that are to get one camera's frame, in order; the rest are null.
using Recipients = std::array<th_zq_algo*, 2>;

/// Decides who gets a frame of `camera_id`, and now and then logs why nobody does. A blind-spot
/// object learns here which surround camera is feeding it. Any thread; allocates nothing.
Recipients RouteFrame(int camera_id, const FunctionChoice& choice, const AlgoObjects& objects);

}  // namespace zq::rpc
