#include "platform/media.h"

#include <gtest/gtest.h>

#include <atomic>
#include <opencv2/imgproc.hpp>
#include <thread>
#include <vector>

#include "platform/ai_engine.h"
#include "platform/networks.h"
#include "platform/pool_frame.h"
#include "platform/testing.h"
#include "tests/support/allocation_count.h"

namespace zq::platform {
namespace {

cv::Mat Luma(PoolFrame& frame) {
  return cv::Mat(frame->height, frame->width, CV_8UC1, frame.luma());
}
cv::Mat Chroma(PoolFrame& frame) {
  return cv::Mat(frame->height / 2, frame->width / 2, CV_8UC2, frame.chroma());
}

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
  EXPECT_EQ(hd_common_mem_mmap(0, address + 1000, 3096), base + 1000);
  EXPECT_EQ(hd_common_mem_mmap(0, address + 1000, 3097), nullptr);
  EXPECT_EQ(hd_common_mem_mmap(0, address + 4096, 1), nullptr);

  EXPECT_EQ(hd_common_mem_release_block(block), HD_OK);
  EXPECT_NE(hd_common_mem_release_block(block), HD_OK);
  EXPECT_EQ(hd_common_mem_mmap(0, address, 1), nullptr);
  EXPECT_EQ(testing::LiveBlocks(), 1);
}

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
    cv::resize(Chroma(source)(cv::Rect(r.tl() / 2, r.size() / 2)), chroma, size / 2);
    EXPECT_LE(cv::norm(Luma(target), luma, cv::NORM_INF), tolerance) << r;
    EXPECT_LE(cv::norm(Chroma(target), chroma, cv::NORM_INF), tolerance) << r;
  }
}

TEST(Scaler, RefusesWhatLiesOutsideTheSource) {
  PoolFrame source(64, 32), target(16, 16);
  for (const HD_IRECT region : {HD_IRECT{-2, 0, 16, 16},
                                {50, 0, 16, 16},
                                {0, 17, 16, 16},
                                {0, 0, 0, 16},
                                {2, 0, INT32_MAX, 16}}) {
    EXPECT_NE(Scale(source, region, target), HD_OK) << region.x << ' ' << region.w;
  }
  EXPECT_EQ(Scale(source, {63, 31, 1, 1}, target), HD_OK);
  source->height = 64;  // more than its block holds
  EXPECT_NE(Scale(source, {0, 0, 16, 16}, target), HD_OK);
}

TEST(Scaler, ComposesTheTagOverTwoCrops) {
  PoolFrame camera(1280, 720), half(512, 320), face(64, 64);
  TagBuffer(camera->phy_addr[0], FrameTag{3, 1.5});
  Scale(camera, {256, 80, 1024, 640}, half);
  Scale(half, {100, 10, 128, 32}, face);
  const FrameTag tag = BufferTag(face->phy_addr[0]).value();
  EXPECT_EQ(std::tuple(tag.camera, tag.scene_time_s), std::tuple(3, 1.5));
  EXPECT_EQ(std::tuple(tag.offset_x, tag.scale_x, tag.offset_y, tag.scale_y),
            std::tuple(456.0, 4.0, 100.0, 1.0));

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
    alone.push_back(Luma(target).clone());
  }

  std::atomic<int> differences{0};
  std::vector<std::thread> workers;
  for (size_t i = 0; i < std::size(sizes); ++i) {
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
  std::memcpy(memory.luma(), "other\n", 6);
  EXPECT_NE(vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_CFG_MODEL, &block), HD_OK);
  EXPECT_NE(vendor_ai_net_open(15), HD_OK);
  std::memcpy(memory.luma(), "echo\n", 5);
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
  EXPECT_EQ(std::pair(values[0], values[1]), std::pair('e' / 2.0f, -1.5f));

  in.width = 32;
  vendor_ai_net_set(15, VENDOR_AI_NET_PARAM_IN, &in);
  EXPECT_NE(vendor_ai_net_proc(15), HD_OK);
  vendor_ai_uninit();
  EXPECT_EQ(testing::OpenNetworks(), 0);
}

}  // namespace
}  // namespace zq::platform
