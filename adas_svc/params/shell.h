#pragma once

namespace zq::rpc {

/// Runs a shell command to its end. 0 when it cannot be started, 1 when it printed nothing to
/// standard output, 2 when it did.
int PopenSystem(const char* command);

}  // namespace zq::rpc
