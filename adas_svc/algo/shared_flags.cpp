#include "adas_svc/algo/shared_flags.h"

namespace zq::rpc {

// The host sees these as the plain values of adas/service_state.h.
static_assert(sizeof(std::atomic<uint8_t>) == 1 && sizeof(std::atomic<uint32_t>) == 4);

std::atomic<uint8_t> DMS_CHANNEL_FRONT{1};
std::atomic<uint8_t> g_f360BsdFrameLog{0};
std::atomic<uint32_t> g_nTestVal1{0};
std::atomic<uint32_t> g_nTestVal2{0};

}  // namespace zq::rpc
