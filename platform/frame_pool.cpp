// Ordinary memory behind made-up 32-bit physical addresses.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/internal/faults.h"
#include "platform/internal/immortal.h"
#include "platform/internal/pool.h"
#include "platform/media.h"
#include "platform/networks.h"

namespace zq::platform {
namespace {

using testing::Call;

// Starting above 0 leaves address 0 free to mean that there is none.
constexpr uint64_t kFirstAddress = 0x10000000;
constexpr uint64_t kAddressLimit = 0x70000000;  // 1.5 GiB, more than a 32-bit process can map
constexpr uint64_t kPageBytes = 4096;

// A buffer with its handle. Its physical address is the key in the pool's map and not stored here.
struct Block {
  HD_COMMON_MEM_VB_BLK id;
  uint32_t size;
  std::shared_ptr<uint8_t> memory;
  std::optional<FrameTag> tag;
};

// The methods take no lock themselves. Reach them through LockedPool, and keep it for as long as
// an iterator or reference into `blocks` is in use.
class Pool {
 public:
  using Blocks = std::map<uint32_t, Block>;  // by physical address

  /// The lowest free address, or 0. A page stays free behind each block, so that an address just
  /// past one never falls into the next.
  uint32_t FindRoom(uint32_t size) const {
    // Kept in 64 bits, so that adding a size near 4 GiB cannot wrap round and seem to fit.
    uint64_t address = kFirstAddress;
    for (const auto& [start, block] : blocks) {
      if (address + size + kPageBytes <= start) break;
      // Rounds up to a page and skips one more. A block of 100 bytes at 0x10000000 gives
      // 0x10002000, and so does one of 4096 bytes; one of 4097 gives 0x10003000.
      address = (start + uint64_t{block.size} + 2 * kPageBytes - 1) / kPageBytes * kPageBytes;
    }
    return address + size <= kAddressLimit ? static_cast<uint32_t>(address) : 0;
  }

  /// Ids are not reused for as long as possible, so that a stale one is refused.
  HD_COMMON_MEM_VB_BLK NextId() {
    do {
      // Goes from INT32_MAX back to 1, so 0 and negative ids are never handed out. The loop passes
      // over ids still in use.
      last_id_ = last_id_ == INT32_MAX ? 1 : last_id_ + 1;
    } while (WithId(last_id_) != blocks.end());
    return last_id_;
  }

  Blocks::iterator WithId(HD_COMMON_MEM_VB_BLK id) {
    return std::find_if(blocks.begin(), blocks.end(),
                        [id](const auto& entry) { return entry.second.id == id; });
  }

  Blocks::iterator Holding(uint32_t address, uint64_t size) {
    // upper_bound finds the first block that starts beyond the address, so only the one before it
    // can hold the address.
    auto after = blocks.upper_bound(address);
    if (after == blocks.begin()) return blocks.end();
    const auto found = std::prev(after);
    const uint32_t offset = address - found->first;
    // Compares with the room left, which cannot overflow as offset + size could. In a block of 100
    // bytes, offset 60 leaves room for 40 but not 41. A size of 0 just asks whether the address is
    // in a block.
    const bool inside = offset < found->second.size && size <= found->second.size - offset;
    return inside ? found : blocks.end();
  }

  std::mutex mutex;
  Blocks blocks;

 private:
  HD_COMMON_MEM_VB_BLK last_id_ = 0;
};

/// The pool, for as long as this lives.
class LockedPool {
 public:
  Pool* operator->() { return &pool_; }

 private:
  // Must stay declared before `lock_`, which locks this pool's mutex when it is initialised.
  Pool& pool_ = Immortal<Pool>();
  std::lock_guard<std::mutex> lock_{pool_.mutex};
};

}  // namespace

std::shared_ptr<uint8_t> PoolMemory(uint32_t phy_addr, uint64_t size) {
  LockedPool pool;
  const auto found = pool->Holding(phy_addr, size);
  if (found == pool->blocks.end()) return nullptr;
  const std::shared_ptr<uint8_t>& memory = found->second.memory;
  // Points at the requested byte but shares ownership of the whole block, so the block's memory
  // outlives a release for as long as the caller holds this.
  return {memory, memory.get() + (phy_addr - found->first)};
}

// Any address inside a block reaches its one tag. Passing nullopt removes the tag, and an address
// outside every block is ignored.
void TagBuffer(uint32_t phy_addr, const std::optional<FrameTag>& tag) {
  LockedPool pool;
  const auto found = pool->Holding(phy_addr, 0);
  if (found != pool->blocks.end()) found->second.tag = tag;
}

std::optional<FrameTag> BufferTag(uint32_t phy_addr) {
  LockedPool pool;
  const auto found = pool->Holding(phy_addr, 0);
  return found == pool->blocks.end() ? std::nullopt : found->second.tag;
}

// The temporary LockedPool lives until the end of the full expression, so the size is read under
// the lock.
int testing::LiveBlocks() { return static_cast<int>(LockedPool()->blocks.size()); }

}  // namespace zq::platform

using namespace zq::platform;

uint32_t hd_common_mem_calc_buf_size(const _HD_VIDEO_FRAME* frame) {
  if (frame == nullptr) return 0;
  const uint64_t pixels = uint64_t{frame->width} * frame->height;
  // Keeps pixels * 3 within 32 bits. A frame of 1920 x 1080 has 2073600 pixels, which makes
  // 3110400 bytes as YUV420 and 6220800 as planar RGB.
  if (pixels > UINT32_MAX / 3) return 0;
  if (frame->pxlfmt == HD_VIDEO_PXLFMT_YUV420) return static_cast<uint32_t>(pixels * 3 / 2);
  return frame->pxlfmt == HD_VIDEO_PXLFMT_RGB888_PLANAR ? static_cast<uint32_t>(pixels * 3) : 0;
}

HD_COMMON_MEM_VB_BLK hd_common_mem_get_block(uint32_t /*pool*/, uint32_t size, uint32_t /*ddr*/) {
  if (size == 0 || ShouldFail(Call::kGetBlock)) return HD_COMMON_MEM_VB_INVALID_BLK;
  // Held until the block is entered in the map, or two threads could be given the same address.
  LockedPool pool;
  const uint32_t address = pool->FindRoom(size);
  if (address == 0) return HD_COMMON_MEM_VB_INVALID_BLK;
  std::shared_ptr<uint8_t> memory(static_cast<uint8_t*>(std::calloc(size, 1)), std::free);
  if (!memory) return HD_COMMON_MEM_VB_INVALID_BLK;
  const HD_COMMON_MEM_VB_BLK id = pool->NextId();
  pool->blocks[address] = {id, size, std::move(memory), std::nullopt};
  return id;
}

uint32_t hd_common_mem_blk2pa(HD_COMMON_MEM_VB_BLK block) {
  if (ShouldFail(Call::kBlockAddress)) return 0;
  LockedPool pool;
  const auto found = pool->WithId(block);
  return found == pool->blocks.end() ? 0 : found->first;
}

void* hd_common_mem_mmap(uint32_t /*type*/, uint32_t phy_addr, uint32_t size) {
  // The share ends with this statement and only the bare pointer remains. It is valid while the
  // block is in the pool or someone else holds a share.
  return ShouldFail(Call::kMap) ? nullptr : PoolMemory(phy_addr, size).get();
}

// Nothing is unmapped, as the memory belongs to the block; hd_common_mem_release_block gives it
// up.
HD_RESULT hd_common_mem_munmap(void* address, uint32_t /*size*/) {
  return address == nullptr ? HD_ERR_PARAM : HD_OK;
}

HD_RESULT hd_common_mem_release_block(HD_COMMON_MEM_VB_BLK block) {
  LockedPool pool;
  const auto found = pool->WithId(block);
  if (found == pool->blocks.end()) return HD_ERR_PARAM;
  // The tag goes with the block, while the memory waits for the last share from PoolMemory to end.
  pool->blocks.erase(found);
  return HD_OK;
}

HD_RESULT hd_common_mem_flush_cache(const void* address, uint32_t /*size*/) {
  return address == nullptr ? HD_ERR_PARAM : HD_OK;
}
