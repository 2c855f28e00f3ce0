/*
 * Checks pool memory, the scaler, the network engine and the frame clock through the C calls that
 * use them. Pictures lie in pool blocks named by physical address: the scaler finds both its
 * images by it, and a frame's tag hangs on it. The engine takes a slot through model, open, work
 * buffer, start, input, run and output, in that order. Registered networks outlive an engine
 * shutdown, and blocks and open networks are counted for the whole process, so a test that left
 * one behind would upset the counts checked here.
 */
#include "platform/media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

#include "platform/ai_engine.h"
#include "platform/c_api.h"
#include "platform/clock.h"
#include "platform/networks.h"
#include "platform/pool_frame.h"
#include "platform/testing.h"
#include "tests/support/allocation_count.h"

namespace zq::platform {
namespace {

// A view of the frame's own memory, not a copy: writing to it changes the frame, and it must not
// outlive the frame.
cv::Mat Luma(PoolFrame& frame) {
  return cv::Mat(frame->height, frame->width, CV_8UC1, frame.luma());
}
// One two-byte pair for each 2 x 2 pixels, so a row is as many bytes as a luma row.
cv::Mat Chroma(PoolFrame& frame) {
  return cv::Mat(frame->height / 2, frame->width / 2, CV_8UC2, frame.chroma());
}

// Scales the region onto the whole of the target. Both planes have a line offset of the full
// width, as a chroma row is width / 2 pairs of two bytes.
HD_RESULT Scale(PoolFrame& from, const HD_IRECT& region, PoolFrame& to) {
  const auto image = [](PoolFrame& f) {
    return HD_GFX_IMG_BUF{
        {f->width, f->height}, f->pxlfmt, {f->phy_addr[0], f->phy_addr[1]}, {f->width, f->width}};
  };
  const HD_GFX_SCALE request{image(from), image(to), region, {0, 0, Luma(to).cols, Luma(to).rows}};
  return hd_gfx_scale(&request);
}

TEST(FramePool, MapsOnlyWhatLiesInALiveBlock) {
  const HD_COMMON_MEM_VB_BLK block = hd_common_mem_get_block(HD_COMMON_MEM_USER_POOL, 4096, 0);
  const PoolFrame neighbour(64, 64);
  ASSERT_GT(block, 0);
  const uint32_t address = hd_common_mem_blk2pa(block);
  auto* const base = static_cast<uint8_t*>(hd_common_mem_mmap(0, address, 4096));
  // 1000 + 3096 ends exactly at the block's 4096 bytes; one byte more is refused outright, not cut
  // short.
  EXPECT_EQ(hd_common_mem_mmap(0, address + 1000, 3096), base + 1000);
  EXPECT_EQ(hd_common_mem_mmap(0, address + 1000, 3097), nullptr);
  EXPECT_EQ(hd_common_mem_mmap(0, address + 4096, 1), nullptr);

  EXPECT_EQ(hd_common_mem_release_block(block), HD_OK);
  EXPECT_NE(hd_common_mem_release_block(block), HD_OK);
  EXPECT_EQ(hd_common_mem_mmap(0, address, 1), nullptr);
  // The one block left is the neighbour's, so the refused second release took nothing else with
  // it.
  EXPECT_EQ(testing::LiveBlocks(), 1);
}

// In noise, neighbouring pixels have nothing in common, so sampling a pixel off shows as a large
// difference. The third region ends at the frame's corner (1184 + 96 = 1280, 624 + 96 = 720), and
// the last keeps its size, so it must be an exact copy.
TEST(Scaler, AgreesWithOpenCvOnNoise) {
  PoolFrame source(1280, 720);
  cv::randu(Luma(source), 0, 256);
  cv::randu(Chroma(source), 0, 256);
  const struct {
    cv::Rect region;
    cv::Size size;
    double tolerance;
  } cases[] = {{{0, 0, 1280, 720}, {1024, 512}, 2},
               {{100, 0, 1080, 720}, {192, 128}, 2},
               {{1184, 624, 96, 96}, {256, 256}, 2},
               {{256, 80, 1024, 640}, {1024, 640}, 0}};
  for (const auto& [r, size, tolerance] : cases) {
    PoolFrame target(size.width, size.height);
    ASSERT_EQ(Scale(source, {r.x, r.y, r.width, r.height}, target), HD_OK);
    cv::Mat luma, chroma;
    cv::resize(Luma(source)(r), luma, size);
    // The regions' corners and sizes are all even, so halving them for the chroma plane loses
    // nothing.
    cv::resize(Chroma(source)(cv::Rect(r.tl() / 2, r.size() / 2)), chroma, size / 2);
    // The norm is the largest difference of any single pixel, so one bad pixel at an edge is
    // enough to fail.
    EXPECT_LE(cv::norm(Luma(target), luma, cv::NORM_INF), tolerance) << r;
    EXPECT_LE(cv::norm(Chroma(target), chroma, cv::NORM_INF), tolerance) << r;
  }
}

// Each region breaks one bound: 50 + 16 is past the width of 64, and 17 + 16 past the height of
// 32. With INT32_MAX the sum of x and width does not fit 32 bits; wrapped to a negative number, it
// would pass for inside.
TEST(Scaler, RefusesWhatLiesOutsideTheSource) {
  PoolFrame source(64, 32), target(16, 16);
  for (const HD_IRECT region : {HD_IRECT{-2, 0, 16, 16},
                                {50, 0, 16, 16},
                                {0, 17, 16, 16},
                                {0, 0, 0, 16},
                                {2, 0, INT32_MAX, 16}}) {
    EXPECT_NE(Scale(source, region, target), HD_OK) << region.x << ' ' << region.w;
  }
  // The last pixel of the source: 63 + 1 and 31 + 1 just reach its edges, and odd corners are
  // allowed.
  EXPECT_EQ(Scale(source, {63, 31, 1, 1}, target), HD_OK);
  source->height = 64;  // more than its block holds
  // The region itself is within the picture; the refusal must come from the stated size. At 64 x
  // 32 a picture takes 3072 bytes, at 64 x 64 it takes 6144.
  EXPECT_NE(Scale(source, {0, 0, 16, 16}, target), HD_OK);
}

TEST(Scaler, ComposesTheTagOverTwoCrops) {
  PoolFrame camera(1280, 720), half(512, 320), face(64, 64);
  TagBuffer(camera->phy_addr[0], FrameTag{3, 1.5});
  Scale(camera, {256, 80, 1024, 640}, half);
  Scale(half, {100, 10, 128, 32}, face);
  const FrameTag tag = BufferTag(face->phy_addr[0]).value();
  EXPECT_EQ(std::tuple(tag.camera, tag.scene_time_s), std::tuple(3, 1.5));
  // The first crop halves 1024 x 640 from (256, 80), and the second takes 128 x 32 from (100, 10)
  // to 64 x 64. Across, that is 256 + 100 * 2 = 456 at a scale of 2 * 2 = 4; down, 80 + 10 * 2 =
  // 100 at 2 * 0.5 = 1.
  EXPECT_EQ(std::tuple(tag.offset_x, tag.scale_x, tag.offset_y, tag.scale_y),
            std::tuple(456.0, 4.0, 100.0, 1.0));

  // The face still carries the tag of the scaling before; an untagged source must clear it, or the
  // new picture would pass for the old scene.
  TagBuffer(half->phy_addr[0], std::nullopt);
  Scale(half, {0, 0, 64, 64}, face);
  EXPECT_FALSE(BufferTag(face->phy_addr[0]));
}

// The cameras' workers scale at the same time, each frame of theirs.
TEST(Scaler, ScalesOnManyThreadsAtOnceAndThenAllocatesNothing) {
  PoolFrame source(1280, 720);
  cv::randu(Luma(source), 0, 256);
  cv::randu(Chroma(source), 0, 256);
  const cv::Size sizes[] = {{1024, 512}, {192, 128}, {384, 256}, {64, 64}};
  std::vector<cv::Mat> alone;
  for (const cv::Size& size : sizes) {
    PoolFrame target(size.width, size.height);
    Scale(source, {0, 0, 1280, 720}, target);
    // Cloned because the target's memory goes back to the pool at the end of each turn.
    alone.push_back(Luma(target).clone());
  }

  std::atomic<int> differences{0};
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    // The index is captured by value, as the loop moves on while the thread runs; the rest
    // outlives the threads, which are joined below.
    workers.emplace_back([&, i] {
      PoolFrame target(sizes[i].width, sizes[i].height);
      for (int frame = 0; frame < 50; ++frame) {
        Scale(source, {0, 0, 1280, 720}, target);
        differences += cv::norm(Luma(target), alone[i], cv::NORM_INF) != 0;
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(differences, 0);

  if (const char* reason = test::UncountedAllocations()) GTEST_SKIP() << reason;
  PoolFrame target(1024, 512);
  // An uncounted run first, so that whatever is set up on first use does not count against the
  // second.
  Scale(source, {0, 0, 1280, 720}, target);
  EXPECT_EQ(test::AllocationsDuring([&] { Scale(source, {0, 0, 1280, 720}, target); }), 0u);
}

TEST(AiEngine, RunsARegisteredNetworkAndRefusesOthers) {
  RegisterNetwork("echo", {{{"out", 2, 1, 1, 0.5f, {}}}, [](const NetworkInput& in, auto& layers) {
                             layers[0].data = {in.nv12[0], -3};
                             return in.width == 64;
                           }});
  PoolFrame memory(64, 64);
  const VENDOR_AI_NET_MEM block{memory->phy_addr[0], memory.luma(), memory.size()};
  ASSERT_EQ(vendor_ai_init(), HD_OK);
  // The model memory names the network in text that ends at a newline. No network is registered
  // under this name, so the slot cannot be opened either.
  std::memcpy(memory.luma(), "other\n", 6);
  EXPECT_NE(vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_CFG_MODEL, &block), HD_OK);
  EXPECT_NE(vendor_ai_net_open(15), HD_OK);
  std::memcpy(memory.luma(), "echo\n", 5);
  // Slot 15 takes the same block that 16 is refused for, so 15 is the last slot.
  EXPECT_NE(vendor_ai_net_set(16, VENDOR_AI_NET_PARAM_CFG_MODEL, &block), HD_OK);
  ASSERT_EQ(vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_CFG_MODEL, &block), HD_OK);
  ASSERT_EQ(vendor_ai_net_open(15), HD_OK);
  EXPECT_NE(vendor_ai_net_start(15), HD_OK) << "it has no work buffer yet";
  ASSERT_EQ(vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_CFG_WORKBUF, &block), HD_OK);
  ASSERT_EQ(vendor_ai_net_start(15), HD_OK);

  _VENDOR_AI_BUF in{VENDOR_AI_BUF_SIGN,
                    block.pa,
                    block.va,
                    block.size,
                    HD_VIDEO_PXLFMT_YUV420,
                    64,
                    64,
                    2,
                    1,
                    0,
                    64,
                    nullptr};
  ASSERT_EQ(vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_IN, &in), HD_OK);
  ASSERT_EQ(vendor_ai_net_proc(15), HD_OK);
  _VENDOR_AI_BUF out{};
  ASSERT_EQ(vendor_ai_net_get(15, VENDOR_AI_NET_PARAM_OUT, &out), HD_OK);
  float values[2];
  ASSERT_EQ(vendor_ai_cpu_util_fixed2float(out.va, out.fmt, values, 2, out.scale), HD_OK);
  // The picture shares its memory with the model text, so its first byte is the 'e' of "echo",
  // 101, which the layer's scale of 0.5 makes 50.5; -3 becomes -1.5.
  EXPECT_EQ(std::pair(values[0], values[1]), std::pair('e' / 2.0f, -1.5f));

  // The network returns false for any width but 64, and the engine must pass that on as a failed
  // run.
  in.width = 32;
  vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_IN, &in);
  EXPECT_NE(vendor_ai_net_proc(15), HD_OK);
  // Slot 15 was neither stopped nor closed, so the shutdown has to close it.
  vendor_ai_uninit();
  EXPECT_EQ(testing::OpenNetworks(), 0);
}

// Loads the network that `name` registered into engine slot 15, runs it once on a 64 x 64 picture
// whose first byte is `first`, and gives its output layers' values.
std::vector<std::vector<float>> RunOnce(const char* name, uint8_t first) {
  PoolFrame memory(64, 64);
  const VENDOR_AI_NET_MEM block{memory->phy_addr[0], memory.luma(), memory.size()};
  std::vector<std::vector<float>> outputs;
  if (vendor_ai_init() != HD_OK) return outputs;
  std::memcpy(memory.luma(), name, std::strlen(name));
  memory.luma()[std::strlen(name)] = '\n';
  if (vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_CFG_MODEL, &block) == HD_OK &&
      vendor_ai_net_open(15) == HD_OK &&
      vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_CFG_WORKBUF, &block) == HD_OK &&
      vendor_ai_net_start(15) == HD_OK) {
    // Written only once the network is started, as this byte was the first letter of the name
    // until then.
    memory.luma()[0] = first;
    const _VENDOR_AI_BUF in{VENDOR_AI_BUF_SIGN,
                            block.pa,
                            block.va,
                            block.size,
                            HD_VIDEO_PXLFMT_YUV420,
                            64,
                            64,
                            2,
                            1,
                            0,
                            64,
                            nullptr};
    if (vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_IN, &in) == HD_OK &&
        vendor_ai_net_proc(15) == HD_OK) {
      // The number of layers is not known here: they are read until the engine refuses an index.
      for (uint32_t layer = 0;; ++layer) {
        _VENDOR_AI_BUF out{};
        if (vendor_ai_net_get(15, VENDOR_AI_NET_PARAM_OUT + layer, &out) != HD_OK) break;
        std::vector<float> values(out.channel * out.height * out.width);
        vendor_ai_cpu_util_fixed2float(out.va, out.fmt, values.data(), values.size(), out.scale);
        outputs.push_back(values);
      }
    }
  }
  vendor_ai_uninit();
  return outputs;
}

// What a host in C registers: its layers, read back through the engine as the library reads them.
TEST(AiEngine, RunsANetworkRegisteredFromCAndRefusesUnsoundOnes) {
  // The function has no captures, so it counts through its context pointer. The count is static
  // because the registration, which holds its address, lasts beyond this test.
  static int calls = 0;
  const ZQ_NETWORK_RUN run = [](void* context, const uint8_t* nv12, int32_t width, int32_t height,
                                int16_t* const* layers, int32_t count) -> int32_t {
    ++*static_cast<int*>(context);
    if (count != 2 || width != 64 || height != 64) return 0;
    layers[0][0] = nv12[0];
    layers[1][0] = -1;
    layers[1][5] = 7;
    return 1;
  };
  const ZQ_NETWORK_LAYER layers[] = {{"first", 1, 1, 1, 0.5f}, {"second", 2, 1, 3, 2.0f}};
  ASSERT_EQ(zq_register_network("from_c", layers, 2, run, &calls), HD_OK);
  // 42 * 0.5 = 21, and in the second layer -1 * 2 = -2 and 7 * 2 = 14. The four values the
  // function leaves unwritten must read 0, so the layers have to be handed to it zeroed.
  const std::vector<std::vector<float>> expected = {{21}, {-2, 0, 0, 0, 0, 14}};
  EXPECT_EQ(RunOnce("from_c", 42), expected);
  EXPECT_EQ(calls, 1);

  const float nan = std::nanf("");
  // Each row has a single fault in an otherwise valid registration. The 1 << 12 row has positive
  // sizes whose product, 33554432, still fits 32 bits, so it is refused for its size alone.
  const struct {
    const char* name;
    ZQ_NETWORK_LAYER layer;
    int32_t count;
    ZQ_NETWORK_RUN run;
  } kRefused[] = {
      {nullptr, layers[0], 1, run},
      {"from_c", layers[0], 0, run},
      {"from_c", layers[0], ZQ_NETWORK_MAX_LAYERS + 1, run},
      {"from_c", layers[0], 1, nullptr},
      {"from_c", {nullptr, 1, 1, 1, 1}, 1, run},
      {"from_c", {"bad", 0, 1, 1, 1}, 1, run},
      {"from_c", {"bad", 1, -1, 1, 1}, 1, run},
      {"from_c", {"bad", 1 << 12, 1 << 12, 2, 1}, 1, run},
      {"from_c", {"bad", 1, 1, 1, nan}, 1, run},
      {"from_c", {"bad", 1, 1, 1, 0}, 1, run},
  };
  for (const auto& refused : kRefused) {
    // One entry more than the limit, so that even the row with too high a count describes memory
    // that is there.
    std::vector<ZQ_NETWORK_LAYER> list(ZQ_NETWORK_MAX_LAYERS + 1, refused.layer);
    EXPECT_EQ(zq_register_network(refused.name, list.data(), refused.count, refused.run, &calls),
              HD_ERR_PARAM)
        << refused.count << ' ' << refused.layer.channels;
  }
  EXPECT_EQ(zq_register_network("from_c", nullptr, 1, run, &calls), HD_ERR_PARAM);
  // Had a one-layer row got through under this name, the function would see a count of 1 and
  // return 0, and the outputs would be empty.
  EXPECT_EQ(RunOnce("from_c", 42), expected) << "a refused registration replaced the network";
}

// The clock that stamps frames, as C reads it.
TEST(Clock, ReadsTheSameFromCAndCpp) {
  // The C reading is taken between two C++ ones, so another origin or unit would put it outside
  // them. Equal readings are allowed, as all three can fall in one microsecond.
  const uint64_t before = zq::osal::get_tick_us64();
  const uint64_t from_c = get_tick_us64();
  EXPECT_LE(before, from_c);
  EXPECT_LE(from_c, zq::osal::get_tick_us64());
}

}  // namespace
}  // namespace zq::platform
