// What the service's start and stop answer to handles and threads that they cannot use.

#include <gtest/gtest.h>

#include "adas/server.h"
#include "adas/service.h"
#include "tests/entries/rows.h"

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
      REFUSES(-1, zx_server_start(nullptr, {})),
      REFUSES(-1, StartWithoutThread()),
      // A handle of its own is checked before the service is.
      REFUSES(-1, zx_server_stop(reinterpret_cast<void*>(7))),
      REFUSES(-2, zx_server_stop(nullptr)),
      REFUSES(-1, WithService([] { return zx_server_start(nullptr, {}); })),
      REFUSES(-1, WithService(StartWithoutThread)),
      REFUSES(-1, WithService([] { return zx_server_stop(nullptr); })),
  });
}

}  // namespace
}  // namespace entries
