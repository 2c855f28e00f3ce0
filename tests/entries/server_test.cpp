// What the service's start and stop answer to handles and threads that they cannot use.

#include <gtest/gtest.h>

#include "adas/server.h"
#include "adas/service.h"
#include "tests/entries/refusal.h"

namespace entries {
namespace {

using zq::rpc::zx_server_start;
using zq::rpc::zx_server_stop;

constexpr int64_t kHandleLeft = 1000;  // never an entry's answer

/// zx_server_start without a host-API thread, and whether it also cleared the handle.
int64_t StartWithoutThread() {
  void* handle = &handle;
  const int result = zx_server_start(&handle, {});
  return handle == nullptr ? result : kHandleLeft;
}

template <typename Call>
int64_t WithService(Call call) {
  ASI_InitSvcInstance();
  return call();
}

TEST(ServerEntries, RefuseWhatTheyCannotUse) {
  ExpectRefusals({
      {"zx_server_start(nullptr, {})",
       [=] { return static_cast<int64_t>(zx_server_start(nullptr, {})); }, -1},
      {"StartWithoutThread()", [=] { return static_cast<int64_t>(StartWithoutThread()); }, -1},
      // A handle of its own is checked before the service is.
      {"zx_server_stop(reinterpret_cast<void*>(7))",
       [=] { return static_cast<int64_t>(zx_server_stop(reinterpret_cast<void*>(7))); }, -1},
      {"zx_server_stop(nullptr)", [=] { return static_cast<int64_t>(zx_server_stop(nullptr)); },
       -2},
      {"WithService([] { return zx_server_start(nullptr, {}); })",
       [=] {
         return static_cast<int64_t>(WithService([] { return zx_server_start(nullptr, {}); }));
       },
       -1},
      {"WithService(StartWithoutThread)",
       [=] { return static_cast<int64_t>(WithService(StartWithoutThread)); }, -1},
      {"WithService([] { return zx_server_stop(nullptr); })",
       [=] { return static_cast<int64_t>(WithService([] { return zx_server_stop(nullptr); })); },
       -1},
  });
}

}  // namespace
}  // namespace entries
