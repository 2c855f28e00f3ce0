// The 2-D engine, and the video-processing unit on top of it.

#include <map>
#include <mutex>

#include "platform/internal/bilinear.h"
#include "platform/internal/faults.h"
#include "platform/internal/immortal.h"
#include "platform/internal/pool.h"
#include "platform/media.h"
#include "platform/networks.h"

namespace zq::platform {
namespace {

// Bounds strides and heights, so an offset into a plane is at most 16384 * 16384 = 268435456 and
// fits an int.
constexpr uint32_t kMaxImageSide = 16384;

bool IsInside(const HD_IRECT& region, const HD_DIM& size) {
  // The sums are made in 64 bits, since x + w of two large int32_t values would overflow.
  return region.x >= 0 && region.y >= 0 && region.w > 0 && region.h > 0 &&
         int64_t{region.x} + region.w <= size.w && int64_t{region.y} + region.h <= size.h;
}

/// A region of an NV12 image in the pool.
struct Window {
  // These shares keep the pixels alive while the planes below point into them, even if a block is
  // released during scaling.
  std::shared_ptr<uint8_t> luma_memory, chroma_memory;
  Plane luma, chroma;
};

// Checks the format, the sizes and the region before any address is formed, and gives nothing if
// one does not fit.
std::optional<Window> MapWindow(const HD_GFX_IMG_BUF& image, const HD_IRECT& region) {
  const HD_DIM& size = image.dim;
  if (image.format != HD_VIDEO_PXLFMT_YUV420 || size.w < 2 || size.h < 2 ||
      size.h > kMaxImageSide || !IsInside(region, size)) {
    return {};
  }
  for (const uint32_t stride : image.lineoffset) {
    // Also limits the width, which may not exceed either stride.
    if (stride < size.w || stride > kMaxImageSide) return {};
  }
  const int luma_stride = static_cast<int>(image.lineoffset[0]);
  const int chroma_stride = static_cast<int>(image.lineoffset[1]);
  const int chroma_columns = static_cast<int>(size.w / 2);
  const int chroma_rows = static_cast<int>(size.h / 2);

  Window window;
  // The whole image must lie within one block, not just the region asked for.
  window.luma_memory = PoolMemory(image.p_phy_addr[0], uint64_t{size.h} * luma_stride);
  window.chroma_memory = PoolMemory(image.p_phy_addr[1], uint64_t{size.h / 2} * chroma_stride);
  if (!window.luma_memory || !window.chroma_memory) return {};

  window.luma = {window.luma_memory.get() + region.y * luma_stride + region.x, region.w, region.h,
                 luma_stride};
  // With an odd size the last column has no chroma pair of its own. An image 5 wide has 2 pairs,
  // so x = 4 would give pair 2 and is held at pair 1.
  const int x = std::min(region.x / 2, chroma_columns - 1);
  const int y = std::min(region.y / 2, chroma_rows - 1);
  // A pair takes two bytes, hence 2 * x. A region one pixel wide or high still gets one chroma
  // pair.
  window.chroma = {window.chroma_memory.get() + y * chroma_stride + 2 * x,
                   std::max(1, region.w / 2), std::max(1, region.h / 2), chroma_stride};
  return window;
}

// Carries the source's tag over to the target, adjusted for this crop and scaling. An untagged
// source clears the target's tag, so none stays from an earlier picture.
void HandTagOn(const HD_GFX_SCALE& request) {
  std::optional<FrameTag> tag = BufferTag(request.src_img.p_phy_addr[0]);
  if (tag) {
    const HD_IRECT& from = request.src_region;
    const HD_IRECT& to = request.dst_region;
    const double step_x = static_cast<double>(from.w) / to.w;
    const double step_y = static_cast<double>(from.h) / to.h;
    // Needs the scale from before this step, so the offsets are updated first. From offset 0 and
    // scale 1, a region at x = 100 and 400 wide, scaled to x = 0 and 200 wide, gives offset 100
    // and scale 2.
    tag->offset_x += (from.x - to.x * step_x) * tag->scale_x;
    tag->offset_y += (from.y - to.y * step_y) * tag->scale_y;
    tag->scale_x *= step_x;
    tag->scale_y *= step_y;
  }
  TagBuffer(request.dst_img.p_phy_addr[0], tag);
}

// Takes the planes as packed, with the stride equal to the width and chroma right behind luma: at
// 1920 x 1080 it starts 2073600 bytes in.
HD_GFX_IMG_BUF ImageOf(const _HD_VIDEO_FRAME& frame) {
  const uint32_t luma = frame.phy_addr[0];
  return {{frame.width, frame.height},
          frame.pxlfmt,
          {luma, luma + frame.width * frame.height},
          {frame.width, frame.width}};
}

// Crop and output start as zeros, and an empty region is refused, so a push fails until both have
// been set.
struct VideoPath {
  HD_VIDEOPROC_CROP crop{};
  HD_VIDEOPROC_OUT out{};
  std::optional<_HD_VIDEO_FRAME> finished;
};

struct VideoUnit {
  std::mutex mutex;
  std::map<HD_PATH_ID, VideoPath> paths;
};

// Runs `action` with the unit's mutex held. The action must not open, close or look up a path
// itself, as the mutex is not recursive.
template <typename Action>
HD_RESULT WithPath(HD_PATH_ID id, Action action) {
  VideoUnit& unit = Immortal<VideoUnit>();
  const std::lock_guard lock(unit.mutex);
  const auto found = unit.paths.find(id);
  return found == unit.paths.end() ? HD_ERR_STATE : action(found->second);
}

}  // namespace
}  // namespace zq::platform

using namespace zq::platform;

// A software engine has nothing to set up.
HD_RESULT hd_gfx_init() { return HD_OK; }
HD_RESULT hd_gfx_uninit() { return HD_OK; }

HD_RESULT hd_gfx_scale(const HD_GFX_SCALE* request) {
  if (request == nullptr) return HD_ERR_PARAM;
  if (ShouldFail(testing::Call::kScale)) return HD_ERR_NG;
  // Both windows are checked before a pixel is written, so a bad request leaves the target and its
  // tag unchanged.
  const std::optional<Window> source = MapWindow(request->src_img, request->src_region);
  const std::optional<Window> target = MapWindow(request->dst_img, request->dst_region);
  if (!source || !target) return HD_ERR_PARAM;
  ScaleBilinear(source->luma, target->luma, 1);
  // Two bytes per pixel, so that the interleaved chroma values are scaled as pairs and not mixed
  // with each other.
  ScaleBilinear(source->chroma, target->chroma, 2);
  HandTagOn(*request);
  return HD_OK;
}

HD_RESULT hd_videoproc_open(uint32_t /*in_id*/, uint32_t out_id, HD_PATH_ID* path) {
  if (path == nullptr || out_id == 0) return HD_ERR_PARAM;
  VideoUnit& unit = Immortal<VideoUnit>();
  const std::lock_guard lock(unit.mutex);
  // The output id serves as the path id, so an output can be open only once until it is closed.
  if (!unit.paths.try_emplace(out_id).second) return HD_ERR_STATE;
  *path = out_id;
  return HD_OK;
}

HD_RESULT hd_videoproc_set(HD_PATH_ID path, uint32_t param, const void* value) {
  if (value == nullptr) return HD_ERR_PARAM;
  return WithPath(path, [&](VideoPath& state) {
    if (param == HD_VIDEOPROC_PARAM_IN_CROP) {
      // Copied, so the caller's record need not outlive the call.
      state.crop = *static_cast<const HD_VIDEOPROC_CROP*>(value);
    } else if (param == HD_VIDEOPROC_PARAM_OUT) {
      state.out = *static_cast<const HD_VIDEOPROC_OUT*>(value);
    } else {
      return HD_ERR_PARAM;
    }
    return HD_OK;
  });
}

HD_RESULT hd_videoproc_push_in_buf(HD_PATH_ID path, const _HD_VIDEO_FRAME* in,
                                   const _HD_VIDEO_FRAME* out, int32_t /*wait_ms*/) {
  if (in == nullptr || out == nullptr) return HD_ERR_PARAM;
  return WithPath(path, [&](VideoPath& state) {
    // Only the position comes from `rect`; the size is taken from `dim`, and the rectangle's own w
    // and h are not used.
    const HD_IRECT target{state.out.rect.x, state.out.rect.y, static_cast<int32_t>(state.out.dim.w),
                          static_cast<int32_t>(state.out.dim.h)};
    const HD_GFX_SCALE request{ImageOf(*in), ImageOf(*out), state.crop.rect, target};
    const HD_RESULT result = hd_gfx_scale(&request);
    if (result == HD_OK) {
      // Keeps the description, not the pixels. A further push replaces one not yet pulled, and a
      // failed push leaves it in place.
      state.finished = *out;
      state.finished->count = in->count;
      state.finished->timestamp = in->timestamp;
    }
    return result;
  });
}

HD_RESULT hd_videoproc_pull_out_buf(HD_PATH_ID path, _HD_VIDEO_FRAME* out, int32_t /*wait_ms*/) {
  if (out == nullptr) return HD_ERR_PARAM;
  return WithPath(path, [&](VideoPath& state) {
    if (!state.finished) return HD_ERR_STATE;
    *out = *state.finished;
    // A pushed frame can be pulled once; the next pull gives HD_ERR_STATE until another push
    // succeeds.
    state.finished.reset();
    return HD_OK;
  });
}

HD_RESULT hd_videoproc_close(HD_PATH_ID path) {
  VideoUnit& unit = Immortal<VideoUnit>();
  const std::lock_guard lock(unit.mutex);
  // The settings go with the path, so opening it again starts from zeros.
  return unit.paths.erase(path) == 1 ? HD_OK : HD_ERR_STATE;
}
