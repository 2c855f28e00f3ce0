#include "adas_svc/algo/shared_flags.h"

namespace zq::rpc {
namespace {

template <typename Plain>
constexpr bool kHostCanRead =
    sizeof(std::atomic<Plain>) == sizeof(Plain) && std::atomic<Plain>::is_always_lock_free;
static_assert(kHostCanRead<uint8_t> && kHostCanRead<uint32_t> && kHostCanRead<int32_t>);

}  // namespace

std::atomic<uint8_t> DMS_CHANNEL_FRONT{1};
std::atomic<uint8_t> g_f360BsdFrameLog{0};
std::atomic<uint32_t> g_nTestVal1{0};
std::atomic<int32_t> g_nTestVal2{0};

}  // namespace zq::rpc
