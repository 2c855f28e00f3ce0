#pragma once

#include <cstdint>
#include <memory>

namespace zq::platform {

/// The memory at a physical address, kept alive even if its block is released meanwhile. Null
/// unless all `size` bytes lie in one block.
std::shared_ptr<uint8_t> PoolMemory(uint32_t phy_addr, uint64_t size);

}  // namespace zq::platform
